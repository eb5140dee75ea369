#include "documents/RecipeOpener.h"
#include "documents/DocumentState.h"
#include "drivers/ControlType.h"
#include "model/ErrorReporting.h"

#include "model/Delay.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <vector>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <utility>

namespace {

const QString NoModule = QStringLiteral("No Module");
const QString Null = QStringLiteral("NULL");

QString driversFolder() { return Paths::appFile(QStringLiteral("\\data\\Drivers")); }

void showIncompatible()
{
    Prompt::msgBox(
        QStringLiteral("The configuration file you are attempting to open is not compatible with this version ")
            + QStringLiteral("\r\n") + QStringLiteral("of QRV 6827+ Kilnyard.")
            + QStringLiteral(" Please re-create your configuration"),
        Prompt::Exclamation, QStringLiteral("QRV 6827+ Kilnyard"));
}

// The message of an open that failed; a file refused for its size says so
// after the usual sentence, with the bound.
void showOpenFailure(OpenOutcome outcome)
{
    QString text;
    try {
        text = LangText(QStringLiteral("SEL20"));
    } catch (const std::exception&) {
        text = QStringLiteral("Error In OpenRecipe");
    }
    if (outcome == OpenOutcome::TooLarge)
        text += QStringLiteral(" It is larger than any configuration file can be (more than %1 MiB).")
                    .arg(LargestConfigurationFile / (1024 * 1024));
    Prompt::msgBox(text, Prompt::OKOnly);
}

void setStatus(const QString& text) { CallHook(Documents().host.setStatusText, "setStatusText", text); }

struct SlotEntry {
    QString type;
    QString name;
};

bool named(const pugi::xml_node& e, const char* name) { return Xml::isNamed(e.name(), name); }

// The slot elements: the root's element children ahead of its first list
// (DataAssemblies or MonitorParameters). Exactly nine, each a Module element,
// the ninth a Module or a BCM-Module; their first attribute is the module id,
// the second the display name. A name that is not valid UTF-8 or longer than
// the rename box takes is noted; a long one is cut.
bool readSlots(const pugi::xml_document& doc, std::array<SlotEntry, 9>& entries, QStringList& notices)
{
    const pugi::xml_node root = doc.document_element();
    std::vector<pugi::xml_node> elements;
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        if (named(e, "DataAssemblies") || named(e, "MonitorParameters"))
            break;
        if (elements.size() == entries.size())
            return false; // a tenth slot element
        if (!named(e, "Module") && !(elements.size() == entries.size() - 1 && named(e, "BCM-Module")))
            return false;
        elements.push_back(e);
    }
    if (elements.size() != entries.size())
        return false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const pugi::xml_attribute first = elements[i].first_attribute();
        if (!first)
            return false;
        const QString v = QString::fromUtf8(first.value());
        if (IsNoModuleWord(v)) {
            entries[i] = {Null, Null};
            continue;
        }
        const pugi::xml_attribute second = first.next_attribute();
        if (!second)
            return false;
        QString name = QString::fromUtf8(second.value());
        const QString where = QStringLiteral("slot %1 (%2)").arg(i + 1).arg(ModuleIdForReport(v));
        if (!IsValidUtf8(second.value()))
            notices << where
                           + QStringLiteral(": the name is not valid UTF-8 text; what cannot be read shows as \uFFFD");
        if (name.size() > ModuleNameMaxLength) {
            notices << where
                           + QStringLiteral(": the name of %1 characters was cut to the %2 the rename box takes")
                                 .arg(name.size())
                                 .arg(ModuleNameMaxLength);
            name.truncate(ModuleNameMaxLength);
        }
        entries[i] = {v, name};
    }
    return true;
}

