#include "documents/RecipeOpener.h"
#include "documents/DocumentState.h"
#include "documents/ConfigurationWalk.h"
#include "documents/RecipeWriter.h"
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

// The end of the line of a loop slot whose module the open does not take.
const QString SlotLeftEmpty =
    QStringLiteral("; the slot is left empty, and its stored values and the entries naming it are left out");

QString driversFolder() { return Paths::appFile(QStringLiteral("\\data\\Drivers")); }

// A refusal's message: its sentence, then why (where the open knows it) on a
// line of its own, as a sentence.
QString withReason(QString text, const QString& why)
{
    if (!why.isEmpty())
        text += QStringLiteral("\r\n") + why.at(0).toUpper() + why.mid(1) + QLatin1Char('.');
    return text;
}

// The version test's refusal.
void showIncompatible(const QString& why)
{
    Prompt::msgBox(
        withReason(
            QStringLiteral("The configuration file you are attempting to open is not compatible with this version ")
                + QStringLiteral("\r\n") + QStringLiteral("of QRV 6827+ Kilnyard.")
                + QStringLiteral(" Please re-create your configuration"),
            why),
        Prompt::Exclamation, QStringLiteral("QRV 6827+ Kilnyard"));
}

// The message of an open that failed otherwise.
void showOpenFailure(const QString& why)
{
    QString text;
    try {
        text = LangText(QStringLiteral("SEL20"));
    } catch (const std::exception&) {
        text = QStringLiteral("Error In OpenRecipe");
    }
    Prompt::msgBox(withReason(text, why), Prompt::OKOnly);
}

void setStatus(const QString& text) { CallHook(Documents().host.setStatusText, "setStatusText", text); }

struct SlotEntry {
    QString type;
    QString name;
};

bool named(const pugi::xml_node& e, const char* name) { return Xml::isNamed(e.name(), name); }

// Why the slot elements (the root's element children ahead of its first
// list) are not those of a configuration, or nothing: eight loop-module
// elements (Module), then the bus module's (BCM-Module, or Module as older
// files have it).
std::optional<QString> slotElementsProblem(const std::vector<pugi::xml_node>& elements)
{
    constexpr int loops = LastLoopSlot - FirstSlot + 1;
    int modules = 0;
    int buses = 0;
    size_t firstBus = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const pugi::xml_node& e = elements[i];
        if (named(e, "Module")) {
            // A loop module's element after the bus module's: the slots would
            // be read shifted.
            if (buses > 0)
                return QStringLiteral("the bus module's element (BCM-Module) is slot element %1; a configuration "
                                      "has it after its %2 loop-module elements (Module)")
                    .arg(firstBus + 1)
                    .arg(loops);
            ++modules;
        } else if (named(e, "BCM-Module")) {
            if (buses++ == 0)
                firstBus = i;
        } else {
            return QStringLiteral("slot element %1 is <%2>; a configuration has %3 loop-module elements (Module) and "
                                  "then the bus module's (BCM-Module) ahead of its lists")
                .arg(i + 1)
                .arg(QuotedForReport(QString::fromUtf8(e.name())))
                .arg(loops);
        }
    }
    if (buses > 1)
        return QStringLiteral("the file has %1 bus-module elements (BCM-Module); a configuration has 1").arg(buses);
    if (buses == 1 && modules != loops)
        return QStringLiteral("the file has %1 loop-module elements (Module); a configuration has %2")
            .arg(modules)
            .arg(loops);
    // Without a BCM-Module element the last Module element is the bus module's.
    if (buses == 0 && modules != loops + 1)
        return QStringLiteral("the file has %1 module elements (Module) and no bus-module element (BCM-Module); a "
                              "configuration has %2 loop-module elements and then the bus module's")
            .arg(modules)
            .arg(loops);
    return std::nullopt;
}

