#include "model/Lookups.h"

#include "model/Conversions.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/KeptParse.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include "platform/Prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <pugixml.hpp>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

QString folder() { return State().locale.NumberFormatFolder; }

QString requiredChild(const pugi::xml_node& record, const char* name)
{
    const pugi::xml_node child = Xml::child(record, name);
    if (!child)
        throw Failure::objectRequired();
    return Xml::text(child);
}

// A whole number from the DatabaseID text; blanks around and leading zeros
// do not matter. Anything else is a conversion failure.
qint64 numberOf(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw Failure::typeMismatch();
    // Checked before the conversion: a number past the 64-bit range cannot
    // be rounded into it.
    if (std::abs(d) >= 9.2e18)
        throw Failure::overflow();
    return qRound64(d);
}

} // namespace

QString DriverLookupFile()
{
    return Paths::appFile(QStringLiteral("\\data\\core\\") + folder() + QStringLiteral("\\driver_lookup.xml"));
}

QString ClassLookupFile()
{
    return Paths::appFile(QStringLiteral("\\data\\core\\") + folder() + QStringLiteral("\\Class_Lookup.xml"));
}

QStringList LookupFilesThatDoNotLoad()
{
    QStringList failed;
    for (const QString& path : {DriverLookupFile(), ClassLookupFile()})
        if (!Xml::keptParse(path)->loaded())
            failed << path;
    return failed;
}

bool LoadLookupFile(pugi::xml_document& doc, const QString& path)
{
    if (Xml::load(doc, path))
        return true;
    if (!State().file.LookupsNamedByOpen.contains(path))
        Xml::reportLoadFailureNaming(path);
    return false;
}

QString CoreImageFile(const QString& name)
{
    if (!Paths::isPlainName(name))
        return QString();
    return Paths::appFile(QStringLiteral("\\data\\core\\") + folder() + QStringLiteral("\\Images\\") + name);
}

QString DriverFolder(const QString& moduleId)
{
    return Paths::appFileNamed(QStringLiteral("\\data\\Drivers\\") + moduleId, moduleId);
}

QString DriverVariantFile(const QString& moduleId, const QString& fileName)
{
    return Paths::appFileNamed(QStringLiteral("\\data\\Drivers\\") + moduleId + QLatin1Char('\\') + folder()
                                   + QLatin1Char('\\') + fileName,
                               moduleId);
}

namespace {

// The drivers folder's real path (a link may lead anywhere), asked of the
// system once within the operation; empty where it has none.
QByteArray realDriversFolder()
{
    struct Real {
        QByteArray path;
    };
    return FileScope::shared<Real>(QString(),
                                   [] {
                                       auto made = std::make_shared<Real>();
                                       const QString drivers = Paths::appFile(QStringLiteral("\\data\\Drivers"));
                                       char real[PATH_MAX];
                                       if (::realpath(QFile::encodeName(drivers).constData(), real))
                                           made->path = real;
                                       return made;
                                   })
        ->path;
}

QString installedDriverFolder(const QString& moduleId)
{
    if (!Paths::isPlainName(moduleId) || moduleId.contains(QLatin1Char(':')))
        return QString();
    const QString path = DriverFolder(moduleId);
    // The folder as resolved without regard to case; its real path (a link
    // may lead anywhere) is asked of the system once.
    struct stat st {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QString();
    char real[PATH_MAX];
    const QByteArray realFolder = realDriversFolder();
    if (realFolder.isEmpty() || !::realpath(encoded.constData(), real))
        return QString();
    const size_t length = size_t(realFolder.size());
    const bool root = length == 1 && realFolder[0] == '/';
    const bool inside = std::strncmp(real, realFolder.constData(), length) == 0
                        && (root ? real[1] != '\0' : real[length] == '/' && real[length + 1] != '\0');
    return inside ? path : QString();
}

} // namespace

QString InstalledDriverFolder(const QString& moduleId)
{
    // Asked for each slot's module by the open, its checks and the views:
    // the folder is looked for once within the operation.
    struct Found {
        QString path;
    };
    return FileScope::shared<Found>(moduleId,
                                    [&] { return std::make_shared<Found>(Found {installedDriverFolder(moduleId)}); })
        ->path;
}

namespace {

// The installed modules' names as an operation sees them: each module's
// name as the installation spells it, from its driver folder and the names
// the driver look-up file lists (its records' Module_Name), which is read
// once, when a folder is first found.
class InstalledNames {
public:
    QString of(const QString& moduleId)
    {
        if (const auto it = answers_.constFind(moduleId); it != answers_.constEnd())
            return it.value();
        const QString folder = InstalledDriverFolder(moduleId);
        const QString name = folder.isEmpty() ? QString() : spellingOf(QFileInfo(folder).fileName());
        answers_.insert(moduleId, name);
        return name;
    }

private:
    // The spelling the look-up gives a folder's name: the name where it is
    // listed as it is spelt, else the first listed in another letter case,
    // else the name itself (and so where the file does not load).
    QString spellingOf(const QString& name)
    {
        if (!read_)
            read();
        if (!loaded_ || listed_.contains(name))
            return name;
        for (const QString& other : inOrder_)
            if (other.compare(name, Qt::CaseInsensitive) == 0)
                return other;
        return name;
    }

