#pragma once
// The one way a parameter value is changed, for every editor of the expert
// view and for the wizards: check the new text against the record's control
// type and limits, work out the stored value, the raw value and what the
// device gets, write it to the device first when working online (nothing is
// stored unless the device took it), store value and raw value, mark the
// configuration modified and recompute the related records.
//
// What a text means, by the record's control type (letter case ignored):
//  - "TEXT": a number in the locale's notation within the record's limits
//    as ValueSpanOf (drivers/ScaledNumber.h) reads them (both included; an
//    empty limit sets no bound but the register's, swapped limits are put
//    right). Stored as typed when it holds no more decimals than the record
//    (with decimal places and no separator the separator and one "0" are
//    added; a separator with no digit after it, "2.", is no such form);
//    otherwise rounded to the record's decimal places on its decimal
//    digits, halves to the even neighbour, and written with exactly that
//    many decimals ("2.57" on a one-decimal record is stored as "2.6").
//    The device gets the stored number times ten to the power of the
//    decimal places, worked out as a send works it out, so the value saved
//    is the value sent.
//  - "COMBO": the text of an entry of the record's value list; its code is
//    the raw value and what the device gets. A code outside the record's
//    (numeric) limits is refused.
//  - "CHECK": an alarm word, a whole number 0 to 63 (bits 0 to 5).
//  - "IP": two octets 0 to 255 split at the first "." (at the locale's
//    separator when there is no "."); stored as "a.b" with "." in every
//    locale. The device gets a * 256 + b.
//  - anything else ("HEX", "VER", ...): not edited.
// A record whose data type is "BIT" is written to its coil: 65280 for a
// value other than 0, 0 for 0.
#include "model/Descriptor.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class ModuleFiles;

enum class ValueEditStatus {
    Stored,       // stored (and written, when online)
    NoSuchRecord, // the set holds no descriptor with that record number in the slot's range
    NotANumber,   // the text is not a number of the kind the control type needs
    OutOfRange,   // outside the record's limits (or an octet outside 0 to 255, a word above 63)
    BadLimits,    // the record's limits are not numbers, so the value cannot be checked
    NotInList,    // no entry of the record's value list shows this text
    NoValueList,  // the value-list file does not load (reported)
    NotEditable,  // a control type no editor changes
    NotWritten,   // the device did not take the value: nothing stored
    Unsavable,    // the text holds a character no configuration file can hold (character)
};

// A value that the relation walk after an edit replaced by a different one:
// the record (of the set the edit stored into), its value before the walk
// and after it. Numbers of the same value ("350.0" and "350") are not
// different.
struct ReplacedValue {
    DescriptorPtr record;
    QString before, after;
};
using ReplacedValues = QVector<ReplacedValue>;

// A temperature that a switch of its loop's units (Celsius to Fahrenheit
// or back) kept as the number it was: the record, its value and the units
// text its loop now reads ("Degrees Fahrenheit"). Only the range converts;
// a setpoint of 200 stays 200, now read in the new units.
struct KeptValue {
    DescriptorPtr record;
    QString value, units;
};
using KeptValues = QVector<KeptValue>;

// What goes to the device for one edit.
struct DeviceWrite {
    qint32 registerAddress = 0; // Calc_Address of the record (of its bit for a bit parameter)
    int functionCode = 6;       // 6: write one register, 5: write one coil
    qint32 value = 0;           // the register's value; for a coil 65280 (on) or 0
    bool valid = false;         // false when the value is no whole number a register can hold
};

struct ValueEditResult {
    ValueEditStatus status = ValueEditStatus::NoSuchRecord;
    DescriptorPtr descriptor;
    QString value; // the value as stored (the text the user sees)
    QString raw;   // the raw value stored (a list entry's code, otherwise the value)
    DeviceWrite write;
    // A typed number was rounded to the record's decimal places.
    bool rounded = false;
    // For Unsavable: the first character of the text no file can hold.
    char32_t character = 0;
    // For OutOfRange and BadLimits: the limits that were applied.
    QString minimum, maximum;
    // After a store by EditParameterValue: what the relation walk replaced,
    // and what a switch of a loop's units kept (TemperaturesKeptBySwitch).
    ReplacedValues replaced;
    KeptValues kept;
    bool ok() const { return status == ValueEditStatus::Stored; }
};

