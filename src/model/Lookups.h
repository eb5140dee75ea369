#pragma once
// The driver lookup (driver_lookup.xml) and the value-list lookups of a
// module's value-list file. Every call reads its file anew.
#include "model/Conversions.h"
#include "model/RecordNumberMap.h"
#include "platform/XmlFile.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>
#include <pugixml.hpp>

// File locations for the current locale variant.
QString DriverLookupFile(); // <app>\data\core\<En|Eu>\driver_lookup.xml
QString ClassLookupFile();  // <app>\data\core\<En|Eu>\Class_Lookup.xml

// The installation's lookup files for the locale variant (the driver lookup,
// then the class lookup) that do not load; empty when both load. Shows
// nothing. Within an open FileScope each file is parsed once for the whole
// operation. The open names each in its one report and notes them
// (ConfigurationFile::LookupsNamedByOpen).
QStringList LookupFilesThatDoNotLoad();

// Loads one of the installation's lookup files into doc. A file that does
// not load is named (loadFailureTextNaming, once per operation) unless the
// last open named it in its one report: then nothing is said again, and the
// caller goes on without it.
bool LoadLookupFile(pugi::xml_document& doc, const QString& path);
// The one door from a picture's name read from a file (the drag icon of
// config_gen.xml) to its path: <app>\data\core\<En|Eu>\Images\<name>. A name
// that is no plain file name (Paths::isPlainName: a path, "..", empty) gives
// the empty text before anything is looked at, so nothing outside the
// folder is read because of a name in a file.
QString CoreImageFile(const QString& name);
QString ValueListFile(const QString& moduleId);       // ...\<id>\<En|Eu>\<id>_prmv_<En|Eu>.xml
QString ValueListRecordName(const QString& moduleId); // <id>_prmv_<en|eu>

// The one door from a module id (read from a file or from the device) to a
// path: every path that holds a module id is built here, and the id is
// checked before anything is looked at. An id that is no plain folder name
// (Paths::isPlainName) gives the path joined as it stands, never resolved,
// so no folder is listed or looked at for it; a reader refuses such an id
// before it opens anything.
QString DriverFolder(const QString& moduleId); // <app>\data\Drivers\<id>
// A file of the module's folder for the locale variant:
// <app>\data\Drivers\<id>\<En|Eu>\<fileName> (fileName may hold the id).
QString DriverVariantFile(const QString& moduleId, const QString& fileName);
// The installed driver folder the id names (resolved, without regard to
// case, and inside data\Drivers even through links); empty when the id is
// no plain folder name or names no folder there.
QString InstalledDriverFolder(const QString& moduleId);

// The id of the installed module that the id names in any letter case
// (InstalledDriverFolder): the one a slot holds, whatever the letter case of
// its driver folder's name. The installation's driver files name the module
// (their records' element names) as the driver lookup does, which may differ
// from the folder's name in letter case: the lookup's Module_Name of that
// folder is taken (one spelt as the folder first, else the first in another
// letter case), the folder's name where the lookup has none or does not
// load. Shows nothing. Empty when no installed driver folder has the name.
QString InstalledModuleName(const QString& moduleId);

// The kind of module a driver folder holds, told by its name: a loop
// module's folder name ends in two ASCII digits, a bus module's does not.
// The one rule: the installation's driver lists (those the system tree shows
// and the drop takes), the open and the read-back all ask it.
enum class ModuleKind {
    Loop,
    Bus
};
ModuleKind DriverKindOf(QStringView folderName);
// The kind of the installed module the id names in any letter case
// (InstalledDriverFolder); nothing when no installed module has the name.
std::optional<ModuleKind> InstalledModuleKind(const QString& moduleId);
// A text from a file or the device as a report quotes it: a long one
// shortened to its start and "...", so no box ever shows a huge text, and
// every character a box would show as nothing or as a plain blank written
// visibly: a control character of the ASCII range as \x and two hex digits
// ("Set\x01point"), any other (a no-break space, a zero-width space, a line
// separator) as \u and its code point ("1.0.6\u00A0").
QString QuotedForReport(const QString& text);

