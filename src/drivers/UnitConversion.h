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
// RangeInLoopUnits right after, with the parts the driver gave from the
// sensor (not a limit that reads another record's limit), so that the limits of a loop are one function
// of its input type, resolution and units whichever path set them.
#include "model/Descriptor.h"

#include <QString>

QString ConvertUnitC2F(const QString& celval);
QString ConvertUnitF2C(const QString& celval);

// The units texts of a loop's units record.
inline const char* const DegreesCelsius = "Degrees Celsius";
inline const char* const DegreesFahrenheit = "Degrees Fahrenheit";

// True when a loop's range follows its units record: its input type's code
// is below 32, a sensor read in degrees (above, the input is read in its
// own engineering units, which no units switch converts).
bool ReadInDegrees(const clsDescriptor& inputType);

// True when the units record at position u of set (positions first to last
// hold one module's records) reads "Degrees Fahrenheit" and governs a range
// read in degrees: the input type just before it, the range high and low
// just after it (the low may still be missing past last, as a read builds
// the records), all of one loop, the range records numbers.
bool FahrenheitRangeAt(const coll_Descriptor& set, qint32 first, qint32 last, qint32 u);

// True when the descriptor at position p of set (positions first to last
// hold one module's records) is the range high or low of a loop whose range
// is in Fahrenheit.
bool InFahrenheitRange(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p);

// What the driver has just given a descriptor in Celsius (or-ed together).
enum RangeParts : unsigned {
    RangeMaximum = 1,
    RangeMinimum = 2,
    RangeLimits = RangeMaximum | RangeMinimum,
    RangeValue = 4,
};

// The limits of a range record whose driver texts are these that the
// driver works out from the sensor: a limit that names another record's
// ("#7.Maximum_Value-1") reads a limit already in the loop's units.
unsigned RangeFromSensor(const QString& maximumText, const QString& minimumText);

// In a Fahrenheit range, the parts the driver has just worked out for the
// descriptor at position p are converted (a value gets ".0" where the
// record has decimal places and the conversion gave none; the raw value
// follows the value). A limit or value that is not a number stays as it is.
// Returns whether the range is in Fahrenheit.
bool RangeInLoopUnits(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p, unsigned parts);

// A range record's value (and raw value) moved from Celsius to Fahrenheit
// or back: a value gets ".0" where the record has decimal places and the
// conversion gave none. A value that is not a number stays as it is.
void ConvertRangeValue(clsDescriptor& d, bool toFahrenheit);

// The same for a descriptor of slot's range in the live set (nothing where
// it is not there).
bool RangeInLoopUnits(qint16 slot, const clsDescriptor& d, unsigned parts);