// The shared body of every open variant, once the file's bytes are in
// `file`. `statusName` follows SBAR29 in the status bar.
OpenOutcome openDocument(const std::shared_ptr<XmlFileDocument>& file, const QString& path, const QString& statusName)
{
    QByteArray& bytes = file->bytes;

    const std::optional<QString> versionLine = SecondLine(bytes);
    if (!versionLine)
        return OpenOutcome::Failed;
    if (VersionDigit(*versionLine) <= 2) {
        showIncompatible();
        return OpenOutcome::Incompatible;
    }

    if (!Xml::parseInPlace(file->doc, bytes.data(), size_t(bytes.size()), false))
        return OpenOutcome::NotXml;
    const std::shared_ptr<pugi::xml_document> doc(file, &file->doc);

    const QString status = LangText(QStringLiteral("SBAR29")) + QLatin1Char(' ') + statusName;
    setStatus(status);
    Delay(3);

    std::array<SlotEntry, 9> read;
    QStringList notices;
    if (!readSlots(*doc, read, notices))
        return OpenOutcome::Failed;

    // Only installed modules of the slot's kind are taken: a loop slot needs
    // one of the installed loop drivers, the bus slot a bus driver's folder
    // of its own name.
    const QString sel21 = LangText(QStringLiteral("SEL21"));
    const QStringList loopDrivers = InstalledLoopDrivers();
    SlotTables& t = Slots();
    for (int s = FirstSlot; s <= BusSlot; ++s) {
        t.SlotModuleType[s] = read[s - 1].type;
        t.SlotModuleName[s] = read[s - 1].name;
    }
    auto& docs = Documents();
    docs.ConfigurationDocument = doc;
    docs.OpenedDocument = doc;
    docs.OpenedLoopDrivers = loopDrivers;
    docs.OpenLeftOutModules.clear();
    for (int s = FirstSlot; s <= BusSlot; ++s) {
        const QString id = t.SlotModuleType[s];
        if (id == Null)
            continue;
        // A module is taken in its installed spelling, whatever the file's.
        if (const QString installed = InstalledModuleId(id, s, loopDrivers); !installed.isEmpty()) {
            t.SlotModuleType[s] = installed;
            continue;
        }
        if (s == BusSlot)
            continue; // the apply names a bus module that is not installed or a loop module
        if (InstalledModuleKind(id) == ModuleKind::Bus) {
            // A bus module is no module of a loop slot: the report says what
            // the name is, not that it is not installed.
            const QString line = QStringLiteral("slot %1 (%2): a bus module; slots %3 to %4 hold loop modules. The "
                                                "slot is left empty, with its stored values and what names it")
                                     .arg(QString::number(s), ModuleIdForReport(id), QString::number(FirstSlot),
                                          QString::number(LastLoopSlot));
            if (docs.NoticesInReport)
                notices << line;
            else
                Prompt::msgBox(line, Prompt::OKOnly);
        } else {
            const QString text = sel21 + QLatin1Char(' ') + ModuleIdForReport(id);
            if (docs.NoticesInReport)
                notices << QStringLiteral("slot %1: ").arg(s) + text
                               + QStringLiteral("; the slot is left empty, with its stored values and what names it");
            else
                Prompt::msgBox(text, Prompt::OKOnly);
        }
        t.SlotModuleType[s] = Null;
        docs.OpenLeftOutModules.push_back(id);
    }
    docs.OpenNotices = notices;

    const auto& host = Documents().host;
    {
        // Within an open the views are built again once the file is applied,
        // and the apply names every module file that does not load in its
        // one report: this early build reports none of them.
        const FileScope::Quiet quiet;
        CallHook(host.loadAllViewSimple, "loadAllViewSimple");
    }
    CallHook(host.showSystemConfiguration, "showSystemConfiguration");
    setStatus(status);
    ShowFileInCaption(path);
    return OpenOutcome::Opened;
}

