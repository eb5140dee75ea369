#pragma once
// CRC-16/MODBUS (reflected polynomial 0xA001, start 0xFFFF, no final XOR,
// sent low byte first) and the conversions between hex text and bytes.
#include <QByteArray>
#include <QString>
#include <array>

// Entry i: i after eight steps of shift right, XOR 0xA001 when a 1 left.
extern std::array<quint16, 256> CrcTable;

// Fills CrcTable (constant; filling it again changes nothing).
void CRC16Setup();

// One byte into the running CRC (0..0xFFFF), bitwise; returns the new CRC.
qint32 CRC16UpdateByte(quint8 byte, qint32& crc, qint32 polynomial = 0xA001);

// Table form over a byte text; 0 when the bytes are a frame followed by its
// own intact CRC (low byte, high byte). The 16-bit pattern as a signed value.
qint16 CRCgen(const QByteArray& bytes);

// The 16-bit pattern shifted right by 8 with zeros shifted in.
qint32 ShiftRight8(qint32 value);

// Hex text to bytes: digit pairs, high digit first; a final odd digit is
// dropped. Lower-case digits are taken as upper case. A text holding any
// other character converts to nothing: ok is set false and the result is
// empty.
QByteArray HexToBytes(const QString& hex, bool* ok = nullptr);

// Upper-case digit pairs of the first n bytes (all bytes when n < 0).
QString BytesToHex(const QByteArray& bytes, int n = -1);

// True when the hex text is a frame ending in its own intact CRC.
bool HexFrameCrcOk(const QString& hex);

// The frame as written: the bytes followed by their CRC, low byte first.
QByteArray WithCrc(const QByteArray& bytes);
