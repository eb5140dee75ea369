#pragma once
// The recomputation of related records on the live set: after record r of a
// slot has changed, every record that r's Relations element lists gets its
// decimal places, value, maximum, minimum and raw value evaluated again from
// its driver value expressions (the relation rules of the one expression
// engine). The changed record itself is not evaluated again unless it lists
// itself, and the lists of the listed records are not followed. Then every
// other record whose value fields name r or a listed record, directly or
// through another record so named ("#6.Maximum_Value" names record 6), gets
// its decimal places and limits evaluated again, once each, in the driver's
// order, as an open evaluates them: a setpoint that names the range follows
// a new sensor's range at once. Its value and raw value stay as they are,
// also where they now lie outside the new limits. A record naming itself is
// not its own follower. What the driver gives a Fahrenheit loop's range (in
// Celsius) is converted (drivers/UnitConversion.h). ConfigurationModified is
// not touched here.
//
// Every look at the live set keeps to the slot's range and checks the record
// number it finds there. A Default_Value chain in which no clause holds keeps
// the value the record had.
//
// Malformed driver data (a record without an element the walk reads, a
// relation list without ";" before "#", an empty entry, a reference to a
// record the slot does not hold, a value that must be a whole number and is
// not, a failure inside a resolver) ends the walk with a Failure; the writes
// made before it stay.
#include "drivers/DriverDocument.h"
#include "drivers/ValueLists.h"
#include "model/Descriptor.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The driver and value-list documents of one module, each parsed at most once
// for one operation (an edit, a walk). A file that does not load is reported
// once ("Failed to load xml data from file.").
class ModuleFiles {
public:
    explicit ModuleFiles(QString moduleId) : moduleId_(std::move(moduleId)) {}
    const QString& moduleId() const { return moduleId_; }
    // Null when the file does not load.
    const ValueListIndex* valueLists();
    const DriverDocument* driver();
    // For each record number (as the driver writes it), the places in the
    // driver's record list of the other records whose value fields name it.
    // Null when the driver does not load.
    const QHash<QString, QVector<qsizetype>>* namers();

private:
    QString moduleId_;
    std::optional<bool> listsLoaded_, driverLoaded_;
    ValueListIndex lists_;
    DriverDocument driver_;
    std::optional<QHash<QString, QVector<qsizetype>>> namers_;
};

// The record numbers a driver value field names ("#6.Maximum_Value-1"
// names 6; "#IF(61.Default_Value>Deviation)6.Maximum_Value" names 61 and
// 6); none for a plain text ("12.5", "Type K").
QSet<QString> RecordsNamedIn(const QString& fieldText);

// The temperatures of the loop whose units record stands at position u of
// set (positions first to last hold one module's records; the units record
// governs a range read in degrees: LoopRangeAt, ReadInDegrees): every number
// record of the module, other than the range's own high and low, whose
// driver limits name the range's high or low record (a setpoint, an alarm
// value) or a record so found (an alarm's hysteresis, a setpoint's ramp
// rate), in the module's order. The module reads them in the loop's units.
// None where u is no such units record.
QVector<DescriptorPtr> LoopTemperatures(const DriverDocument& driver, const coll_Descriptor& set, qint32 first,
                                        qint32 last, qint32 u);

// The entries of a relation list ("12;13;#" gives 12 and 13; "#" none). A
// list that does not end in ";#" is a failure.
QStringList RelationEntries(const QString& relations);

// The walk for record RecNumber (its number as text) of slot Module (1 to 9),
// with the module's files. Returns false, after the message, when the
// value-list or the driver file does not load; then nothing changes.
bool RecomputeRelations(qint16 Module, const QString& RecNumber, ModuleFiles& files);

// The same with the slot's files loaded for this call.
bool reloadExpGrid(qint16 Module, const QString& RecNumber);
