#pragma once
// Temperatures written as text, from degrees Celsius to degrees Fahrenheit
// and back. A text written with the locale's decimal separator gives a result
// with one decimal, a whole number a whole number; halves round away from
// zero. A text that is not a number in the locale's notation is a failure.
#include <QString>

QString ConvertUnitC2F(const QString& celval);
QString ConvertUnitF2C(const QString& celval);

// The units texts of a loop's units record.
inline const char* const DegreesCelsius = "Degrees Celsius";
inline const char* const DegreesFahrenheit = "Degrees Fahrenheit";
