#pragma once
// A made-up loop module for the working-set tests, written for the current
// locale variant, with a hand-made live set: slot 1 holds a small other
// module (records 1 to 3), slot 2 the fixture module (records 101 to 107),
// so slot 2's records start at live position 4.
//
// The fixture's driver uses every expression form: plain values, references
// with "+", "-", "/" and "*" operands, chains with "=", "<>", ">" and "<",
// result references, and leftovers (live values that still hold an
// expression). Texts are given in the "En" form; v() turns every "." into
// the locale's separator, so the same tables serve "Eu".
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include "model/Descriptor.h"

#include <QString>
#include <vector>

// What the working sets change in one record.
struct RecordValues {
    int record;
    qint16 decimals;
    QString value, maximum, minimum, raw;
};

class WorkingSetFixture {
public:
    static const QString Module;      // the fixture module, in slot 2
    static const QString OtherModule; // slot 1
    static constexpr qint16 Slot = 2;

    // separator "." gives the "En" variant, "," the "Eu" variant. Shows
    // trapped errors (ShowErrorMessages 1).
    explicit WorkingSetFixture(const QString& separator = QStringLiteral("."));

    TempInstallation install {false};
    ScriptedPrompter prompter;

    // "." -> the locale's separator.
    static QString v(const QString& enForm);
    // Writes the fixture's driver and value-list files (the driver records
    // replaced or added by `extraRecords`, already in the locale form).
    void writeFiles(const QString& extraRecords = QString()) const;
    // One driver record; texts in "En" form.
    static QString record(const QString& moduleId, int number, const QString& decimals, const QString& value,
                          const QString& maximum, const QString& minimum, const QString& controlType,
                          const QString& relations);
    // Builds the live set: slots 1 and 2 from the hand-made start table.
    void setLive() const;
    // The start table of slot 2's live records (texts in locale form).
    static std::vector<RecordValues> liveStart();

    // The loop wizard's set as it is (must exist).
    static coll_Descriptor& loopSet();
    static coll_Descriptor& outputSet();

    // "Error In <location>" boxes shown so far.
    int errorReports(const QString& location) const;
    int loadFailures() const;
};

// The record's values as the table compares them.
RecordValues ValuesOf(const clsDescriptor& d);
bool operator==(const RecordValues& a, const RecordValues& b);
std::ostream& operator<<(std::ostream& os, const RecordValues& r);

// Compares the listed records of a set (by the position rule) with a table
// in "En" form (v() applied to every text).
void ExpectRecords(const coll_Descriptor& set, const std::vector<RecordValues>& enForm);
