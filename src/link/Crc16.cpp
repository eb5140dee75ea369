/*
 * Computes the CRC-16 used by Modbus, with start value 0xFFFF and reflected polynomial 0xA001, and
 * converts frames between bytes and hex text. One path goes through a table filled on first use,
 * the other bit by bit, and both give the same value. A frame gets its CRC appended low byte
 * first, so running the CRC over the complete frame leaves 0, which is what the frame check tests.
 */
#include "link/Crc16.h"

std::array<quint16, 256> CrcTable {};

void CRC16Setup()
{
    for (int i = 0; i < 256; ++i) {
        quint16 v = static_cast<quint16>(i);
        for (int k = 0; k < 8; ++k)
            v = (v & 1) ? static_cast<quint16>((v >> 1) ^ 0xA001) : static_cast<quint16>(v >> 1);
        CrcTable[static_cast<size_t>(i)] = v;
    }
}

// Takes the running CRC in crc and writes the new one back, so the caller sets the start value
// once and then passes the bytes in order.
qint32 CRC16UpdateByte(quint8 byte, qint32& crc, qint32 polynomial)
{
    quint32 c = static_cast<quint32>(crc) & 0xFFFF;
    c ^= byte;
    for (int k = 0; k < 8; ++k)
        c = (c & 1) ? ((c >> 1) ^ static_cast<quint32>(polynomial)) : (c >> 1);
    crc = static_cast<qint32>(c & 0xFFFF);
    return crc;
}

qint32 ShiftRight8(qint32 value)
{
    // Bit 15 is masked off and put back as bit 7, so 0xFFFF gives 0x7F with 0x80 added, 0xFF.
    qint32 r = (value & 0x7FFF) / 256;
    if (value & 0x8000)
        r |= 0x80;
    return r;
}

qint16 CRCgen(const QByteArray& bytes)
{
    // Entry 1 shows whether the table is filled, as it becomes 0xC0C1; entry 0 is 0 even in a
    // filled table.
    if (CrcTable[1] == 0)
        CRC16Setup();
    qint32 crc = 0xFFFF;
    for (const char ch : bytes) {
        const int index = (crc & 0xFF) ^ static_cast<quint8>(ch);
        crc = ShiftRight8(crc) ^ CrcTable[static_cast<size_t>(index)];
    }
    // A CRC above 0x7FFF comes back negative: empty input gives -1.
    return static_cast<qint16>(static_cast<quint16>(crc));
}

QByteArray HexToBytes(const QString& hex, bool* ok)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    int pending = 0;
    for (int j = 0; j < hex.size(); ++j) {
        const QChar c = hex.at(j).toUpper();
        int v;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            v = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            v = c.unicode() - 'A' + 10;
        else {
            // One bad character discards the bytes read so far. Empty text also gives no bytes but
            // sets ok to true, so only ok tells the two apart.
            if (ok)
                *ok = false;
            return {};
        }
        if (j % 2 == 0)
            pending = v * 16;
        else
            out.append(static_cast<char>(pending + v));
    }
    if (ok)
        *ok = true;
    return out;
}

QString BytesToHex(const QByteArray& bytes, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    // A negative or too large n means the whole array.
    if (n < 0 || n > bytes.size())
        n = static_cast<int>(bytes.size());
    QString s;
    s.reserve(n * 2);
    for (int i = 0; i < n; ++i) {
        const auto b = static_cast<quint8>(bytes.at(i));
        s.append(QLatin1Char(digits[b >> 4]));
        s.append(QLatin1Char(digits[b & 0x0F]));
    }
    return s;
}

bool HexFrameCrcOk(const QString& hex)
{
    bool ok = false;
    const QByteArray b = HexToBytes(hex, &ok);
    // The text length is tested because HexToBytes drops an odd last digit. Three bytes are the
    // least, one of data and two of CRC; FFFF alone would also leave 0.
    return ok && hex.size() % 2 == 0 && b.size() >= 3 && CRCgen(b) == 0;
}

QByteArray WithCrc(const QByteArray& bytes)
{
    qint32 crc = 0xFFFF;
    for (const char ch : bytes)
        CRC16UpdateByte(static_cast<quint8>(ch), crc, 0xA001);
    QByteArray frame = bytes;
    // The low byte goes first: a single byte 00 has the CRC 0x40BF and becomes 00 BF 40.
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>((crc >> 8) & 0xFF));
    return frame;
}