// The slot elements: the root's element children ahead of its first list
// (DataAssemblies or MonitorParameters, in any letter case). Exactly nine, each a Module element,
// the ninth a Module or a BCM-Module; their first attribute is the module id,
// the second the display name. A name that is not valid UTF-8 or longer than
// the rename box takes is noted; a long one is cut. False, with the reason
// in why, when the elements are not those of a configuration.
bool readSlots(const pugi::xml_document& doc, std::array<SlotEntry, 9>& entries, QStringList& notices, QString& why)
{
    const pugi::xml_node root = doc.document_element();
    std::vector<pugi::xml_node> elements;
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        if (ListNamed(e.name(), false) != ConfigurationList::None)
            break;
        elements.push_back(e);
    }
    if (const std::optional<QString> problem = slotElementsProblem(elements)) {
        why = *problem;
        return false;
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        const pugi::xml_attribute first = elements[i].first_attribute();
        if (!first) {
            why = QStringLiteral("slot %1: the element names no module; a slot element has the module's id (Name) "
                                 "and its name (ModName), or \"No Module\"")
                      .arg(i + 1);
            return false;
        }
        const QString v = QString::fromUtf8(first.value());
        if (IsNoModuleWord(v)) {
            entries[i] = {Null, Null};
            continue;
        }
        const QString where = QStringLiteral("slot %1 (%2)").arg(i + 1).arg(ModuleIdForReport(v));
        const pugi::xml_attribute second = first.next_attribute();
        if (!second) {
            why = where
                  + QStringLiteral(": the element has no module name (ModName); only an empty slot's, \"No Module\", "
                                   "goes without one");
            return false;
        }
        QString name = QString::fromUtf8(second.value());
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

// Where the second text line of the bytes lies (lines end in CR LF, LF or
// CR): from start up to end, and whether a line end follows it.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    bool ended = false;
};
std::optional<LineSpan> secondLine(const QByteArray& bytes)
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
    return LineSpan {start2, end2 < 0 ? bytes.size() : end2, end2 >= 0};
}

// Where the version line ends for the version test: blanks (spaces and
// tabs) at its end, as an editor may leave them, do not count.
qsizetype versionLineEnd(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == QLatin1Char(' ') || line[end - 1] == QLatin1Char('\t')))
        --end;
    return end;
}

// Why the version test refuses bytes whose second line is line: what the
// file holds where its version line stands, and what the test takes.
QString versionRefusal(const QByteArray& bytes, const QString& line)
{
    const QString own = QString::fromLatin1(RecipeVersionLine());
    QByteArrayView first(bytes);
    if (first.startsWith("\xEF\xBB\xBF"))
        first = first.sliced(3);
    if (const qsizetype end = first.indexOf('\n'); end >= 0)
        first = first.first(end);
    if (const qsizetype end = first.indexOf('\r'); end >= 0)
        first = first.first(end);
    first = first.trimmed();
    if (first.startsWith("<?xml") && first.endsWith("?>"))
        return QStringLiteral("the file begins with an XML declaration on a line of its own, so its second line, "
                              "where a configuration has its version line, is \"%1\"; a configuration file begins "
                              "with its comment, whose second line is the version line (\"%2\")")
            .arg(QuotedForReport(line), own);
    const qsizetype end = versionLineEnd(line);
    QString holds = end == 0 ? (line.isEmpty() ? QStringLiteral("is empty") : QStringLiteral("is blank"))
                             : QStringLiteral("is \"%1\"").arg(QuotedForReport(line));
    // A last character the quote shows as its code (a no-break space, which
    // is no blank) is named: what stands where the digit should.
    qsizetype at = end - 1; // where the last character begins
    char32_t last = at >= 0 ? line[at].unicode() : U' ';
    if (at > 0 && line[at].isLowSurrogate() && line[at - 1].isHighSurrogate()) {
        last = QChar::surrogateToUcs4(line[at - 1], line[at]);
        --at;
    }
    if (!IsPlainlyVisible(last)) {
        holds += QStringLiteral(", which ends in ") + CharacterForReport(last);
        if (at > 0 && line[at - 1] >= QLatin1Char('0') && line[at - 1] <= QLatin1Char('9'))
            holds += QStringLiteral(" after its digit");
        if (end < line.size())
            holds += QStringLiteral(" and then blanks");
    }
    return QStringLiteral("the version line (the second line) %1; this version opens a file whose version line ends "
                          "in a digit from 3 to 9, as \"%2\" does")
        .arg(holds, own);
}