    void read()
    {
        read_ = true;
        const std::shared_ptr<XmlFileDocument> lookup = Xml::keptParse(DriverLookupFile());
        loaded_ = lookup->loaded();
        if (!loaded_)
            return;
        for (const pugi::xml_node& record : Xml::elementsNamed(lookup->doc.document_element(), "driver_lookup")) {
            inOrder_.push_back(Xml::childText(record, "Module_Name"));
            listed_.insert(inOrder_.back());
        }
    }

    bool read_ = false;
    bool loaded_ = false;
    QStringList inOrder_; // as the file lists them
    QSet<QString> listed_;
    QHash<QString, QString> answers_; // by module id
};

} // namespace

QString InstalledModuleName(const QString& moduleId)
{
    // Asked for every slot of an open, and again by its checks: within the
    // operation each module's folder is looked for, and the locale variant's
    // look-up file read, once.
    return FileScope::shared<InstalledNames>(folder(), [] { return std::make_shared<InstalledNames>(); })->of(moduleId);
}

ModuleKind DriverKindOf(QStringView folderName)
{
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const qsizetype n = folderName.size();
    return n >= 2 && digit(folderName[n - 1]) && digit(folderName[n - 2]) ? ModuleKind::Loop : ModuleKind::Bus;
}

std::optional<ModuleKind> InstalledModuleKind(const QString& moduleId)
{
    const QString folder = InstalledDriverFolder(moduleId);
    if (folder.isEmpty())
        return std::nullopt;
    return DriverKindOf(QFileInfo(folder).fileName());
}

ModuleKind SlotKind(int slot) { return slot == BusSlot ? ModuleKind::Bus : ModuleKind::Loop; }

namespace {

// A character a box shows as nothing, or as a blank like the plain one:
// a control character, a space other than the plain one, a line or
// paragraph separator, a format character (a zero-width space, a byte-order
// mark), half of a broken surrogate pair.
bool notPlainlyVisible(char32_t c)
{
    if (c == U' ')
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

QString hexDigits(char32_t c, int width) { return QString::number(c, 16).toUpper().rightJustified(width, u'0'); }

// The text with each character that is not plainly visible written as its
// code: \x01 in the ASCII range, \u00A0 beyond it.
QString visible(const QString& text)
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
        return text; // the common case: printable ASCII
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (!notPlainlyVisible(c))
            out += pair ? text.mid(i, 2) : QString(text[i]);
        else if (c < 0x80)
            out += QStringLiteral("\\x") + hexDigits(c, 2);
        else
            out += QStringLiteral("\\u") + hexDigits(c, 4);
        i += pair ? 1 : 0;
    }
    return out;
}

} // namespace

bool IsPlainlyVisible(char32_t c) { return !notPlainlyVisible(c); }

QString QuotedForReport(const QString& text)
{
    constexpr qsizetype shownAtMost = 80;
    if (text.size() <= shownAtMost)
        return visible(text);
    return visible(text.left(shownAtMost)) + QStringLiteral("...");
}

