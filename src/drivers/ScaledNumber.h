#pragma once
// Decimal numbers scaled to whole numbers on their decimal digits, the way a
// send puts a value on the device, and back to text: a value with a given
// number of decimal places is held by the device as the whole number of
// tenths, hundredths, ... it holds.
#include "model/Descriptor.h"

#include <QString>
#include <QStringView>
#include <optional>

// The text without the blanks and tabs around it.
QStringView TrimmedBlanks(QStringView s);

// The number in text (a plain decimal as ScanDecimal of drivers/NumberText.h
// reads it with mark, blanks around) times 10^scale, taken to the
// nearest whole number with halves to the even neighbour, computed on the
// decimal digits. False when the text is not such a number or the result
// leaves the range of 18 decimal digits. With rounded, tells whether the
// number had digits beyond `scale` decimals that are not all 0 (so that the
// result is not the number itself).
bool ScaledWholeNumber(QStringView text, QStringView mark, int scale, qint64* out, bool* rounded = nullptr);

// A list record (control type "COMBO" in any case, as IsControlType of
// drivers/ControlType.h matches it): its value is the
// text of an entry of the module's value list, its raw value the device code
// of that entry, a whole number the device holds as it is.
bool IsListControl(QStringView controlType);

// A number record (control type "TEXT" in any case): its value is a number
// in the locale's notation, scaled by its decimal places on the device (a
// bit record of this type carries the number's lowest bit).
bool IsNumberControl(QStringView controlType);

// The decimal places a record's value carries to and from the device: the
// record's own (none below 0), and none at all for a list record, whose
// code is never scaled and whose code and text never get a decimal part.
int ValueDecimalPlaces(QStringView controlType, int decimalPoints);

// A whole number of 10^-decimals written with exactly `decimals` digits after
// the separator ("-0.05" for -5 with two places, "12" for 12 with none).
QString ScaledNumberText(qint64 scaled, int decimals, const QString& separator);

// The whole numbers a word register carries for a record, as the read-back
// decodes them: a number record ("TEXT") comes back as a signed 16-bit
// number, -32768 to 32767, unless it is an unsigned word (IsUnsignedWord),
// which comes back as 0 to 65535; any other word (a list code, an alarm
// word, ...) as an unsigned one, 0 to 65535. A value outside goes out as its
// low 16 bits and reads back as another number.
struct RegisterSpan {
    qint64 lowest = 0;
    qint64 highest = 0;
    bool holds(qint64 scaled) const { return scaled >= lowest && scaled <= highest; }
};
RegisterSpan RegisterSpanOf(const clsDescriptor& d);

// A number record held as an unsigned word: a register number (below) whose
// limits, as they stand for its module's state and scaled by its decimal
// places, are both numbers, never negative, and reach above 32767 (a TCP
// port of 1 to 65535). Its register carries 0 to 65535, and 0x8000 to
// 0xFFFF read back as 32768 to 65535. Every other number record is a signed
// word, an empty limit or one that is no number among them. The answer does
// not change when KeepLimitsInRegister has brought the limits within the
// span it gives, so it may be asked before the limits are kept and after.
bool IsUnsignedWord(const clsDescriptor& d);

// A number record ("TEXT", letter case ignored) that goes to the device as a
// word, not as a coil: its limits bound what its register carries.
bool IsRegisterNumber(const clsDescriptor& d);

// The span a number record's value must lie in, both ends included, as
// every path reads the record's limits (the editors and wizards, the online
// write, the open's and the read-back's report, the send): each limit a
// number in the locale's notation, limits given the wrong way round put
// right. An empty limit sets no bound: a driver chain that gives the limit
// nothing (an output turned off) leaves the value free on that side, where
// only its register bounds it (the farthest value the register carries at
// the record's decimal places). The texts are the ends as the user is told
// them: a limit as written, or that farthest value. None when a limit is
// neither empty nor a number: the value cannot be checked.
struct ValueSpan {
    double lowest = 0;
    double highest = 0;
    QString lowestText, highestText;
    bool holds(double value) const { return value >= lowest && value <= highest; }
};
std::optional<ValueSpan> ValueSpanOf(const clsDescriptor& d);
// The same limits as numbers alone (the texts left empty), for a reader that
// only compares a value with them. With registerSpan, the record's
// RegisterSpanOf as the caller read it already.
std::optional<ValueSpan> ValueSpanNumbersOf(const clsDescriptor& d);
std::optional<ValueSpan> ValueSpanNumbersOf(const clsDescriptor& d, const RegisterSpan& registerSpan);

// Keeps a number record's limits within what its register carries at its
// decimal places (RegisterSpanOf, decided on the limits as the driver gives
// them): a limit beyond it becomes the farthest value the register carries
// (3276.7 for one place, -327.68 for two below zero, 6553.5 for an unsigned
// word's one place), written with the locale's separator. A limit that is no number, and any record that is
// not a register number, stays as it is. Every path that works limits out
// (the driver load, the reload of an open or read-back, the relation walk,
// the wizards' working sets, the unit conversions) ends in this, so every
// editor, wizard and the online write refuse a value the register cannot
// carry with the usual range message.
void KeepLimitsInRegister(clsDescriptor& d);

// The same for a value the driver worked out (a relation walk, a wizard's
// working set): a value beyond the register becomes the farthest the
// register carries, and the raw value follows. A value the user or a file
// gave is never passed here: such a value is named, not changed.
void KeepWorkedOutValueInRegister(clsDescriptor& d);

// A value a walk keeps while it lowers the record's decimal places (a loop
// from tenths to whole degrees): where the places the text has beyond the
// record's are all zeros ("-200.0" at none), the text is written at the
// record's places ("-200"), the same number, and the raw value follows.
// Any other value stays as it is; StoredValueProblem names it.
void KeptValueAtRecordPlaces(clsDescriptor& d);

// The power of ten a send scales a number record's text by: its decimal
// places when above 0, otherwise the number of digits after the separator
// ("12.34" with none goes out as 1234), none where those are all zeros
// ("350.0" with none is 350).
int SentScale(QStringView text, int decimalPoints, const QString& separator);

// Empty when the record's word register carries the number in text scaled
// by 10^scale (as RegisterSpanOf the record reads it back); otherwise why
// not, for a report.
QString RegisterFitProblem(QStringView text, const clsDescriptor& d, int scale, const QString& separator);
// The same for the text already scaled: scaled is ScaledWholeNumber's result
// for it, none where that found no such number.
QString RegisterFitProblem(QStringView text, const clsDescriptor& d, int scale, const QString& separator,
                           std::optional<qint64> scaled);
// The same against the record's RegisterSpanOf as the caller read it already.
QString RegisterFitProblem(QStringView text, const RegisterSpan& span, int scale, const QString& separator,
                           std::optional<qint64> scaled);