// " (line L, column C)": where a byte offset of the bytes lies.
QString placeIn(const QByteArray& bytes, qint64 offset)
{
    const Xml::TextPlace at = Xml::placeOf(bytes.constData(), size_t(bytes.size()), size_t(offset));
    return QStringLiteral(" (line %1, column %2)").arg(at.line).arg(at.column);
}

// True when the bytes end in their second line: a file cut short there.
bool endsInSecondLine(const QByteArray& bytes)
{
    const std::optional<LineSpan> line = secondLine(bytes);
    return line && !line->ended;
}

// True when the bytes begin as UTF-16 text does: with its byte-order mark in
// either order (and not UTF-32's), or without one, with two characters of
// the ASCII range each beside a zero byte (a configuration begins "<!--").
bool isUtf16Text(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0x100; };
    if (at(0) == 0xFE && at(1) == 0xFF)
        return true;
    if (at(0) == 0xFF && at(1) == 0xFE)
        return !(at(2) == 0 && at(3) == 0);
    const auto ascii = [](int c) { return c > 0 && c < 0x80; };
    return (ascii(at(0)) && at(1) == 0 && ascii(at(2)) && at(3) == 0)
           || (at(0) == 0 && ascii(at(1)) && at(2) == 0 && ascii(at(3)));
}

// The checks of the bytes ahead of the parse: an empty file, UTF-16 text, a
// NUL byte, no version line or an old one refuse it (the outcome, with the
// reason in why). cutInVersionLine is why when the file ends in its version
// line, or empty.
std::optional<OpenOutcome> refusedBytes(const QByteArray& bytes, QString& cutInVersionLine, QString& why)
{
    if (bytes.isEmpty()) {
        why = QStringLiteral("the file is empty");
        return OpenOutcome::Failed;
    }
    // Its lines cannot be read as this program reads text: the version test
    // refuses it, saying so.
    if (isUtf16Text(bytes)) {
        why = QStringLiteral("the file is UTF-16 text, which the program does not read; a configuration file is "
                             "UTF-8 text");
        showIncompatible(why);
        return OpenOutcome::Incompatible;
    }
    // A NUL byte is no text: a file of nothing else holds none, and one
    // anywhere else is named where it stands, before the version test reads
    // the lines it may cut.
    if (const std::optional<Xml::ParseProblem> nul = Xml::nulCharacter(bytes.constData(), size_t(bytes.size()))) {
        if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == '\0'; })) {
            why = bytes.size() == 1
                      ? QStringLiteral("the file holds no text: its 1 byte is a NUL byte")
                      : QStringLiteral("the file holds no text: its %1 bytes are all NUL bytes").arg(bytes.size());
            return OpenOutcome::Failed;
        }
        why = QStringLiteral("the file is ") + nul->message + placeIn(bytes, nul->offset);
        return OpenOutcome::NotXml;
    }
    const std::optional<QString> versionLine = SecondLine(bytes);
    if (!versionLine) {
        why = QStringLiteral("the file ends in its first line; the second line names the format");
        return OpenOutcome::Failed;
    }
    // A file cut short in its version line: the version test or the parse
    // refuses it, and this is why.
    cutInVersionLine =
        endsInSecondLine(bytes)
            ? QStringLiteral("the file ends in its version line (the second line); the configuration follows that line")
            : QString();
    if (VersionDigit(*versionLine) <= 2) {
        why = cutInVersionLine.isEmpty() ? versionRefusal(bytes, *versionLine) : cutInVersionLine;
        showIncompatible(why);
        return OpenOutcome::Incompatible;
    }
    return std::nullopt;
}