// The document read from the file at path, or taken from `bytes` when given.
OpenOutcome openTrapped(const QString& path, const QString& statusName, const QByteArray* bytes = nullptr)
{
    try {
        // Regular files only: a FIFO, folder or device is refused at once.
        // The document is parsed in place in the bytes it keeps.
        // Too large a file is refused before it is read.
        auto file = std::make_shared<XmlFileDocument>();
        // What the file held as read (before the parse works in its bytes):
        // a later save over it asks when it changed since.
        FileFingerprint seen;
        if (bytes) {
            if (size_t(bytes->size()) > LargestConfigurationFile)
                return OpenOutcome::TooLarge;
            file->bytes = *bytes;
        } else if (path.isEmpty()) {
            return OpenOutcome::Failed;
        } else if (const WholeFile::Outcome read =
                       WholeFile::read(Paths::resolve(path), file->bytes, LargestConfigurationFile);
                   !read) {
            return read.tooLarge ? OpenOutcome::TooLarge : OpenOutcome::Failed;
        } else {
            seen = FingerprintOf(path, file->bytes);
        }
        const OpenOutcome outcome = openDocument(file, path, statusName);
        if (outcome == OpenOutcome::Opened)
            Documents().OwnFile = seen;
        return outcome;
    } catch (const std::exception&) {
        return OpenOutcome::Failed;
    }
}

// An open of a file already named: failures shown, the path forgotten.
void openNamed(const QString& path, const QByteArray* bytes)
{
    auto& docs = Documents();
    auto& f = State().file;
    f.ConfigurationPath = path;
    docs.OpenSucceeded = false;
    docs.LastOpenOutcome = OpenOutcome::Cancelled;
    if (path.isEmpty())
        return;
    const OpenOutcome r = openTrapped(path, QFileInfo(path).fileName(), bytes);
    docs.LastOpenOutcome = r;
    if (r == OpenOutcome::NotXml || r == OpenOutcome::Failed || r == OpenOutcome::TooLarge)
        showOpenFailure(r);
    if (r != OpenOutcome::Opened) {
        f.ConfigurationPath.clear();
        return;
    }
    docs.OpenSucceeded = true;
}

} // namespace

std::optional<QString> SecondLine(const QByteArray& bytes)
{
    const auto lineEnd = [&](qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < bytes.size(); ++i)
            if (bytes[i] == '\n' || bytes[i] == '\r')
                return i;
        return -1;
    };
    const qsizetype end1 = lineEnd(0);
    if (end1 < 0)
        return std::nullopt;
    qsizetype start2 = end1 + 1;
    if (bytes[end1] == '\r' && start2 < bytes.size() && bytes[start2] == '\n')
        ++start2;
    if (start2 >= bytes.size())
        return std::nullopt;
    const qsizetype end2 = lineEnd(start2);
    return QString::fromUtf8(bytes.mid(start2, (end2 < 0 ? bytes.size() : end2) - start2));
}

