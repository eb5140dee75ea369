#pragma once
// The driver lookup (driver_lookup.xml) and the value-list lookups of a
// module's value-list file. Every call reads its file anew.
#include "platform/XmlFile.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>
#include <pugixml.hpp>

// File locations for the current locale variant.
QString DriverLookupFile();                       // <app>\data\core\<En|Eu>\driver_lookup.xml
QString ClassLookupFile();                        // <app>\data\core\<En|Eu>\Class_Lookup.xml
QString DriverFolder(const QString& moduleId);    // <app>\data\Drivers\<id>
QString ValueListFile(const QString& moduleId);   // ...\<id>\<En|Eu>\<id>_prmv_<En|Eu>.xml
QString ValueListRecordName(const QString& moduleId); // <id>_prmv_<en|eu>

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

// A module's value-list file loaded once, for many look-ups with the rules
// of GetComboValue and GetComboRaw. Its records are found through a map of
// record numbers built at the first look-up, never by a walk over the file.
class ValueListDocument {
public:
    // Loads the file (within an open FileScope: the operation's parse of
    // it); with report, a file that does not load shows "Failed to load xml
    // data from file.", and every look-up then gives the empty text.
    explicit ValueListDocument(const QString& moduleId, bool report = true);

    // The file for the running operation: made once within an open FileScope
    // and shared by every request of the operation, made afresh outside one.
    // A file that does not load is reported at each request, as a fresh load
    // would. Never null.
    static std::shared_ptr<const ValueListDocument> open(const QString& moduleId);

    bool loaded() const { return loaded_; }
    QString value(const QString& recordNumber, const QString& deviceCode) const;
    QString raw(const QString& recordNumber, const QString& shownText) const;
    // The first record whose CM_Record_Number text equals recordNumber
    // exactly; a null node when none (or the file did not load). A record
    // without CM_Record_Number met before the match throws a Failure.
    pugi::xml_node record(const QString& recordNumber) const;

private:
    QString lookup(const QString& recordNumber, const QString& wanted, bool byCode, const QString& location) const;
    void index() const;

    std::shared_ptr<XmlFileDocument> file_;
    QVector<pugi::xml_node> records_;
    bool loaded_ = false;
    // Built at the first look-up.
    mutable bool indexed_ = false;
    mutable QHash<QString, qsizetype> byText_;   // CM_Record_Number text -> first record
    mutable qsizetype firstWithoutNumber_ = -1; // the first record without CM_Record_Number
    // Value_Description and Value_List of the records looked up so far.
    mutable QHash<const void*, std::pair<QString, QString>> lists_;
};

// The walk of two parallel ";"-separated lists closed by "#": the item of
// `returned` at the first position where `searched` holds `wanted`.
// Returns false when the searched list reaches "#" without a match; throws a
// Failure when a list is malformed where the walk reaches it.
bool WalkValueList(QString searched, QString returned, const QString& wanted, QString& result);
