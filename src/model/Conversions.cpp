/*
 * Packs module, class, instance and parameter into register numbers, takes them apart again, and
 * turns hex text into numbers and binary digits. BitShift does the field shifts in both
 * directions, and checked32 turns a result outside 32 bits into an overflow failure instead of a
 * wrapped number. The numeric functions throw on bad input, while ConvertToBinary and BitORWord
 * report it and return an empty text or false.
 */
#include "model/Conversions.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <cmath>

namespace {
qint32 checked32(qint64 v)
{
    if (v < INT32_MIN || v > INT32_MAX)
        throw Failure::overflow();
    return static_cast<qint32>(v);
}
} // namespace

qint32 BitShift(qint32 lvalue, qint32 dir, qint16 BitCount)
{
    if (BitCount < 0)
        throw Failure::invalidArgument();
    if (BitCount == 0)
        return lvalue;
    if (dir == 1) {
        // C++ leaves a shift by 32 or more undefined, so the limit is written out: the floor is -1
        // for a negative value, else 0.
        if (BitCount >= 32)
            return lvalue < 0 ? -1 : 0;
        return lvalue >> BitCount; // arithmetic: the floor of the quotient
    }
    // Zero stays zero for any count, so it is answered before the overflow test.
    if (lvalue == 0)
        return 0;
    if (BitCount >= 32)
        throw Failure::overflow();
    // With a count of at most 31 the product stays within 2^62, so 64 bits hold it until the
    // check. 1 shifted by 31 overflows, -1 shifted by 31 just fits.
    return checked32(qint64(lvalue) * (qint64(1) << BitCount));
}

qint32 Calc_Address(qint32 Class, qint32 Instance, qint32 param_address, qint32 module_no)
{
    // Slot 9, class 15, instance 0, parameter 9: 14 * 4096 + 3840 + 0 + 9 = 61193, hex EF09.
    const qint32 m = module_no == 9 ? 14 : module_no;
    const qint64 sum =
        qint64(checked32(qint64(m) * 4096)) + BitShift(Class, 0, 8) + BitShift(Instance, 0, 5) + param_address;
    return checked32(sum);
}

qint32 Calc_Address11(qint32, qint32 Instance, qint32 param_address)
{
    return checked32(qint64(BitShift(Instance, 0, 5)) + param_address);
}

qint32 HexWordToInt(const QString& text)
{
    if (text.size() < 4)
        throw Failure::typeMismatch();
    qint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        const QChar c = text.at(i);
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            throw Failure::typeMismatch();
        value = value * 16 + digit;
    }
    return value;
}

QString WordToFieldString(const QString& text)
{
    // "EF09" gives "14-15-0-9": the module is shown as written in the register, so 14 is not
    // turned back into 9.
    const qint32 w = HexWordToInt(text);
    const qint32 module = BitShift(w & 0xF000, 1, 12);
    const qint32 cls = BitShift(w & 0x0F00, 1, 8);
    const qint32 instance = BitShift(w & 0x00E0, 1, 5);
    const qint32 parameter = w & 0x001F;
    return QStringLiteral("%1-%2-%3-%4").arg(module).arg(cls).arg(instance).arg(parameter);
}

QString ConvertToBinary(const QString& text)
{
    try {
        if (text.size() >= 32767)
            throw Failure::overflow();
        static const char* const patterns[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                                 "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
        const QString upper = text.toUpper();
        QString out;
        for (const QChar c : upper) {
            // Stays -1 for a character that is no hex digit; such a character adds nothing to the
            // result.
            int v = -1;
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                v = c.unicode() - '0';
            else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
                v = c.unicode() - 'A' + 10;
            if (v >= 0)
                out += QLatin1String(patterns[v]);
        }
        // Pads one byte to a 16-digit word: "A5" gives 0000000010100101. The length of the input
        // counts, dropped characters included.
        if (text.size() == 2)
            out.prepend(QStringLiteral("00000000"));
        return out;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrConvertToBinaryHandler"));
        return QString();
    }
}

bool BitORWord(const QString& key)
{
    const int hash = key.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrBitORWordHandler"));
        return false;
    }
    // A "#" at the very end gives false without reading past the text.
    return hash + 1 < key.size() && key.at(hash + 1) == QLatin1Char('T');
}

QString FreeBitZeroKey(int wordNumber)
{
    // Words count from 1, NNN from 000: word 1 gives "000_0_FreshBit_ChangedBit_00000".
    const QString nnn = QStringLiteral("%1").arg(wordNumber - 1, 3, 10, QLatin1Char('0'));
    return nnn + QStringLiteral("_0_FreshBit_ChangedBit_") + nnn + QStringLiteral("00");
}

QString FreeBitZeroText() { return QStringLiteral("BitParameter 00"); }
