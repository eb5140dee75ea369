#pragma once
// What the open and the read-back tell of the values they keep: a number
// record's stored value that would not reach the device as it stands, and a
// list record's entry whose code lies outside the record's limits, is named
// in their one report and kept as it is (nothing is lost, nothing is
// silent). The send leaves out, and names, every value this names except
// one it sends rounded to its record's places; the editors refuse one
// outside the limits.
#include "drivers/ScaledNumber.h"
#include "model/Descriptor.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// A record whose value is a number, a list entry (its code), a bit or a word
// of check boxes. A blank value (empty, or blanks alone) is none of these:
// the open cannot read it, and the record takes the default of the module's
// stored state. Any other record holds a text, blank or not (a version; an
// address or a hexadecimal code, which a clone leaves blank to be given).
bool HoldsNumber(const clsDescriptor& d);

// The one text a record's stored value is read from wherever it is read as
// a number: the open's and the read-back's report, the editors' checks, the
// send's check and the word or bit the send puts on the wire. A list
// record's is its entry's device code, any other record's its value as
// stored (the text the file holds and the user sees).
const QString& StoredNumberText(const clsDescriptor& d);

// A record's stored value read against its limits, the one reading the
// open's report, the read-back, the send, the editors and the wizards all
// take, for a number record and a list record that go to the device as a
// word: the number record's value as stored, the list record's entry by its
// device code (StoredNumberText, blanks around dropped), read in the
// locale's notation, and the record's limits as ValueSpanOf reads them (an
// empty limit sets no bound but the register's). NoValue for an empty value
// and for any other record (a bit, an address, a text...); Inside too where
// a limit is no number (the value cannot be checked).
struct StoredValueReading {
    enum Outcome {
        NoValue,
        NotANumber,
        Outside,
        Inside
    };
    Outcome outcome = NoValue;
    QStringView text;              // the value as stored (a list's code); valid while the descriptor is
    double value = 0;              // read as a number (NotANumber: 0)
    std::optional<ValueSpan> span; // the limits as numbers (ValueSpanNumbersOf)
    RegisterSpan registerSpan;     // the record's RegisterSpanOf, read with the limits (Outside, Inside)
};
StoredValueReading ReadStoredValue(const clsDescriptor& d);
// The same reading of a value about to be stored: `text` (a list record's
// code) read as the record's stored value is read, for an editor and the
// online write, which refuse a value outside the limits.
StoredValueReading ReadValueAgainstLimits(const clsDescriptor& d, QStringView text);

// A record's limits as every message tells them: "-200 to 400", each end the
// number its span reads, in the locale's notation (an empty limit its
// register's end: "0 to 3276.7"). Where a limit is no number, the limit
// texts as they stand.
QString LimitsText(const ValueSpan& span);
QString LimitsText(const clsDescriptor& d);

// Why a number record's stored value would not reach the device as it
// stands: it is not a number in the locale's notation, it lies outside the
// record's limits (ValueSpanOf, as the editors read them: an empty limit
// sets no bound), its register does not carry it at the record's decimal
// places, it has decimal places where the record has none (the line gives
// the word it would put on the device), or it has more decimal places than
// the record, so that the send rounds it (the line gives the value the
// device gets). The value is named
// as stored. Empty when it is none of these, for an empty value, and for a
// record that is not a register number (a list, an address, a bit...).
// sentRounded, where given, tells whether the value named still goes to the
// device (rounded to the record's places, as the line says).
QString StoredValueProblem(const clsDescriptor& d, bool* sentRounded = nullptr);

// The word a number record without decimal places would put on the device
// for a stored value written with some ("350.5" goes out as 3505: a text's
// own places scale it where the record has none); none for any other
// record or value. Such a value is not the number the user sees: the open,
// the read-back and the expert view name it and the send leaves it out.
std::optional<qint64> WordOfPlacesTheRecordLacks(const clsDescriptor& d);

// The limits a value outside them is named with, after the value as the
// user sees it: "limits -200 to 400", for a list entry with its code
// ("code 200, limits 1 to 10").
QString OutsideLimitsNote(const clsDescriptor& d);

// One line for each stored value of the slot's descriptors that
// StoredValueProblem names: "<parameter>: <why>; kept as it is". With
// sentRounded, the lines of values the send still sends, rounded to their
// record's places, go there instead, for a report that heads them apart.
// The descriptors in namedAlready (a record that took its default, whose
// line says what is wrong with it) are left out: a report names a record
// once.
QStringList NamedStoredValues(qint16 slot, QStringList* sentRounded = nullptr,
                              const QSet<const clsDescriptor*>* namedAlready = nullptr);
