#pragma once
// The register formula and the bit, word and text conversions around it.
// Register number, from the most significant bit: module (4 bits; the bus
// slot 9 is written 14), class (4), instance (3), parameter (5).
#include <QString>
#include <QStringView>

// dir 1 shifts right (arithmetic: the floor of value / 2^count); any other
// dir shifts left exactly, and a result outside the 32-bit signed range is
// an overflow failure.
qint32 BitShift(qint32 lvalue, qint32 dir, qint16 BitCount);

// module_no * 4096 + Class << 8 + Instance << 5 + param_address, with 9
// written as 14. No field is masked: a wide field carries into the next.
qint32 Calc_Address(qint32 Class, qint32 Instance, qint32 param_address, qint32 module_no);

// Instance << 5 + param_address.
qint32 Calc_Address11(qint32 Class, qint32 Instance, qint32 param_address);

// Value of the first four hexadecimal digits (upper case only); anything
// else among them, or fewer than four, is a conversion failure.
qint32 HexWordToInt(const QString& text);

// "module-class-instance-parameter" of a register number given in hex.
QString WordToFieldString(const QString& text);

// The binary digits of a hexadecimal text, four per digit; a text of exactly
// two characters gets eight leading zeros.
QString ConvertToBinary(const QString& text);

// True when the character after the first "#" of a data-assembly key is "T"
// (a word parameter).
bool BitORWord(const QString& key);

// The key a bit-populated word keeps in its word tables while its bit 00 is
// free and other bits are taken: NNN "_0_FreshBit_ChangedBit_" NNN "00".
// It reads as a bit-populated word ("ChangedBit", NNN first) whose bit 00 is
// free ("FreshBit") and belongs to no module (slot 0).
QString FreeBitZeroKey(int wordNumber);
// The text such a word keeps beside that key, whoever frees its bit 00 (a
// delete of the module, the open, a read from the device).
QString FreeBitZeroText();

// The register of the module-identity parameter (class 15, instance 0,
// parameter 9).
constexpr int IdentityClass = 15;
constexpr int IdentityInstance = 0;
constexpr int IdentityParameter = 9;

// A text of 1 to 18 digits and nothing else: true, with its value. The fast
// path of the readers of record numbers.
inline bool ReadPlainDigits(QStringView text, qint64& value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 v = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    value = v;
    return true;
}
// The same for a text as stored in a file (UTF-8), read where it lies.
inline bool ReadPlainDigits(const char* text, qint64& value)
{
    qint64 v = 0;
    int n = 0;
    for (; n < 18 && text[n] >= '0' && text[n] <= '9'; ++n)
        v = v * 10 + (text[n] - '0');
    // A 19th digit is no end of the text.
    if (n == 0 || text[n] != 0)
        return false;
    value = v;
    return true;
}
// A record number written as plain digits without a leading zero ("0" itself
// is one), so that equal values mean equal texts: true, with its value.
inline bool ReadPlainRecordNumber(QStringView text, qint64& value)
{
    return ReadPlainDigits(text, value) && (text.size() == 1 || text[0] != QLatin1Char('0'));
}
inline bool ReadPlainRecordNumber(const char* text, qint64& value)
{
    return ReadPlainDigits(text, value) && (text[0] != '0' || text[1] == 0);
}