// False for a character QuotedForReport writes as its code.
bool IsPlainlyVisible(char32_t c);

// One character as a report names it: what it is, where it is not plainly
// visible, and its code point ("a no-break space (U+00A0)", "a control
// character (U+0001)"); a visible one in double quotes ("\"a\" (U+0061)").
QString CharacterForReport(char32_t c);

// A module id from a file or the device as the reports and the views name it:
// as QuotedForReport gives it, and in double quotes where spaces would not
// show: a blank one ("" or "  ") and one with a space at its start or end
// ("GWPROFIB "), so that a slot is never named by nothing and two ids that
// differ in a space never read alike.
QString ModuleIdForReport(const QString& id);

// The kind of module a slot takes: the bus slot a bus module, slots 1 to 8
// a loop module.
ModuleKind SlotKind(int slot);

// True when the module fitted in the slot was left out where it was put
// into its slot: it is not installed (InstalledDriverFolder), or its driver
// files did not load and it holds no descriptors (the open gives such a slot
// a range whose first descriptor lies past its last). Either was said there
// (the open names the module and the file in its one report): a view shows
// the slot's node alone and reads and reports nothing of the module again.
bool SlotModuleLeftOut(qint16 slot);

// The module id of the first record whose DatabaseID equals the code and
// whose Module_Type is "Bus Module" (busModule) or "Loop Module"; "NULL"
// when none. A malformed record met before the match is a failure that
// reaches the caller.
QString GetModuleNameFromLookup(qint16 moduleTypeCode, bool busModule);

// The text of a child element of the last record whose Module_Name equals
// the module id; the empty text when none.
QString Load_Driver_Lookup(const QString& moduleId, const QString& elementName);

// Device code -> shown text, and shown text -> device code, from the first
// value-list record of that record number; the empty text when not found.
QString GetComboValue(const QString& moduleId, const QString& recordNumber, const QString& deviceCode);
QString GetComboRaw(const QString& moduleId, const QString& recordNumber, const QString& shownText);

// The number a record query "[CM_Record_Number=" t "]" compares a record's
// number text by: blanks around, an optional minus, digits with an optional
// "." fraction; NaN for any other text.
double RecordQueryNumber(const QString& text);

// Values keyed by a record-number text, exactly as written: a plain number
// without a leading zero by its value (no text is made for it), any other
// text as itself.
template <class V>
class RecordNumberTexts {
public:
    // The value for a text as stored in a file; made (V{}) at the first use.
    V& operator[](const char* stored)
    {
        qint64 v = 0;
        if (ReadPlainRecordNumber(stored, v))
            return byValue_[v];
        return byText_[QString::fromUtf8(stored)];
    }
    V& operator[](const QString& text)
    {
        qint64 v = 0;
        if (ReadPlainRecordNumber(text, v))
            return byValue_[v];
        return byText_[text];
    }
    const V* find(const QString& text) const { return find(QStringView(text), &text); }
    // The same for a text read in place: a QString is made of it only where
    // it is no plain number (whole: the text as a QString, where there is one).
    const V* find(QStringView text, const QString* whole = nullptr) const
    {
        qint64 v = 0;
        if (ReadPlainRecordNumber(text, v))
            return byValue_.find(v);
        const auto it = byText_.constFind(whole ? *whole : text.toString());
        return it == byText_.cend() ? nullptr : &it.value();
    }

private:
    RecordNumberMap<qint64, V> byValue_;
    QHash<QString, V> byText_;
};

// A module's value-list file parsed (its parse kept for the run while the
// file stands unchanged, Xml::keptParse) and indexed once for every reader of
// it: within an open FileScope one per module and variant, shared by the
// loader's device codes, an open's stored list values, the read-back's texts
// and the wizards; made afresh outside one. Its records are found through
// maps built at the first look-up, never by a walk over the file; each
// record's two lists are read at their first use.
class ValueListRecords {
public:
    // Never null; shows nothing. A module id that names no plain folder name
    // is a file that does not load.
    static std::shared_ptr<const ValueListRecords> open(const QString& moduleId);
    // A document parsed elsewhere (tests); null: a file that did not load.
    ValueListRecords(std::shared_ptr<const pugi::xml_document> doc, const QString& moduleId);
    ValueListRecords() = default;

