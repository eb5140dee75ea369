#pragma once
// What a parameter goes out with in a send, from its raw value (the text
// that goes to the device: a list entry's code, otherwise the value as the
// user sees it).
//
// Word parameters, by control type:
//  - "IP": one half of an address, "a.b", goes out as a × 256 + b; both
//    fields whole numbers 0 to 255 (a field beyond a byte would spill into
//    the other).
//  - "HEX": the hexadecimal number the text holds (up to four digits).
//  - "COMBO" (a list record): the device code, a whole number, as it is;
//    the record's decimal places never scale it.
//  - any other: the number read in the locale's notation, scaled by ten to
//    the power of its decimal places when these are above 0, otherwise by
//    ten to the power of the number of characters after the decimal
//    separator in the text (so "12.34" with no decimal places goes out as
//    1234), and taken to the nearest whole number, a half to the even
//    neighbour. The arithmetic is done on the decimal digits, so 1.15 scaled
//    by 10 is 11.5 and goes out as 12.
// A number the register does not carry as the read-back decodes it
// (RegisterSpanOf: a number record -32768 to 32767 once scaled, an unsigned
// word and any other word 0 to 65535) cannot be sent: its low 16 bits would
// read back as another value.
//
// Bit parameters: a raw value of 1 goes out as the coil state 0xFF00, 0 as
// 0x0000; any other value cannot be sent.
#include "drivers/ScaledNumber.h"
#include "model/Descriptor.h"

#include <QString>
#include <QStringView>

struct SendValue {
    bool ok = false;
    qint64 value = 0;
    // Why the parameter cannot be sent (for the report).
    QString problem;
};

// Whether a send writes the parameter at all: not when its configuration
// wizard access is "RO" or "NA", nor when its storage location contains
// "VOLATILE" (each in any letter case).
bool IsSentParameter(const clsDescriptor& d);
// A bit data type (IsBitDataType, any case): a single coil.
bool IsBitParameter(const clsDescriptor& d);

// The value of a word parameter, read with the given decimal separator.
SendValue WordValue(const clsDescriptor& d, const QString& separator);
// The coil state of a bit parameter.
SendValue CoilValue(const clsDescriptor& d, const QString& separator);
