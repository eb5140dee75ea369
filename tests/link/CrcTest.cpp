/*
 * Checks the Modbus CRC-16 and the hex text conversions against known values. CRCgen sums a whole
 * byte array, while CRC16UpdateByte carries a running value that the caller starts at 0xFFFF.
 * WithCrc appends the sum to a frame, and HexToBytes and BytesToHex translate between frames and
 * their text form.
 */
#include "link/Crc16.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

TEST(Crc16, CheckValueOfTheDigitsOneToNine)
{
    CRC16Setup();
    EXPECT_EQ(quint16(CRCgen(QByteArray("123456789"))), 0x4B37);
    qint32 crc = 0xFFFF;
    for (char c : QByteArray("123456789"))
        CRC16UpdateByte(quint8(c), crc);
    EXPECT_EQ(crc, 0x4B37);
    // On the wire low byte first.
    EXPECT_EQ(WithCrc("123456789").right(2), bytesOf({0x37, 0x4B}));
}

TEST(Crc16, TableHoldsThePublishedEntries)
{
    // The table is read directly below, so it has to be set up first.
    CRC16Setup();
    EXPECT_EQ(CrcTable[0], 0x0000);
    EXPECT_EQ(CrcTable[1], 0xC0C1);
    EXPECT_EQ(CrcTable[2], 0xC181);
    EXPECT_EQ(CrcTable[3], 0x0140);
    EXPECT_EQ(CrcTable[128], 0xA001);
    EXPECT_EQ(CrcTable[255], 0x4040);
}

TEST(Crc16, LoopBackFrameAndWorkedExampleFrames)
{
    EXPECT_EQ(BytesToHex(WithCrc(HexToBytes("600800000000"))), "600800000000E87A");
    EXPECT_EQ(BytesToHex(WithCrc(HexToBytes("600300010001"))), "600300010001DDBB");
    EXPECT_EQ(BytesToHex(WithCrc(HexToBytes("600302002A"))), "600302002A8453");
    EXPECT_EQ(BytesToHex(WithCrc(HexToBytes("600302FFFE"))), "600302FFFEC5FC");
}

TEST(Crc16, FrameWithItsOwnCrcGivesZeroAndDamageIsSeen)
{
    const QByteArray frame = WithCrc(HexToBytes("6003020102"));
    // With the checksum appended low byte first, the sum over the whole frame is 0, so a receiver
    // needs no separate comparison. Swapped checksum bytes break this.
    EXPECT_EQ(CRCgen(frame), 0);
    QByteArray swapped = frame;
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
    EXPECT_NE(CRCgen(swapped), 0);
    // One flipped bit is tried in every byte, the two checksum bytes included.
    for (int i = 0; i < frame.size(); ++i) {
        QByteArray damaged = frame;
        damaged[i] = char(damaged.at(i) ^ 0x01);
        EXPECT_NE(CRCgen(damaged), 0) << "byte " << i;
    }
    // No bytes leave the start value 0xFFFF, which is -1 as a signed 16-bit number.
    EXPECT_EQ(CRCgen(QByteArray()), -1);
    EXPECT_EQ(BytesToHex(WithCrc(QByteArray())), "FFFF");
}

TEST(Crc16, BitwiseAndTableFormsAgree)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    for (int len : {1, 2, 7, 64, 256}) {
        qint32 crc = 0xFFFF;
        for (int i = 0; i < len; ++i)
            CRC16UpdateByte(quint8(all.at(i)), crc);
        EXPECT_EQ(quint16(CRCgen(all.left(len))), quint16(crc)) << len;
    }
}

TEST(Crc16, ShiftRight8)
{
    // The top bit must not be copied down: the result is 0x80, not 0xFF80.
    EXPECT_EQ(ShiftRight8(0x8000), 0x80);
    EXPECT_EQ(ShiftRight8(0xFFFF), 0xFF);
    EXPECT_EQ(ShiftRight8(0x7FFF), 0x7F);
}

TEST(HexText, ConversionsBothWays)
{
    bool ok = false;
    // A last odd digit is dropped without an error, so "0AF" gives the one byte 0A.
    EXPECT_EQ(HexToBytes("0AF", &ok), bytesOf({0x0A}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(HexToBytes(QString("FF").repeated(256)).size(), 256);
    EXPECT_EQ(HexToBytes("0aff"), bytesOf({0x0A, 0xFF}));
    EXPECT_EQ(BytesToHex(bytesOf({0x0A, 0xFF})), "0AFF");
    // Text that is not hex converts to nothing at all.
    for (const char* bad : {"6G", "60 03", "-1", "60\xC3\xA9"}) {
        EXPECT_TRUE(HexToBytes(QString::fromUtf8(bad), &ok).isEmpty()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

} // namespace
