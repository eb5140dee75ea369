/*
 * Builds module files, fitted slots and readable tree texts for the data-assembly tests. Made-up
 * modules are written as files into the installation, while FitByHand skips the files and puts
 * descriptors straight into the shared program state. Opening a configuration goes through the
 * program's own command and then builds the trees. WordDump reads those trees, so they have to be
 * built before it is called. The key makers give the strings that the drop tests pass in.
 */
#include "documents/DocumentCommands.h"
#include "assemblies/support/AssemblyFixture.h"

#include "assemblies/DataAssemblies.h"
#include "drivers/ParameterKey.h"
#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "support/MadeUpModule.h"
#include "support/Descriptors.h"

AssemblyInstallation::AssemblyInstallation(const QString& separator) : SystemInstallation(separator) {}

void AssemblyInstallation::writeModule(const QString& moduleId, const QString& records,
                                       const QVector<std::pair<QString, QString>>& texts,
                                       const QString& valueLists) const
{
    MadeUpModule::write(install, moduleId, records, valueLists);
    writeParameterList(moduleId, texts);
}

void AssemblyInstallation::writeParameterList(const QString& moduleId,
                                              const QVector<std::pair<QString, QString>>& texts) const
{
    // The locale folder is used unchanged in the path and in lower case in the element name. For
    // module X and folder En the element is X_pl_en and the file data/Drivers/X/En/X_pl_En.xml.
    // Texts are inserted unescaped, so callers pass text that is already valid XML.
    const QString v = State().locale.NumberFormatFolder;
    const QString name = moduleId + "_pl_" + v.toLower();
    QString body = "<?xml version=\"1.0\"?>\n<dataroot>\n";
    for (const auto& [number, text] : texts)
        body += QString("<%1><CM_Record_Number>%2</CM_Record_Number><Param_Screen_Text>%3</Param_Screen_Text>"
                        "<Parameter_Units>NULL</Parameter_Units></%1>\n")
                    .arg(name, number, text);
    body += "</dataroot>\n";
    install.write(QString("data/Drivers/%1/%2/%1_pl_%2.xml").arg(moduleId, v), body.toUtf8());
}

bool AssemblyInstallation::open(const QString& path)
{
    // The trees are built only after a successful open.
    if (!DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).opened())
        return false;
    BuildDataAssemblyTrees();
    return true;
}

QString DriverRecord(const QString& moduleId, const RecordFields& f)
{
    // Starts from a record with default values and swaps single elements. Each replace looks for
    // the exact default text, so other defaults in MadeUpModule::record would leave a field
    // unswapped without an error.
    QString r =
        MadeUpModule::record(moduleId, f.number, QString::number(f.decimals), "0", "100", "0", f.control, f.cls);
    r.replace("<Instance>0</Instance>", "<Instance>" + f.instance + "</Instance>");
    r.replace(QString("<Parameter_Address>%1</Parameter_Address>").arg(f.number),
              QString("<Parameter_Address>%1</Parameter_Address>").arg(f.address < 0 ? f.number : f.address));
    r.replace("<Data_Type>WORD</Data_Type>", "<Data_Type>" + f.dataType + "</Data_Type>");
    r.replace("<Data_Assembly_Access>RW</Data_Assembly_Access>",
              "<Data_Assembly_Access>" + f.access + "</Data_Assembly_Access>");
    r.replace("<Bit_Offset>0</Bit_Offset>", QString("<Bit_Offset>%1</Bit_Offset>").arg(f.bitOffset));
    return r;
}

void FitByHand(int slot, const QString& id, const QString& name, const QVector<HandRecord>& records)
{
    // The list is created only when there is none, because a call for a second slot appends to it.
    if (!State().descriptors.LiveDescriptors)
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    coll_Descriptor& live = LiveDescriptors();
    // Descriptors count from 1. Two records in an empty list give the slot the range 1 to 2, and
    // two more for the next slot 3 to 4. Without records the last index is one below the first, an
    // empty range.
    const qint16 first = qint16(live.Count() + 1);
    for (const HandRecord& h : records)
        AddDescriptor(live, {.Module = qint16(slot),
                             .Record_number = qint16(h.record),
                             .Class = qint16(h.cls),
                             .Instance = qint16(h.instance),
                             .parameter_address = qint16(h.address),
                             .module_name = name,
                             .version_major = 1,
                             .module_type = "LCM",
                             .data_type = h.dataType,
                             .bit_offset = qint16(h.bitOffset),
                             .number_of_bits = 16,
                             .attrib = "RW",
                             .storage_location = "EEPROM",
                             .expert_view_access = "RW",
                             .configuration_wizard_access = "RW",
                             .data_assembly_access = "RW",
                             .maximum_value = "100",
                             .minimum_value = "0",
                             .default_value = "0",
                             .control_type = "TEXT",
                             .raw_Value = "0"});
    Slots().SlotModuleType[slot] = id;
    Slots().SlotModuleName[slot] = name;
    Slots().SlotFirstDescriptor[slot] = first;
    Slots().SlotLastDescriptor[slot] = qint16(live.Count());
}

QString WordDump(Area area, int word)
{
    const AssemblyTree& t = AssemblyTrees().tree(area);
    const WordNode& n = t.word(word);
    // The line break goes before each bit and not after the last, so splitting the dump gives one
    // entry for the word and one for each bit.
    QString out = QString("%1|%2|%3").arg(n.key, n.text).arg(n.image);
    for (const BitNode& b : n.bits)
        out += QString("\n  %1|%2|%3").arg(b.key, b.text).arg(b.image);
    return out;
}

QString WordParameter(int slot, int record, const QString& access, const QString& text, const QString& cls,
                      int instance)
{
    // The false makes a word key; BitParameter passes true for a bit key.
    return MakeParameterKey(slot, QString::number(record), cls, instance, false, text, access);
}

QString BitParameter(int slot, int record, const QString& access, const QString& text, const QString& cls, int instance)
{
    return MakeParameterKey(slot, QString::number(record), cls, instance, true, text, access);
}