int VersionDigit(const QString& line)
{
    if (line.isEmpty())
        return 0;
    const QChar c = line.back();
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

QStringList InstalledLoopDrivers()
{
    // The sub-folders of the drivers folder, as a folder listing gives them:
    // a link to a folder counts, a hidden name does not; each entry's type is
    // asked of the system only where the listing does not tell it.
    const QByteArray folder = QFile::encodeName(driversFolder());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return {};
    QStringList loops;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Hidden names (and "." and "..") are passed over, and so is a bus
        // driver's folder.
        if (name[0] == '.')
            continue;
        const QString decoded = QFile::decodeName(name);
        if (DriverKindOf(decoded) != ModuleKind::Loop)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(::dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            loops.push_back(decoded);
    }
    ::closedir(dir);
    // By name, letter case counting; the first 15.
    std::sort(loops.begin(), loops.end());
    if (loops.size() > 15)
        loops.resize(15);
    return loops;
}

QString QuotedForReport(const QString& text)
{
    constexpr qsizetype shownAtMost = 80;
    if (text.size() <= shownAtMost)
        return text;
    return text.left(shownAtMost) + QStringLiteral("...");
}

QString ModuleIdForReport(const QString& id)
{
    if (id.trimmed().isEmpty())
        return QLatin1Char('"') + id + QLatin1Char('"');
    return QuotedForReport(id);
}

bool IsValidUtf8(const char* bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    // The common case: ASCII only.
    while (*p && *p < 0x80)
        ++p;
    while (*p) {
        const unsigned char b = *p;
        int follow = 0;
        unsigned lowest = 0;
        if (b < 0x80) {
            ++p;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            follow = 1;
            lowest = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            follow = 2;
            lowest = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            follow = 3;
            lowest = 0x10000;
        } else {
            return false; // a follow byte, an overlong lead or past U+10FFFF
        }
        unsigned c = b & (0x3F >> follow);
        for (int i = 1; i <= follow; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false; // also the terminating zero
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        p += follow + 1;
    }
    return true;
}

QStringList TakeOpenNotices(const std::shared_ptr<pugi::xml_document>& doc)
{
    auto& docs = Documents();
    if (!doc || docs.ConfigurationDocument != doc)
        return {};
    return std::exchange(docs.OpenNotices, {});
}

std::optional<QStringList> TakeOpenedLoopDrivers(const std::shared_ptr<pugi::xml_document>& doc)
{
    auto& docs = Documents();
    if (!doc || docs.OpenedDocument.lock() != doc)
        return std::nullopt;
    docs.OpenedDocument.reset();
    return std::exchange(docs.OpenedLoopDrivers, {});
}

bool IsNoModuleWord(QStringView id) { return IsModuleName(id, NoModule); }

bool IsInstalledDriver(const QString& id) { return !InstalledDriverFolder(id).isEmpty(); }

QString InstalledModuleId(const QString& id, int slot, const QStringList& loopDrivers)
{
    if (slot == BusSlot) {
        // A module of the other kind is no module of this slot.
        const QString folder = InstalledDriverFolder(id);
        const QString name = folder.isEmpty() ? QString() : QFileInfo(folder).fileName();
        return !name.isEmpty() && DriverKindOf(name) == ModuleKind::Bus ? name : QString();
    }
    if (loopDrivers.contains(id))
        return id;
    for (const QString& installed : loopDrivers)
        if (IsModuleName(id, installed))
            return installed;
    return QString();
}

void OpenExistingRecipeFile()
{
    Prompt::FileDialog& dialog = Documents().cboLoadRecipe;
    dialog.title = QStringLiteral("Load The Configuration File");
    dialog.filter = QStringLiteral("Configuration Files(*.qrv)|*.qrv");
    dialog.initialFolder = Paths::appFile(QStringLiteral("\\Data\\"));
    dialog.fileName.clear();
    dialog.fileMustExist = true;
    Prompt::current().showOpen(dialog);
    openNamed(dialog.fileName, nullptr);
}

void OpenNamedFile(const QString& path) { openNamed(path, nullptr); }

void OpenNamedBytes(const QByteArray& bytes, const QString& path) { openNamed(path, &bytes); }

void OpenRecipe()
{
    auto& docs = Documents();
    auto& f = State().file;
    QString path = f.CommandLineFile;
    // A quoted path loses its quotes; a missing closing quote costs nothing.
    if (path.startsWith(QLatin1Char('"'))) {
        path.remove(0, 1);
        if (path.endsWith(QLatin1Char('"')))
            path.chop(1);
    }
    f.ConfigurationPath = path;
    docs.OpenSucceeded = false;
    docs.LastOpenOutcome = OpenOutcome::Cancelled;
    if (path.isEmpty())
        return;

    const OpenOutcome r = openTrapped(path, f.CommandLineFile);
    docs.LastOpenOutcome = r;
    if (r == OpenOutcome::Opened) {
        docs.OpenSucceeded = true;
        return;
    }
    f.ConfigurationPath.clear();
    if (r != OpenOutcome::Incompatible)
        showOpenFailure(r);
    if (r != OpenOutcome::NotXml)
        CallHook(docs.host.closeProgram, "closeProgram");
}
