/*
 * Builds the text of the bus module's device description and saves it as Latin-1 bytes.
 * BuildDeviceDescription takes the module in the bus slot, looks up its file type and vendor
 * record, and lets writeFor run the fitting writer, which fills the result's text in place.
 * SaveDeviceDescription asks for a path until it is cancelled, new or approved for replacement,
 * then passes the text through DeviceFileBytes to the disk. The clock and the save dialog's
 * settings live in one state object that the accessors hand out by reference.
 */
#include "devicefiles/DeviceDescription.h"

#include "devicefiles/VendorDetails.h"
#include "model/ErrorReporting.h"
#include "model/FileOp.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct DeviceFilesState {
    std::function<QDateTime()> now;
    Prompt::FileDialog cdlgSaveEDSFile;
};

DeviceFilesState& DeviceFiles() { return LayerState<DeviceFilesState>(); }

// True when the program has a writer for the bus module: one of the four
// fieldbus interfaces, the id in any letter case.
bool hasWriter(const QString& busModuleId)
{
    const QString id = busModuleId.toLower();
    // These ids must match the branches of writeFor: an id listed here but not handled there would
    // give an empty text with Save offered.
    for (const char* known : {"c5793-dn", "c5793-ei", "c5793-pb", "c5793-co"})
        if (id == QLatin1String(known))
            return true;
    return false;
}

// Runs the writer of the bus module; none for an id that is not one of the
// four bus modules.
void writeFor(const QString& busModuleId, const DeviceFileInputs& in, const DataAssemblyTables& tables, QString& text)
{
    const QString id = busModuleId.toLower();
    if (id == QLatin1String("c5793-dn")) {
        MakeDeviceNetEDS(in, text);
    } else if (id == QLatin1String("c5793-ei")) {
        MakeEtherNetIPEDS(in, text);
    } else if (id == QLatin1String("c5793-pb")) {
        MakeProfibusGSD(in, text);
    } else if (id == QLatin1String("c5793-co")) {
        const SlotTables& table = Slots();
        const coll_Descriptor& live = LiveDescriptors();
        // Only positions the collection holds are walked.
        const int first = std::max<int>(table.SlotFirstDescriptor[BusSlot], 1);
        // A first position of 0 is raised to 1 and a last one past the end is cut to the count;
        // when that leaves last below first, no address is found.
        const int last = std::min<int>(table.SlotLastDescriptor[BusSlot], live.Count());
        MakeCANopenEDS(in, CanopenWordsOf(tables, FindNodeAddress(live, first, last)), text);
    }
}

} // namespace

std::function<QDateTime()>& DeviceFilesClock() { return DeviceFiles().now; }

Prompt::FileDialog& DeviceFileSaveDialog() { return DeviceFiles().cdlgSaveEDSFile; }

QDateTime DeviceFilesNow()
{
    const auto& now = DeviceFiles().now;
    // An empty clock function falls back to the local system time.
    return now ? now() : QDateTime::currentDateTime();
}

QString NoDeviceFileWriterText(const QString& busModuleId, const QString& fileType)
{
    return QStringLiteral("No device description file can be made for the bus module %1: the program has no "
                          "writer of \".%2\" files for it.")
        .arg(busModuleId.toUpper(), fileType);
}

QString DeviceFileType() { return Load_Driver_Lookup(Slots().SlotModuleType[BusSlot], QStringLiteral("File_Type")); }

DeviceDescription BuildDeviceDescription(const QDateTime& now)
{
    DeviceDescription d;
    try {
        d.title = LangText(QStringLiteral("GSD1"));
        const DataAssemblyTables& tables = Assemblies();
        d.showWarning = tables.RDALength == 0 && tables.WDALength == 0;
        const QString busModuleId = Slots().SlotModuleType[BusSlot];
        d.fileType = DeviceFileType();
        // No file type ends the build here: the title stays at the GSD1 text, the text is a single
        // blank and Save is not offered.
        if (d.fileType.isEmpty()) {
            d.text = QStringLiteral(" ");
            return d;
        }
        d.title = QStringLiteral("5793 (") + busModuleId.toUpper() + QStringLiteral(").") + d.fileType;
        if (!hasWriter(busModuleId)) {
            // A file type the program cannot write: an empty text offered for
            // saving would give an empty file.
            d.text = NoDeviceFileWriterText(busModuleId, d.fileType);
            return d;
        }

        pugi::xml_document doc;
        if (!Xml::loadOrReport(doc, VendorDetailsFile(), WithoutVendorDetailsText()))
            return d;
        // Looked up afresh at every load: no earlier product's record stays.
        const VendorRecord vendor =
            FindVendorRecord(doc.root(), State().PLCProductName, busModuleId).value_or(VendorRecord {});
        const DeviceFileInputs in {vendor, tables.RDALength, tables.WDALength, now};
        // The writer appends straight to d.text, and showSave is set after it returns; a failure
        // in between therefore keeps the lines made so far but offers no Save.
        writeFor(busModuleId, in, tables, d.text);
        d.showSave = true;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrGSDEditFormLoadHandler:"));
    }
    return d;
}

QByteArray DeviceFileBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A CR takes a following LF with it, so CR LF gives one line end instead of two.
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            bytes += "\r\n";
        } else if (c == u'\n' || c == 0x2028 || c == 0x2029) {
            bytes += "\r\n";
        } else if (c < 0x100) {
            // Latin-1 codes equal the first 256 Unicode code points: U+00E9 is stored as the byte
            // E9, while U+20AC ends as "?" below.
            bytes += char(c);
        } else {
            // One "?" per character, a pair of surrogates being one character.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            bytes += '?';
        }
    }
    return bytes;
}

bool SaveDeviceDescription(Prompt::FileDialog& dialog, const QString& text, const QString& proposedName)
{
    QString path;
    for (;;) {
        // The settings are filled in again on each round, because the dialog returns its answer in
        // fileName; after a No the proposed name is offered afresh, not the refused path.
        dialog.initialFolder = Paths::appFile(QStringLiteral("\\Data\\"));
        const QString type = DeviceFileType();
        dialog.filter = QStringLiteral("*.") + type + QStringLiteral("|*.") + type;
        dialog.fileName = proposedName;
        dialog.overwritePrompt = false;
        Prompt::current().showSave(dialog);
        path = dialog.fileName;
        // An empty path is taken as Cancel; a path that is no existing file needs no question.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            break;
        if (AskReplaceFile(path))
            break;
        // No: the dialog opens again.
    }
    if (path.isEmpty())
        return false;
    const WholeFile::Outcome written = WholeFile::write(path, DeviceFileBytes(text));
    if (!written) {
        Prompt::msgBox(
            QStringLiteral("The file \"%1\" was not saved: %2.").arg(QDir::toNativeSeparators(path), written.reason),
            Prompt::OKOnly | Prompt::Exclamation);
        return false;
    }
    return true;
}
