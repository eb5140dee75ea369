/*
 * Sets up program-wide state so device-file tests can run without the user interface. The
 * constructor fixes the separator, the clock and the driver lookup on disk, then empties the
 * slots. After that a test either fits a single bus module by hand with fitBus or loads a whole
 * sample with openSample. Both write to the global slot, descriptor and assembly tables rather
 * than to members, so the latest call determines what the code under test sees.
 */
#include "devicefiles/support/DeviceFileFixture.h"

#include "app/Settings.h"
#include "devicefiles/DeviceDescription.h"
#include "devicefiles/VendorDetails.h"
#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "support/Descriptors.h"

#include <QFile>
#include <pugixml.hpp>

const QDateTime DeviceFileInstallation::Moment(QDate(2024, 3, 7), QTime(14, 7, 9));

namespace {

// Adds a driver-lookup record for a bus id the file does not name yet.
void addBusRecord(pugi::xml_node root, const char* id, const char* fileType)
{
    // The comparison is case-sensitive, so "C5793-DN" gets its own record beside "c5793-dn". An id
    // already present keeps its record and file type unchanged.
    for (const pugi::xml_node& r : root.children("driver_lookup"))
        if (QString::fromUtf8(r.child("Module_Name").child_value()) == QLatin1String(id))
            return;
    pugi::xml_node r = root.append_child("driver_lookup");
    r.append_child("DatabaseID").text() = "90";
    r.append_child("Module_Type").text() = "Bus Module";
    r.append_child("Module_Name").text() = id;
    r.append_child("File_Type").text() = fileType;
}

} // namespace

DeviceFileInstallation::DeviceFileInstallation(const QString& separator)
{
    SetDecimalSeparator(separator);
    Flags().ShowErrorMessages = 1;
    LoadSecondaryConfiguratorDriver();
    DeviceFilesClock() = [] { return Moment; };

    // Members are constructed before this body runs, so the installation copy exists by now. The
    // records are saved back to the same path because code that reads the lookup from disk would
    // not see changes made only in this document.
    pugi::xml_document doc;
    const std::string lookup = DriverLookupFile().toStdString();
    if (doc.load_file(lookup.c_str())) {
        pugi::xml_node root = doc.document_element();
        addBusRecord(root, "c5793-dn", "eds");
        addBusRecord(root, "c5793-ei", "eds");
        addBusRecord(root, "c5793-pb", "gsd");
        addBusRecord(root, "c5793-co", "eds");
        addBusRecord(root, "C5793-DN", "eds"); // an id stored in upper case
        addBusRecord(root, "c5793-zz", "eds");
        addBusRecord(root, "c5793-nf", "");
        doc.save_file(lookup.c_str());
    }
    // "NULL" is the text that marks a slot as empty; slots count from 1, with the bus module in 9.
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = "NULL";
        Slots().SlotModuleName[s] = "NULL";
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
}

void DeviceFileInstallation::fitBus(const QString& id, qint16 read, qint16 write, const std::optional<QString>& node)
{
    Slots().SlotModuleType[9] = id;
    Slots().SlotModuleName[9] = QStringLiteral("Bus");
    auto live = std::make_shared<coll_Descriptor>();
    // Record numbers follow the insertion order: with a node the three records are 1, 2 and 3;
    // without one, parameter 4 becomes record 2.
    auto add = [&](qint16 cls, qint16 inst, qint16 addr, const QString& value) {
        AddDescriptor(*live, {.Module = 9,
                              .Record_number = static_cast<qint16>(live->Count() + 1),
                              .Class = cls,
                              .Instance = inst,
                              .parameter_address = addr,
                              .module_name = id,
                              .version_major = 1,
                              .version_minor = 2,
                              .module_type = "Bus Module",
                              .data_type = "INT",
                              .number_of_bits = 16,
                              .maximum_value = "255",
                              .minimum_value = "0",
                              .default_value = value,
                              .control_type = "TEXT",
                              .raw_Value = value});
    };
    add(2, 0, 1, "0");
    if (node)
        add(2, 0, 3, *node);
    add(2, 0, 4, "7");
    State().descriptors.LiveDescriptors = live;
    // The list holds only this module, so its range starts at 1 and ends at the count: 3 with a
    // node, 2 without.
    Slots().SlotFirstDescriptor[9] = 1;
    Slots().SlotLastDescriptor[9] = static_cast<qint16>(live->Count());
    Assemblies().RDALength = read;
    Assemblies().WDALength = write;
}

bool DeviceFileInstallation::openSample(const QString& file)
{
    State().file.CommandLineFile = install.path("data/" + file);
    ReDeclareVars();
    OpenRecipe();
    // Stop before applying: LoadXMLRecipe without a document ends in a trapped error box.
    if (!Documents().OpenSucceeded)
        return false;
    LoadXMLRecipe();
    return true;
}

QString DeviceFileInstallation::vendorFile() const { return VendorDetailsFile(); }

void DeviceFileInstallation::writeVendorFile(const QByteArray& xml) const
{
    QFile f(vendorFile());
    // Truncate drops the old content, so a shorter text leaves no tail of the previous one.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(xml);
}
