#pragma once
// The parameter-list file of a module type: the display text and the units
// of each parameter, by record number.
//   <app>\data\drivers\<id>\<En|Eu>\<id>_pl_<En|Eu>.xml, record elements
//   <id>_pl_<en|eu> at any depth, children CM_Record_Number,
//   Param_Screen_Text and Parameter_Units (texts exactly as stored).
// One record per record number; where a file holds more, the first in
// document order counts.
#include "drivers/DriverDocument.h"
#include "model/Lookups.h"
#include "model/RecordNumberMap.h"

#include <QString>
#include <QVector>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

QString ParameterListFile(const QString& moduleId);
// ParameterListFile(moduleId) as the running operation resolved it to read
// the file, where it read it within the open FileScope; else resolved now.
QString ParameterListFileRead(const QString& moduleId);
QString ParameterListRecordName(const QString& moduleId);

// The first of the module's files that does not load, in the order the
// module is read: its driver file, its value-list file, its parameter-list
// file; the empty text when every one loads. Shows nothing. Within an open
// FileScope each file is parsed once for the whole operation.
QString ModuleFileThatDoesNotLoad(const QString& moduleId);

// True when the views show the slot's module node alone and read and say
// nothing more of it: the module was left out where it was put into its
// slot (SlotModuleLeftOut), or its parameter-list file, which names every
// parameter a view shows, does not load. Where the module was put into its
// slot, that was said once (the open's one report, the drop's box).
bool SlotModuleShownAlone(qint16 slot);

class ParameterListDocument {
public:
    struct Entry {
        QString recordNumber;              // the CM_Record_Number text
        std::optional<QString> screenText; // Param_Screen_Text; none when the child is missing
        std::optional<QString> units;      // Parameter_Units; none when the child is missing
    };

    // Loads the module's file (within an open FileScope, the operation's one
    // parse of it). A module id that is not a plain folder name does not
    // load. With report, a file that does not load shows "Failed to load xml
    // data from file." and the file's path (OK button), once per operation.
    bool load(const QString& moduleId, bool report = true);
    // The module's file loaded as load(moduleId, false) does: within an open
    // FileScope the operation's one load of it, shared by every later
    // request of the operation; outside a scope loaded afresh.
    static std::shared_ptr<const ParameterListDocument> open(const QString& moduleId);
    bool loaded() const { return loaded_; }
    const QString& moduleId() const { return moduleId_; }

    // The first record whose CM_Record_Number text is r, exactly.
    const Entry* byText(const QString& r) const;
    // The first record whose CM_Record_Number has the number value of r (the
    // way a record query "[CM_Record_Number=" r "]" matches: "6" finds "06"
    // and " 6"); none when r is not a number.
    const Entry* byValue(const QString& r) const;
    // The same for a number (a descriptor's record number, say).
    const Entry* byValue(double v) const;
    // byValue(r) for a number text as a file holds it (UTF-8), read in
    // place: the record's CM_Record_Number text and its Param_Screen_Text
    // (null when the child is missing), as the file holds them, and where it
    // stands; none where byValue finds none.
    struct StoredEntry {
        const char* recordNumber;
        const char* screenText;
        int position; // the record's place among the list's numbered records
    };
    std::optional<StoredEntry> storedByValue(const char* r) const;
    // The screen text alone of byValue(v), as the file holds it (UTF-8,
    // within the document): "" where there is none.
    const char* screenTextByValue(double v) const;

private:
    // Record i's entry, its texts read at its first look-up (a report names
    // a few parameters of a list of hundreds).
    const Entry* entry(int i) const;
    // The position of byValue(v) in records_; -1 for none.
    int positionByValue(double v) const;
    // Walks on to the next record that has a CM_Record_Number and adds it
    // to records_; false when the file holds no more.
    bool walkOn() const;

    QString moduleId_;
    bool loaded_ = false;
    std::shared_ptr<XmlFileDocument> file_; // the parsed file the records lie in
    std::string recordName_;
    pugi::xml_node root_;
    // The file is walked only as far as the look-ups need: an open's report
    // names a few parameters of each list. Where the walk goes on; null
    // when it has passed the last record.
    mutable pugi::xml_node next_;
    // The records walked that have a CM_Record_Number, in document order,
    // with that element and its text.
    struct Listed {
        pugi::xml_node record;
        pugi::xml_node number;
        const char* numberText;
    };
    mutable std::vector<Listed> records_;
    // By position in records_, made at the first look-up (held by pointer:
    // an entry handed out stays where it is while more are made).
    mutable std::vector<std::unique_ptr<Entry>> entries_;
    // Positions plus one of the first record of each number text (built
    // whole at the first look-up by text) and of each number value (for the
    // first valuesIndexed_ records).
    mutable bool textsIndexed_ = false;
    mutable RecordNumberTexts<int> byText_;
    mutable std::size_t valuesIndexed_ = 0;
    mutable RecordNumberMap<double, int> byValue_;
};

class clsDescriptor;

// Names a fitted module's parameter for a report: "<module name> (slot s),
// record n <screen text>", the screen text from the module's parameter-list
// file, read once per slot and only when something is named.
class ParameterNames {
public:
    QString of(qint16 slot, const clsDescriptor& d);

private:
    // By slot (1 to 9).
    std::array<std::shared_ptr<const ParameterListDocument>, 10> lists_;
};