QString CharacterForReport(char32_t c)
{
    const QString code = QStringLiteral("(U+%1)").arg(hexDigits(c, 4));
    if (!notPlainlyVisible(c))
        return QStringLiteral("\"%1\" ").arg(QString::fromUcs4(&c, 1)) + code;
    QString what;
    switch (c) {
    case 0x09: what = QStringLiteral("a tab"); break;
    case 0xA0: what = QStringLiteral("a no-break space"); break;
    case 0x202F: what = QStringLiteral("a narrow no-break space"); break;
    case 0x200B: what = QStringLiteral("a zero-width space"); break;
    case 0xFEFF: what = QStringLiteral("a zero-width no-break space"); break;
    default:
        switch (QChar::category(c)) {
        case QChar::Other_Control: what = QStringLiteral("a control character"); break;
        case QChar::Separator_Space: what = QStringLiteral("a space other than the plain one"); break;
        case QChar::Separator_Line: what = QStringLiteral("a line separator"); break;
        case QChar::Separator_Paragraph: what = QStringLiteral("a paragraph separator"); break;
        default: what = QStringLiteral("an invisible character"); break;
        }
    }
    return what + QLatin1Char(' ') + code;
}

QString ModuleIdForReport(const QString& id)
{
    const bool spaceAtAnEnd = !id.isEmpty() && (id.front().isSpace() || id.back().isSpace());
    if (id.isEmpty() || spaceAtAnEnd)
        return QLatin1Char('"') + QuotedForReport(id) + QLatin1Char('"');
    return QuotedForReport(id);
}

bool SlotModuleLeftOut(qint16 slot)
{
    const SlotTables& t = Slots();
    return InstalledDriverFolder(t.SlotModuleType[slot]).isEmpty()
           || t.SlotFirstDescriptor[slot] > t.SlotLastDescriptor[slot];
}

QString ValueListFile(const QString& moduleId)
{
    // Names match without regard to case; the installed spelling is found
    // without a folder search. An id that is no plain folder name names no
    // installed file: its path is never resolved.
    return DriverVariantFile(moduleId, moduleId + QStringLiteral("_prmv_") + folder() + QStringLiteral(".xml"));
}

QString ValueListRecordName(const QString& moduleId)
{
    return moduleId + QStringLiteral("_prmv_") + folder().toLower();
}

QString GetModuleNameFromLookup(qint16 moduleTypeCode, bool busModule)
{
    pugi::xml_document doc;
    if (!LoadLookupFile(doc, DriverLookupFile()))
        return QStringLiteral("NULL");
    const QString role = busModule ? QStringLiteral("Bus Module") : QStringLiteral("Loop Module");
    QString result = QStringLiteral("NULL");
    for (const pugi::xml_node& record : Xml::elementsNamed(doc.document_element(), "driver_lookup")) {
        const QString id = requiredChild(record, "DatabaseID");
        const QString type = requiredChild(record, "Module_Type");
        if (numberOf(id) == moduleTypeCode && type == role)
            return requiredChild(record, "Module_Name");
    }
    return result;
}

QString Load_Driver_Lookup(const QString& moduleId, const QString& elementName)
{
    QString result;
    pugi::xml_document doc;
    if (!LoadLookupFile(doc, DriverLookupFile()))
        return QString();
    const std::string element = Xml::utf8(elementName);
    try {
        for (const pugi::xml_node& record : Xml::elementsNamed(doc.document_element(), "driver_lookup"))
            if (requiredChild(record, "Module_Name") == moduleId)
                result = requiredChild(record, element.c_str());
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrLoad_Driver_Lookup"));
    }
    return result;
}

bool WalkValueList(QString searched, QString returned, const QString& wanted, QString& result)
{
    // Views into the two lists: no entry is copied until the match.
    QStringView s(searched), r(returned);
    for (;;) {
        if (s == u"#")
            return false;
        const qsizetype i = s.indexOf(QLatin1Char(';'));
        const qsizetype j = r.indexOf(QLatin1Char(';'));
        if (i < 0 || j < 0)
            throw Failure::invalidArgument();
        if (s.left(i) == wanted) {
            result = r.left(j).toString();
            return true;
        }
        s = s.mid(i + 1);
        r = r.mid(j + 1);
    }
}

namespace {

// True when the stored (UTF-8) entry is the text `wanted`, code unit for
// code unit as the converted entry would be.
bool storedEntryIs(const char* entry, qsizetype length, QStringView wanted)
{
    for (qsizetype k = 0; k < length; ++k) {
        const auto c = static_cast<unsigned char>(entry[k]);
        if (c >= 0x80) // beyond plain ASCII: compared as converted
            return QString::fromUtf8(entry, length) == wanted;
        // An ASCII character stands for one code unit.
        if (k >= wanted.size() || wanted[k].unicode() != c)
            return false;
    }
    return length == wanted.size();
}

} // namespace

