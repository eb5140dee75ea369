#pragma once
// Temperatures written as text, from degrees Celsius to degrees Fahrenheit
// and back. A text written with the locale's decimal separator gives a result
// with one decimal, a whole number a whole number; halves round away from
// zero. A text that is not a number in the locale's notation is a failure.
//
// And the one rule for the units of a loop's range. A loop module's driver
// lays out a loop's input as four records one after the other, in one class
// and instance: the input type, the units, the range high and the range low.
// The driver works out the range's value and limits from the input type and
// the resolution alone, in degrees Celsius. Where the units read "Degrees
// Fahrenheit" and the input type's code is below 32 (a sensor read in
// degrees), the range is in Fahrenheit: every path that works a range
// record's limits or value out of the driver (the open, the read-back, the
// relation walk, the wizards' working sets) hands the record to
// FinishWorkedOutRecord right after, with the parts the driver gave in
// Celsius (PartGivenInCelsius: not a limit that reads another record's
// limit), so that the limits of a loop are one function of its input type,
// resolution and units whichever path set them.
#include "model/Descriptor.h"

#include <QString>
#include <QStringView>

struct EvaluationOutcome;

QString ConvertUnitC2F(const QString& celval);
QString ConvertUnitF2C(const QString& celval);

// The units texts of a loop's units record.
inline const char* const DegreesCelsius = "Degrees Celsius";
inline const char* const DegreesFahrenheit = "Degrees Fahrenheit";

// True when a loop's range follows its units record: its input type's code
// is below 32, a sensor read in degrees (above, the input is read in its
// own engineering units, which no units switch converts).
bool ReadInDegrees(const clsDescriptor& inputType);

// True when the record at position u of set (positions first to last hold
// one module's records) is a loop's units record followed by the loop's
// range: the input type just before it, the range high and low just after
// it (the low may still be missing past last, as a read builds the
// records), all of one loop, the range records numbers. The one rule of
// which records a units switch moves, on every path.
bool LoopRangeAt(const coll_Descriptor& set, qint32 first, qint32 last, qint32 u);

// True when the units record at position u reads "Degrees Fahrenheit" and
// governs a range (LoopRangeAt) read in degrees.
bool FahrenheitRangeAt(const coll_Descriptor& set, qint32 first, qint32 last, qint32 u);

// True when the descriptor at position p of set (positions first to last
// hold one module's records) is the range high or low of a loop whose range
// is in Fahrenheit.
bool InFahrenheitRange(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p);

// The units text shown for the record at position p of set (positions first
// to last hold one module's records), given the text its module's parameter
// list gives (in degrees Celsius: "degC", "degC/min"): in a loop whose range
// is in Fahrenheit (a units record of the record's own class and instance
// for which FahrenheitRangeAt holds) a Celsius text reads Fahrenheit
// ("degF", "degF/min"); any other text, or another loop's record, as given.
QString LoopUnitsText(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p, const QString& listed);

// A units text the driver gives in degrees Celsius ("degC", "degC/min") as
// it reads in degrees Fahrenheit ("degF", "degF/min"); any other text as
// given.
QString FahrenheitUnitsText(const QString& listed);

// The parts of a record the driver gives in Celsius (or-ed together).
enum RangeParts : unsigned {
    RangeMaximum = 1,
    RangeMinimum = 2,
    RangeLimits = RangeMaximum | RangeMinimum,
    RangeValue = 4,
};

// The part (0 or part) that a field the driver has just evaluated gives in
// Celsius: the field's part where the driver wrote it (written) from its own
// text, a clause or a resolver; none where a reference read it from another
// record (which is in the loop's units already) or where the field kept what
// it held.
unsigned PartGivenInCelsius(RangeParts part, bool written, const EvaluationOutcome& outcome);

// A range record's value (and raw value) moved from Celsius to Fahrenheit
// or back: a value gets ".0" where the record has decimal places and the
// conversion gave none. A value that is not a number stays as it is.
void ConvertRangeValue(clsDescriptor& d, bool toFahrenheit);

// The finish of every record the driver has just worked out for a loop
// whose units are known (the reload of an open or read-back, the relation
// walk, the wizards' working sets): in a Fahrenheit range the parts given in
// Celsius (celsiusParts) are converted (a value as ConvertRangeValue moves
// it; a limit or value that is not a number stays as it is); the limits are
// kept within the register; a value the driver worked out (valueWorkedOut)
// is kept within it too. Positions first to last of set hold d's module's
// records. Returns whether d is a range record in Fahrenheit.
bool FinishWorkedOutRecord(const coll_Descriptor& set, qint32 first, qint32 last, clsDescriptor& d,
                           unsigned celsiusParts, bool valueWorkedOut);

// The same for a descriptor of slot's range in the live set (limits and
// value kept within the register where it is not there).
bool FinishWorkedOutRecord(qint16 slot, clsDescriptor& d, unsigned celsiusParts, bool valueWorkedOut);

// The units a loop's units record reads: "Degrees Celsius", "Degrees
// Fahrenheit", or any other text.
enum class LoopUnits {
    Other,
    Celsius,
    Fahrenheit
};
LoopUnits LoopUnitsOf(QStringView unitsText);
// Whether d's value reads "Degrees Fahrenheit" / "Degrees Celsius" (the
// units of a loop).
bool IsFahrenheitUnits(const clsDescriptor& d);
bool IsCelsiusUnits(const clsDescriptor& d);
// Whether any record at positions first to last of set does: without one
// none of them is in a Fahrenheit range.
bool AnyFahrenheitUnits(const coll_Descriptor& set, qint32 first, qint32 last);