    bool loaded() const { return doc_ != nullptr; }
    // Every record element in document order, records inside records
    // included.
    const QVector<pugi::xml_node>& records() const;
    // Positions in records(): the first record whose (first) CM_Record_Number
    // text is t exactly, and the first record without CM_Record_Number; -1
    // for none.
    qsizetype firstNumbered(QStringView t) const;
    qsizetype firstWithoutNumber() const;
    // Positions of the outermost records (not inside another record), in
    // document order: those whose first CM_Record_Number text is t exactly,
    // and those a record query for the number value n matches through any of
    // their CM_Record_Number elements.
    // (Mostly one record a number: kept in place, not allocated.)
    using Positions = QVarLengthArray<qsizetype, 1>;
    const Positions& outerNumbered(const QString& t) const;
    const Positions& outerMatching(double n) const;
    // Value_Description and Value_List of record i. A missing one is a
    // Failure ("Record without element" and its name).
    const std::pair<QString, QString>& lists(qsizetype i) const;
    // The same two lists as the file holds them (UTF-8, within the
    // document), with the same failure.
    std::pair<const char*, const char*> listsAsStored(qsizetype i) const;

private:
    void index() const;
    void indexOuterTexts() const;
    std::shared_ptr<const pugi::xml_document> doc_;
    QString moduleId_;
    mutable bool indexed_ = false;
    mutable QVector<pugi::xml_node> records_;
    // Positions plus one (0: none yet).
    mutable RecordNumberTexts<qsizetype> firstByText_;
    mutable qsizetype firstWithoutNumber_ = -1;
    mutable bool outerTextsIndexed_ = false; // built at the first look-up by text
    mutable RecordNumberTexts<Positions> outerByText_;
    mutable RecordNumberMap<double, Positions> outerByNumber_;
    mutable std::vector<bool> outer_; // by position: not inside another record
    mutable QHash<qsizetype, std::pair<QString, QString>> lists_;
    // The stored lists of each record, found at its first look-up (null
    // until then).
    mutable std::vector<std::pair<const char*, const char*>> stored_;
};

// A module's value-list file, for many look-ups with the rules of
// GetComboValue and GetComboRaw.
class ValueListDocument {
public:
    // Loads the file (within an open FileScope: the operation's index of
    // it); with report, a file that does not load shows "Failed to load xml
    // data from file.", and every look-up then gives the empty text.
    explicit ValueListDocument(const QString& moduleId, bool report = true);

    // The file for the running operation: made once within an open FileScope
    // and shared by every request of the operation, made afresh outside one.
    // A file that does not load is reported at each request, as a fresh load
    // would. Never null.
    static std::shared_ptr<const ValueListDocument> open(const QString& moduleId);

    bool loaded() const { return records_->loaded(); }
    QString value(const QString& recordNumber, const QString& deviceCode) const;
    QString raw(const QString& recordNumber, const QString& shownText) const;
    // The same for a record number's text read in place.
    QString raw(QStringView recordNumber, const QString& shownText) const;
    // The first record whose CM_Record_Number text equals recordNumber
    // exactly; a null node when none (or the file did not load). A record
    // without CM_Record_Number met before the match throws a Failure.
    pugi::xml_node record(const QString& recordNumber) const;

private:
    qsizetype recordAt(QStringView recordNumber) const;
    QString lookup(QStringView recordNumber, const QString& wanted, bool byCode, const QString& location) const;

    std::shared_ptr<const ValueListRecords> records_;
};

// The walk of two parallel ";"-separated lists closed by "#": the item of
// `returned` at the first position where `searched` holds `wanted`.
// Returns false when the searched list reaches "#" without a match; throws a
// Failure when a list is malformed where the walk reaches it.
bool WalkValueList(QString searched, QString returned, const QString& wanted, QString& result);
// The same walk over the two lists as the file holds them (UTF-8): no text
// is made but the one returned.
bool WalkStoredValueList(const char* searched, const char* returned, const QString& wanted, QString& result);