bool WalkStoredValueList(const char* searched, const char* returned, const QString& wanted, QString& result)
{
    const char* s = searched;
    const char* r = returned;
    for (;;) {
        if (s[0] == '#' && s[1] == '\0')
            return false;
        const char* i = std::strchr(s, ';');
        const char* j = std::strchr(r, ';');
        if (!i || !j)
            throw Failure::invalidArgument();
        if (storedEntryIs(s, i - s, wanted)) {
            result = QString::fromUtf8(r, j - r);
            return true;
        }
        s = i + 1;
        r = j + 1;
    }
}

double RecordQueryNumber(const QString& text)
{
    // The common case: a plain record number.
    qint64 plain = 0;
    if (ReadPlainDigits(text, plain))
        return double(plain);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nan("");
    int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !dot)
            dot = true;
        else
            return std::nan("");
    }
    return digits ? t.toDouble() : std::nan("");
}

std::shared_ptr<const ValueListRecords> ValueListRecords::open(const QString& moduleId)
{
    return FileScope::shared<ValueListRecords>(moduleId + QLatin1Char('\n') + folder(), [&] {
        std::shared_ptr<XmlFileDocument> file;
        if (Paths::isPlainName(moduleId))
            file = Xml::keptParse(ValueListFile(moduleId)); // read by every open
        if (!file || !file->loaded())
            return std::make_shared<ValueListRecords>();
        // The document lives inside the file holder.
        return std::make_shared<ValueListRecords>(std::shared_ptr<const pugi::xml_document>(file, &file->doc),
                                                  moduleId);
    });
}

ValueListRecords::ValueListRecords(std::shared_ptr<const pugi::xml_document> doc, const QString& moduleId)
    : doc_(std::move(doc)), moduleId_(moduleId)
{}

void ValueListRecords::index() const
{
    indexed_ = true;
    if (!doc_)
        return;
    const std::string name = Xml::utf8(ValueListRecordName(moduleId_));
    const pugi::xml_node root = doc_->document_element();
    records_ = Xml::elementsNamed(root, name.c_str());
    outer_.assign(size_t(records_.size()), false);
    stored_.assign(size_t(records_.size()), {nullptr, nullptr});
    for (qsizetype i = 0; i < records_.size(); ++i) {
        const pugi::xml_node r = records_[i];
        const pugi::xml_node n = Xml::child(r, "CM_Record_Number");
        if (!n) {
            if (firstWithoutNumber_ < 0)
                firstWithoutNumber_ = i;
            continue;
        }
        // The number texts are read where they lie; a text is made only for
        // one that is not a plain number.
        qsizetype& first = firstByText_[n.child_value()];
        if (first == 0)
            first = i + 1;
        bool outer = true;
        for (pugi::xml_node p = r.parent(); p && p != root && outer; p = p.parent())
            outer = !Xml::isNamed(p.name(), name.c_str());
        if (!outer)
            continue;
        outer_[size_t(i)] = true;
        // A record query matches a record by any of its CM_Record_Number
        // elements.
        for (pugi::xml_node m = n; m; m = Xml::nextSibling(m, "CM_Record_Number")) {
            qint64 plain = 0;
            const double key =
                ReadPlainDigits(m.child_value(), plain) ? double(plain) : RecordQueryNumber(Xml::text(m));
            if (std::isnan(key))
                continue;
            Positions& at = outerByNumber_[key];
            if (at.isEmpty() || at.back() != i)
                at.push_back(i);
        }
    }
}

// The outermost records by their first number text, for the few readers
// that ask by text (not the open's).
void ValueListRecords::indexOuterTexts() const
{
    if (!indexed_)
        index();
    outerTextsIndexed_ = true;
    for (qsizetype i = 0; i < records_.size(); ++i)
        if (outer_[size_t(i)])
            outerByText_[Xml::child(records_[i], "CM_Record_Number").child_value()].push_back(i);
}

const QVector<pugi::xml_node>& ValueListRecords::records() const
{
    if (!indexed_)
        index();
    return records_;
}

qsizetype ValueListRecords::firstNumbered(QStringView t) const
{
    if (!indexed_)
        index();
    const qsizetype* first = firstByText_.find(t);
    return first ? *first - 1 : -1;
}

