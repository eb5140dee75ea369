#pragma once
// What a parameter read back from the device shows: the reply decoded by the
// parameter's control type into the value the user sees and the raw value
// that the next send writes (a list entry's code, otherwise the value).
//
//  - "TEXT": the register as a signed 16-bit number (an unsigned word's as
//    an unsigned one, 0 to 65535: IsUnsignedWord of drivers/ScaledNumber.h)
//    divided by ten to the power of the decimal places, written as the
//    shortest decimal text with the locale's separator. A bit parameter:
//    its coil, 0 or 1.
//  - "COMBO": the raw value is the code (the register as an unsigned number,
//    a bit parameter's coil), the value its description in the module's
//    value list, empty when the list lacks the code; neither is scaled nor
//    given a decimal part, whatever the decimal places.
//  - "HEX": the hexadecimal digits as received, upper case.
//  - "IP": one half of an address, the two bytes in decimal joined by "."
//    whatever the locale.
//  - "VER": VersionText (drivers/ControlType.h), as the monitor shows it:
//    each hexadecimal digit one component, joined by "." whatever the
//    locale (a version is no number); a leading 0 digit is left out (0x0103
//    is 1.0.3).
//  - "CHECK", and any other control: the register as an unsigned number.
// Any other control with decimal places above 0 (AddDecimalWhereMissing): a
// value without the separator gets the separator and "0" appended ("20"
// becomes "20.0"); the raw value keeps the form without them.
//
// A volatile parameter of a module that is no longer the one identified is
// not read: its two reply bytes stand in as "0" and "0" (no word), which
// decode as 0 ("00" for "HEX", "0" for "VER").
#include <QString>
#include <functional>
#include <optional>

struct ReadValueText {
    QString value; // default_value
    QString raw;   // raw_Value
};

// A number read back, or a driver's default the read gives a record it does
// not read, with decimal places above 0 and no separator gets the separator
// and "0" ("20" becomes "20.0"); a list entry, an address half ("IP") and a
// version ("VER") stay as they are.
void AddDecimalWhereMissing(QString& value, const QString& control, int decimalPoints, const QString& separator);

// `word`: the register read, or a bit parameter's coil (0 or 1); none for
// the stand-in bytes above. `listText`: the value-list description of a
// code of this parameter. `unsignedWord`: the number record is an unsigned
// word.
ReadValueText DecodeReadValue(const QString& control, bool bit, std::optional<quint16> word, int decimalPoints,
                              const QString& separator, const std::function<QString(const QString& code)>& listText,
                              bool unsignedWord = false);
