#pragma once
// A module's value-list file (<id>_prmv_<En|Eu>.xml) parsed once and indexed
// by record number: the entries of a record's lists, and the device code of a
// shown text. Records are elements <id>_prmv_<en|eu> anywhere in the file,
// each with CM_Record_Number, Value_Description and Value_List (entries
// ended by ";", the list closed by "#").
#include "drivers/DriverDocument.h"
#include "model/Lookups.h"

#include <QHash>
#include <QString>
#include <QVector>

// Entry k of Value_Description (what the user sees) and entry k of
// Value_List (what the device gets).
struct ValueListEntry {
    QString description;
    QString code;
};

class ValueListIndex {
public:
    // The module's value-list file for the running operation: made once
    // within an open FileScope and shared by every request of the operation
    // (the slots of the same module, the limits, a drop), made afresh
    // outside one. With report, a file that does not load is reported at
    // each request, as a fresh load would. Never null.
    static std::shared_ptr<const ValueListIndex> open(const QString& moduleId, bool report = true);

    // Loads the module's value-list file. A module id that names no plain
    // folder name is a file that does not load. With report, a file that does
    // not load shows "Failed to load xml data from file.".
    bool load(const QString& moduleId, bool report = true);
    // For a document parsed elsewhere (tests).
    void adopt(std::shared_ptr<pugi::xml_document> doc, const QString& moduleId);
    bool loaded() const { return records_ && records_->loaded(); }

    // The code of `shown` for a record number (a number text, compared by
    // value as a record query compares it): the records of that number are
    // searched in file order, each list from its start, and the first entry
    // whose text equals `shown` exactly gives its code. Nothing found: false.
    // A list whose entry is not ended by ";" is a failure where the walk
    // reaches it; so is a number text that could not stand in a query.
    bool codeOf(const QString& recordNumber, const QString& shown, QString& code) const;
    QString codeOf(const QString& recordNumber, const QString& shown) const;

    // Every entry of the records whose CM_Record_Number text is exactly
    // `recordNumber`, in file order, duplicates kept. Malformed lists fail.
    QVector<ValueListEntry> entries(const QString& recordNumber) const;

private:
    // The file's one index, shared with the value-list look-ups of the open
    // and the read-back.
    std::shared_ptr<const ValueListRecords> records_;
};

// The entries of two parallel lists, walked in step until the first list is
// exactly "#". An entry without its ";" is a failure.
QVector<ValueListEntry> ValueListEntries(const QString& descriptions, const QString& codes);