// The slots take the modules read: only installed modules of the slot's
// kind, in their installed spelling; what is left out is noted in notices
// (or shown) and named in the documents' state, which now holds doc.
void takeSlots(const std::array<SlotEntry, 9>& read, QStringList& notices,
               const std::shared_ptr<pugi::xml_document>& doc)
{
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
    // The installation's look-up file and folders are read once for all the
    // slots, not once a slot.
    const FileScope scope;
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
            const QString line = QStringLiteral("slot %1 (%2): a bus module; slots %3 to %4 hold loop modules")
                                     .arg(QString::number(s), ModuleIdForReport(id), QString::number(FirstSlot),
                                          QString::number(LastLoopSlot))
                                 + SlotLeftEmpty;
            if (docs.NoticesInReport)
                notices << line;
            else
                Prompt::msgBox(line, Prompt::OKOnly);
        } else {
            const QString text = sel21 + QLatin1Char(' ') + ModuleIdForReport(id);
            if (docs.NoticesInReport)
                notices << QStringLiteral("slot %1: ").arg(s) + text + SlotLeftEmpty;
            else
                Prompt::msgBox(text, Prompt::OKOnly);
        }
        t.SlotModuleType[s] = Null;
        docs.OpenLeftOutModules.push_back(id);
    }
    docs.OpenNotices = notices;
}

// The views of the opened file are built, the status bar says status and the
// caption names path.
void buildViews(const QString& path, const QString& status)
{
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
}

// The shared body of every open variant, once the file's bytes are in
// `file`. `statusName` follows SBAR29 in the status bar.
OpenOutcome openDocument(const std::shared_ptr<XmlFileDocument>& file, const QString& path, const QString& statusName,
                         const QByteArray* original, QString& why)
{
    QByteArray& bytes = file->bytes;

    QString cutInVersionLine;
    if (const std::optional<OpenOutcome> refused = refusedBytes(bytes, cutInVersionLine, why))
        return *refused;

    if (Xml::ParseProblem problem;
        !Xml::parseInPlace(file->doc, bytes.data(), size_t(bytes.size()), false, Xml::LoadOptions, &problem)) {
        if (!cutInVersionLine.isEmpty()) {
            why = cutInVersionLine;
            return OpenOutcome::NotXml;
        }
        why = QStringLiteral("the file is ") + problem.message;
        if (problem.offset >= 0) {
            // The parse works in the bytes: the place is counted in the file's
            // bytes as they were.
            QByteArray asRead;
            if (original)
                asRead = *original;
            else if (!WholeFile::read(Paths::resolve(path), asRead, LargestConfigurationFile))
                asRead.clear();
            if (!asRead.isEmpty())
                why += placeIn(asRead, problem.offset);
        }
        return OpenOutcome::NotXml;
    }
    const std::shared_ptr<pugi::xml_document> doc(file, &file->doc);

    // The status bar says what is loading; an open that fails from here on
    // gives back what it said, as what is shown is what it was.
    struct StatusBack {
        QString shown = CallHook(Documents().host.statusText, "statusText");
        bool opened = false;
        ~StatusBack()
        {
            if (!opened)
                setStatus(shown);
        }
    } statusBack;
    const QString status = LangText(QStringLiteral("SBAR29")) + QLatin1Char(' ') + statusName;
    setStatus(status);
    Delay(3);

    // The document is walked once, for the test of its lists here and for
    // what its apply reads.
    auto walk = std::make_shared<const ConfigurationWalk>(WalkConfiguration(doc->document_element()));
    if (walk->listsProblem) {
        why = *walk->listsProblem;
        return OpenOutcome::Failed;
    }
    std::array<SlotEntry, 9> read;
    QStringList notices;
    if (!readSlots(*doc, read, notices, why))
        return OpenOutcome::Failed;

    takeSlots(read, notices, doc);
    Documents().WalkedDocument = doc;
    Documents().OpenedWalk = std::move(walk);
    buildViews(path, status);
    statusBack.opened = true;
    return OpenOutcome::Opened;
}