// Writes one value to the device; true when the device took it.
using DeviceWriter = std::function<bool(const DeviceWrite&)>;

struct ValueEditContext {
    qint16 slot = 0;                       // the module: 1 to 8 loops, 9 the bus module
    coll_Descriptor* workingSet = nullptr; // a wizard's copy of the slot; null: the live set
    DeviceWriter writeToDevice;            // set while working online
    // After a store into a working set: the wizard's own relation update
    // (none when empty). The live set always runs the live relation walk.
    std::function<void(const clsDescriptor&)> updateRelations;
    // Told before the relation walk that follows a store into the live set,
    // with the stored record's number (a caller that watches the order of
    // its stores and walks).
    std::function<void(qint32 recordNumber)> beforeRelationWalk;
    // The module's files, parsed at most once for the operation; made on
    // first use when empty.
    std::shared_ptr<ModuleFiles> files;

    static ValueEditContext live(qint16 slot, DeviceWriter writer = {});
};

// Checks a new text for record `recordNumber` and works out what would be
// stored and sent. Changes nothing (a COMBO record's value list is read).
// A text holding a character no configuration file can hold (a control
// character other than a tab or a line end, a surrogate, U+FFFE, U+FFFF:
// Xml::firstNonXmlCharacter) is refused as Unsavable whatever the control
// type, before anything else is looked at: no editor or wizard stores a
// value the save could not write.
ValueEditResult PrepareValueEdit(ValueEditContext& context, qint32 recordNumber, const QString& text);

// For a prepared edit (status Stored): the device write, when the context
// has a writer. False (status NotWritten) when the device did not take it,
// or the value cannot be written.
bool WriteValueEdit(ValueEditContext& context, ValueEditResult& prepared);

// For a prepared edit whose write (if any) succeeded: stores value and raw
// value, marks the configuration modified (live set) and recomputes the
// related records. Returns every value of the slot (of the working set) that
// the recomputation replaced by a different one, the edited record's own
// included when its relation list names it, in the set's order. The driver's
// values stay; the callers name them. A malformed driver met by the
// recomputation is a Failure that reaches the caller; the value stays stored.
ReplacedValues StoreValueEdit(ValueEditContext& context, const ValueEditResult& prepared);

// The temperatures a store into a loop's units record kept as numbers,
// given the units the record held before (unitsBefore): where the record
// went from "Degrees Celsius" to "Degrees Fahrenheit" or back and governs
// a range read in degrees (LoopRangeAt, ReadInDegrees), every other number
// record of the set (of the slot's range) whose limits read the range's
// records (a setpoint, an alarm value: "#7.Maximum_Value") and that holds
// a value, in the set's order; none where replaced holds it (the change
// gave it another value) and for any other store. Only the range records
// convert.
KeptValues TemperaturesKeptBySwitch(ValueEditContext& context, const clsDescriptor& units, const QString& unitsBefore,
                                    const ReplacedValues& replaced);

// All three: prepare, write when online, store; then what the store kept
// (TemperaturesKeptBySwitch).
ValueEditResult EditParameterValue(ValueEditContext& context, qint32 recordNumber, const QString& text);

// Whether a number record ("TEXT", not a bit) holds a value, or a list
// record an entry whose code, outside its limits: the stored-value reading
// the open's report takes (ReadStoredValue, limits read as an edit reads
// them: an empty limit sets no bound but the register's, swapped limits are
// put right). A value or limit that is no number is not counted.
// A change of a loop's sensor, resolution or units keeps its setpoints and
// alarm values as they are, a change of an output's type its cycle time;
// this tells which of them the user must be shown.
bool ValueOutsideLimits(const clsDescriptor& d);

// A short text for the user on why an edit was not stored (empty for Stored).
QString ValueEditMessage(const ValueEditResult& result);

// The two halves of an IP record's text, split at the first "." (at the
// locale's separator when there is none). False when there is no separator.
bool SplitIpHalves(const QString& text, QString& first, QString& second);