qsizetype ValueListRecords::firstWithoutNumber() const
{
    if (!indexed_)
        index();
    return firstWithoutNumber_;
}

const ValueListRecords::Positions& ValueListRecords::outerNumbered(const QString& t) const
{
    static const Positions none;
    if (!outerTextsIndexed_)
        indexOuterTexts();
    const Positions* found = outerByText_.find(t);
    return found ? *found : none;
}

const ValueListRecords::Positions& ValueListRecords::outerMatching(double n) const
{
    static const Positions none;
    if (!indexed_)
        index();
    const Positions* found = outerByNumber_.find(n);
    return found ? *found : none;
}

const std::pair<QString, QString>& ValueListRecords::lists(qsizetype i) const
{
    auto it = lists_.constFind(i);
    if (it == lists_.cend()) {
        const pugi::xml_node r = records().at(i);
        QString descriptions = RequiredChild(r, "Value_Description");
        it = lists_.insert(i, {std::move(descriptions), RequiredChild(r, "Value_List")});
    }
    return it.value();
}

std::pair<const char*, const char*> ValueListRecords::listsAsStored(qsizetype i) const
{
    const pugi::xml_node r = records().at(i);
    std::pair<const char*, const char*>& kept = stored_[size_t(i)];
    if (kept.first)
        return kept;
    const auto stored = [&r](const char* name) {
        const pugi::xml_node child = Xml::child(r, name);
        if (!child)
            RequiredChild(r, name); // the failure for the missing element
        return child.child_value();
    };
    const char* descriptions = stored("Value_Description");
    kept = {descriptions, stored("Value_List")};
    return kept;
}

ValueListDocument::ValueListDocument(const QString& moduleId, bool report) : records_(ValueListRecords::open(moduleId))
{
    if (!records_->loaded() && report)
        Xml::reportLoadFailure(ValueListFile(moduleId));
}

std::shared_ptr<const ValueListDocument> ValueListDocument::open(const QString& moduleId)
{
    auto lists = FileScope::shared<ValueListDocument>(
        moduleId + QLatin1Char('\n') + folder(), [&] { return std::make_shared<ValueListDocument>(moduleId, false); });
    if (!lists->loaded())
        Xml::reportLoadFailure(ValueListFile(moduleId));
    return lists;
}

qsizetype ValueListDocument::recordAt(QStringView recordNumber) const
{
    // The first record of that number; a record without a number met before
    // it fails, as a walk over the records would meet it.
    const qsizetype i = records_->firstNumbered(recordNumber);
    const qsizetype without = records_->firstWithoutNumber();
    if (without >= 0 && (i < 0 || without < i))
        throw Failure::objectRequired();
    return i;
}

pugi::xml_node ValueListDocument::record(const QString& recordNumber) const
{
    if (!records_->loaded())
        return pugi::xml_node();
    const qsizetype i = recordAt(recordNumber);
    return i < 0 ? pugi::xml_node() : records_->records()[i];
}

QString ValueListDocument::lookup(QStringView recordNumber, const QString& wanted, bool byCode,
                                  const QString& location) const
{
    if (!loaded())
        return QString();
    try {
        const qsizetype found = recordAt(recordNumber);
        if (found < 0)
            return QString();
        const auto [descriptions, codes] = records_->listsAsStored(found);
        QString result;
        if (byCode ? WalkStoredValueList(codes, descriptions, wanted, result)
                   : WalkStoredValueList(descriptions, codes, wanted, result))
            return result;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, location);
    }
    return QString();
}

QString ValueListDocument::raw(const QString& recordNumber, const QString& shownText) const
{
    return raw(QStringView(recordNumber), shownText);
}

QString ValueListDocument::raw(QStringView recordNumber, const QString& shownText) const
{
    return lookup(recordNumber, shownText, false, QStringLiteral("ErrGetComboRawHandler"));
}

QString ValueListDocument::value(const QString& recordNumber, const QString& deviceCode) const
{
    return lookup(recordNumber, deviceCode, true, QStringLiteral("ErrGetComboValueHandler"));
}

QString GetComboValue(const QString& moduleId, const QString& recordNumber, const QString& deviceCode)
{
    return ValueListDocument(moduleId).value(recordNumber, deviceCode);
}

QString GetComboRaw(const QString& moduleId, const QString& recordNumber, const QString& shownText)
{
    return ValueListDocument(moduleId).raw(recordNumber, shownText);
}