// The document read from the file at path, or taken from `bytes` when given.
OpenOutcome openTrapped(const QString& path, const QString& statusName, QString& why, const QByteArray* bytes = nullptr)
{
    try {
        // Regular files only: a FIFO, folder or device is refused at once.
        // The document is parsed in place in the bytes it keeps.
        // Too large a file is refused before it is read.
        auto file = std::make_shared<XmlFileDocument>();
        // What the file held as read (before the parse works in its bytes):
        // a later save over it asks when it changed since.
        FileFingerprint seen;
        const auto tooLarge = [&] {
            why = QStringLiteral("the file is larger than any configuration file can be (more than %1 MiB)")
                      .arg(LargestConfigurationFile / (1024 * 1024));
            return OpenOutcome::TooLarge;
        };
        if (bytes) {
            if (size_t(bytes->size()) > LargestConfigurationFile)
                return tooLarge();
            file->bytes = *bytes;
        } else if (path.isEmpty()) {
            return OpenOutcome::Failed;
        } else if (const WholeFile::Outcome read =
                       WholeFile::read(Paths::resolve(path), file->bytes, LargestConfigurationFile);
                   !read) {
            if (read.tooLarge)
                return tooLarge();
            why = QStringLiteral("the file cannot be read");
            if (!read.reason.isEmpty())
                why += QStringLiteral(" (%1)").arg(read.reason);
            return OpenOutcome::Failed;
        } else {
            seen = FingerprintOf(path, file->bytes);
        }
        const OpenOutcome outcome = openDocument(file, path, statusName, bytes, why);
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
    docs.LastOpenRefusal.clear();
    if (path.isEmpty())
        return;
    QString why;
    const OpenOutcome r = openTrapped(path, QFileInfo(path).fileName(), why, bytes);
    docs.LastOpenOutcome = r;
    docs.LastOpenRefusal = why;
    if (r == OpenOutcome::NotXml || r == OpenOutcome::Failed || r == OpenOutcome::TooLarge)
        showOpenFailure(why);
    if (r != OpenOutcome::Opened) {
        f.ConfigurationPath.clear();
        return;
    }
    docs.OpenSucceeded = true;
}

} // namespace

std::optional<QString> SecondLine(const QByteArray& bytes)
{
    const std::optional<LineSpan> line = secondLine(bytes);
    if (!line)
        return std::nullopt;
    return QString::fromUtf8(bytes.mid(line->start, line->end - line->start));
}

int VersionDigit(const QString& line)
{
    const qsizetype end = versionLineEnd(line);
    if (end == 0)
        return 0;
    const QChar c = line[end - 1];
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

std::shared_ptr<const ConfigurationWalk> TakeOpenedWalk(const std::shared_ptr<pugi::xml_document>& doc)
{
    auto& docs = Documents();
    if (!doc || docs.WalkedDocument.lock() != doc)
        return nullptr;
    docs.WalkedDocument.reset();
    return std::exchange(docs.OpenedWalk, nullptr);
}

bool IsNoModuleWord(QStringView id) { return IsModuleName(id, NoModule); }

bool IsInstalledDriver(const QString& id) { return !InstalledDriverFolder(id).isEmpty(); }

QString InstalledModuleId(const QString& id, int slot, const QStringList& loopDrivers)
{
    if (slot == BusSlot) {
        // A module of the other kind is no module of this slot.
        return InstalledModuleKind(id) == ModuleKind::Bus ? InstalledModuleName(id) : QString();
    }
    // The installed loop driver's folder, then the module's id as the
    // installation names it (which the folder's name may spell otherwise).
    if (loopDrivers.contains(id))
        return InstalledModuleName(id);
    for (const QString& installed : loopDrivers)
        if (IsModuleName(id, installed))
            return InstalledModuleName(installed);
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
    docs.LastOpenRefusal.clear();
    if (path.isEmpty())
        return;

    QString why;
    const OpenOutcome r = openTrapped(path, f.CommandLineFile, why);
    docs.LastOpenOutcome = r;
    docs.LastOpenRefusal = why;
    if (r == OpenOutcome::Opened) {
        docs.OpenSucceeded = true;
        return;
    }
    f.ConfigurationPath.clear();
    if (r != OpenOutcome::Incompatible)
        showOpenFailure(why);
    if (r != OpenOutcome::NotXml)
        CallHook(docs.host.closeProgram, "closeProgram");
}
