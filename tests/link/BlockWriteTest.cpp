// Register block writes and module header writes against the scripted device.
#include "link/Crc16.h"
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "model/ProgramState.h"
#include "support/DeviceFixture.h"
#include "support/LinkTestSetup.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace LinkTestSetup;

namespace {

// Runs block writes on the device fixture and collects the status texts the link sends, so that a
// test can compare their number with the number of tries.
class BlockWrites : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        SerialLink().hooks.sendStatus = [this](const QString& t) { statuses << t; };
    }
    // The "Sent:" line's byte texts.
    QStringList sentBytes()
    {
        // Only the first matching line is read, and a log without one gives an empty list. The
        // line break directly before the word is part of the search, so lines that carry a time
        // stamp in front of it do not match.
        const QString log = logText();
        const int at = log.indexOf("\r\nSent:         ");
        if (at < 0)
            return {};
        // 16 is the length of the searched text: 2 for the line break, 5 for the word with its
        // colon and 9 spaces.
        QString line = log.mid(at + 16);
        line = line.left(line.indexOf("\r\n") < 0 ? line.size() : line.indexOf("\r\n"));
        return line.split(',');
    }

    QStringList statuses;
};

TEST_F(BlockWrites, SixtyFourRegistersOfFFFF)
{
    // Both 65535 and -1 have FFFF as their low 16 bits, so all 64 words look alike on the wire.
    // The values are counted from 1, not 0.
    for (int k = 1; k <= 64; ++k)
        link().BlockWriteValues[k] = k % 2 ? 65535 : -1;
    SendModBusString(10, 60, 0xE400, 64, "temp");

    ASSERT_EQ(device.requestCount(), 1);
    const QByteArray frame = device.requests().at(0);
    // 7 bytes of header, 64 * 2 = 128 bytes of data and 2 of checksum make 137.
    ASSERT_EQ(frame.size(), 137);
    // The decimal arguments 10 and 60 go out as the bytes 0x10 and 0x60: their digits are taken as
    // hex. Then come the start E400, the quantity 0040 (64) and the byte count 80 (128).
    EXPECT_EQ(BytesToHex(frame.left(7)), "6010E400004080");
    EXPECT_EQ(frame.mid(7, 128), QByteArray(128, char(0xFF)));
    EXPECT_EQ(CRCgen(frame), 0);
    const QStringList sent = sentBytes();
    ASSERT_EQ(sent.size(), 137);
    EXPECT_EQ(sent.at(135) + sent.at(136), BytesToHex(frame.right(2)));
    // The last of 64 registers is 0xE400 + 63 = 0xE43F.
    EXPECT_EQ(device.reg(0x60, 0xE43F), 0xFFFF);

    EXPECT_FALSE(link().CommsFailed);
    // A block write is answered with id, function, start and quantity but no data: 6 bytes and the
    // checksum. ResponseBytes holds them as hex texts from index 1, so k = 8 compares characters
    // 14 and 15.
    const QString reply = BytesToHex(WithCrc(HexToBytes("6010E4000040")));
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(link().ResponseBytes[k], reply.mid((k - 1) * 2, 2));
    // Entries past the 8 bytes of the reply read "00".
    EXPECT_EQ(link().ResponseBytes[9], "00");
    EXPECT_EQ(link().ResponseBytes[256], "00");
    EXPECT_EQ(logCount("\r\nReceived:  60,10,E4,00,00,40,"), 1);
    EXPECT_EQ(logCount(" Sent:"), 0); // no time stamp on block lines
}

TEST_F(BlockWrites, ValuesGoOutAsTheirLow16Bits)
{
    // 65536 is 0x10000 and leaves 0000, -2 leaves FFFE, and 0x12345 loses its leading 1 and leaves
    // 2345.
    link().BlockWriteValues[1] = 65536;
    link().BlockWriteValues[2] = -2;
    link().BlockWriteValues[3] = 0x12345;
    SendModBusString(10, 60, 0x0400, 3, "temp");
    ASSERT_EQ(device.requestCount(), 1);
    EXPECT_EQ(BytesToHex(device.requests().at(0).left(13)), "60100400000306"
                                                            "0000FFFE2345");
    EXPECT_EQ(device.reg(0x60, 0x0400), 0);
    EXPECT_EQ(device.reg(0x60, 0x0401), 0xFFFE);
    EXPECT_EQ(device.reg(0x60, 0x0402), 0x2345);
}

TEST_F(BlockWrites, CountZeroIsANineByteFrame)
{
    SendModBusString(10, 60, 0xE400, 0, "temp");
    // The write is tried more than once, so the test waits for the first frame and does not fix
    // the number of requests.
    ASSERT_TRUE(device.waitForRequests(1));
    // The 7 header bytes, with quantity and byte count 0, and the checksum; there is no data part.
    EXPECT_EQ(device.requests().at(0).size(), 9);
    EXPECT_EQ(sentBytes().size(), 9);
    // The device refuses a quantity of 0 with an exception: no answer.
    EXPECT_TRUE(link().CommsFailed);
}

TEST_F(BlockWrites, CountAbove64TakesTheErrorPathAndFails)
{
    ScriptedPrompter prompter;
    Flags().ShowErrorMessages = 1;
    // Cleared first, so that the last check proves the refused call itself set it.
    link().CommsFailed = false;
    SendModBusString(10, 60, 0xE400, 65, "temp");
    // 65 is one more than the largest accepted block. It is refused before a frame is sent, so
    // there is no sent line either.
    EXPECT_EQ(device.requestCount(), 0);
    EXPECT_TRUE(sentBytes().isEmpty());
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown[0].text, "Error In mod SendModBusStringHanlder");
    EXPECT_EQ(prompter.shown[1].text, "The configuration could not be sent");
    EXPECT_EQ(prompter.shown[1].title, "Send Configuration");
    // Only bits 4 to 7 of the style are compared; the others may differ.
    EXPECT_EQ(prompter.shown[1].style & 0xF0, 16);
    EXPECT_EQ(logCount("\r\nThe configuration could not be sent"), 1);
    EXPECT_TRUE(link().CommsFailed);
}

TEST_F(BlockWrites, FaultsNeverDecodeAReply)
{
    struct Case {
        const char* name;
        DeviceFault fault;
        int tries = 5; // silence gets one more after the port was opened again
    };
    const Case cases[] = {
        {"silence", {DeviceFault::Silent}, 6},      {"exception", {DeviceFault::Exception, 2}},
        {"wrong id", {DeviceFault::WrongId, 0x61}}, {"bad crc", {DeviceFault::BadCrc}},
        {"truncated", {DeviceFault::Truncated}},
    };
    link().BlockWriteValues[1] = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.setAlways(c.fault);
        // Log, statuses, flag and requests are reset for each case, because the counts below must
        // belong to this case alone.
        State().diagnosticsLog.clearSessionText();
        statuses.clear();
        link().CommsFailed = false;
        device.clearRequests();
        SendModBusString(10, 60, 0xE400, 1, "temp");
        // Every try reached the device and was answered before the next case.
        EXPECT_TRUE(device.waitForRequestsAnswered(c.tries));
        EXPECT_TRUE(link().CommsFailed);
        EXPECT_EQ(logCount("\r\nNo response from the device"), c.tries);
        EXPECT_EQ(logCount("Received:"), 0);
        // A rejected reply leaves no trace here; a decoded one would have put the device id "60"
        // in the first entry.
        EXPECT_EQ(link().ResponseBytes[1], "00");
        // Each try reports its own status, so silence gives 6 and the other faults 5.
        EXPECT_EQ(statuses.size(), c.tries);
        EXPECT_EQ(statuses.value(0), "No response from the device");
    }
}

TEST_F(BlockWrites, DamagedReplyIsLoggedAndTriedAgain)
{
    link().BlockWriteValues[1] = 7;
    // The script spoils the first reply only; the second try gets a normal one.
    device.script({{DeviceFault::BadCrc}});
    SendModBusString(10, 60, 0xE400, 1, "temp");
    EXPECT_FALSE(link().CommsFailed);
    EXPECT_EQ(logCount("\r\n\r\nChecksum error in the reply"), 1);
    // The damaged reply counts as a try without an answer, in addition to its checksum line.
    EXPECT_EQ(logCount("\r\nNo response from the device"), 1);
    EXPECT_EQ(logCount("\r\nReceived:  "), 1);
    EXPECT_EQ(device.requestCount(), 2);
}

TEST_F(BlockWrites, SingleRegisterWrite)
{
    // This form takes its value as text and still sends function 10 with a quantity of 1: 7 + 2 +
    // 2 = 11 bytes.
    SendModBusString11(10, 60, 0x1203, 1, "-2");
    ASSERT_EQ(device.requestCount(), 1);
    EXPECT_EQ(BytesToHex(device.requests().at(0).left(9)), "601012030001"
                                                           "02FFFE");
    EXPECT_EQ(sentBytes().size(), 11);
    EXPECT_FALSE(link().CommsFailed);
    EXPECT_EQ(device.reg(0x60, 0x1203), 0xFFFE);

    ScriptedPrompter prompter;
    Flags().ShowErrorMessages = 1;
    SendModBusString11(10, 60, 0x1203, 1, "twelve");
    // Still the one request from above: the text is refused before anything is sent.
    EXPECT_EQ(device.requestCount(), 1);
    EXPECT_EQ(prompter.boxCount("Error In SendModBusString SendModBusString11Hanlder"), 1);
    EXPECT_TRUE(link().CommsFailed);
}

class HeaderWrites : public BlockWrites {};

TEST_F(HeaderWrites, LoopSlotRowsInOrder)
{
    LinkTestSetup::awaitAnswers();
    RecipeHeaderTables t;
    t.HeaderParam9Table[2] = {0x2F09, 1234};
    t.HeaderParam10Table[2] = {0x2F0A, 5};
    t.HeaderParam31Table[20] = {0x201F, 1};
    // Each slot has 20 rows in this table, starting at (slot - 1) * 20: slot 2 owns 20 to 39, and
    // slot 9 starts at 160.
    t.HeaderParam31Table[25] = {0x251F, 2};
    t.HeaderParam31Table[39] = {0x2F1F, 3};
    t.HeaderParam31Table[40] = {0x301F, 9}; // slot 3: not this slot's
    EXPECT_TRUE(SendHeader(2, t).ok());
    QStringList regs;
    // Function byte and register address of each frame. The order is parameter 9, parameter 10,
    // then the parameter 31 rows by rising index; rows left unset send nothing.
    for (const QByteArray& f : device.requests())
        regs << BytesToHex(f.mid(1, 3));
    EXPECT_EQ(regs.join(' '), "062F09 062F0A 06201F 06251F 062F1F");
    EXPECT_EQ(device.reg(0x60, 0x2F09), 1234);
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(HeaderWrites, BusSlotWritesTheAssemblyHeaderWordButNeverParameter9)
{
    RecipeHeaderTables t;
    // Filled only to show that a bus slot leaves it out: the single request below is the assembly
    // header word.
    t.HeaderParam9Table[9] = {0xEF09, 77};
    Assemblies().DAMapReadWords = 10;
    Assemblies().DAMapWriteWords = 5;
    link().CommsFailed = false;
    EXPECT_TRUE(SendHeader(9, t).ok());
    ASSERT_EQ(device.requestCount(), 1);
    // The high byte 0A is the 10 read words; the low byte 0F is 15, the read and write words
    // together (10 + 5).
    EXPECT_EQ(BytesToHex(device.requests().at(0).left(6)), "6006E4FF0A0F");

    // A CommsFailed left by an earlier exchange fails nothing: the header
    // reports its own writes, so the assembly header word still goes out...
    device.clearRequests();
    link().CommsFailed = true;
    EXPECT_TRUE(SendHeader(9, t).ok());
    EXPECT_EQ(device.requestCount(), 1);
    EXPECT_FALSE(link().CommsFailed);
    // ...and a loop slot with nothing to write answers without a request.
    device.clearRequests();
    link().CommsFailed = true;
    EXPECT_TRUE(SendHeader(2, t).ok());
    EXPECT_EQ(device.requestCount(), 0);
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(HeaderWrites, AnyFailedWriteFailsTheHeader)
{
    RecipeHeaderTables t;
    t.HeaderParam10Table[9] = {0xEF0A, 5};
    t.HeaderParam31Table[160] = {0xE01F, 1};
    // The first write gets no answer in its five tries and the one after the
    // port was opened again; the second one answers.
    device.script({{DeviceFault::Silent},
                   {DeviceFault::Silent},
                   {DeviceFault::Silent},
                   {DeviceFault::Silent},
                   {DeviceFault::Silent},
                   {DeviceFault::Silent}});
    // The six silences use up the first write completely. With one fewer, its last try would be
    // answered and nothing would fail.
    EXPECT_EQ(SendHeader(9, t).kind, ModbusReply::Kind::NoAnswer);
    EXPECT_TRUE(link().CommsFailed);
    EXPECT_EQ(statuses.value(0), "No response from the device");
    // The assembly header word is not written after a failure.
    for (const QByteArray& f : device.requests())
        EXPECT_NE(BytesToHex(f.mid(2, 2)), "E4FF");
    // The remaining table rows are still written after a failure; only the assembly header word is
    // held back.
    EXPECT_EQ(device.reg(0x60, 0xE01F), 1);
}

TEST_F(HeaderWrites, TheOutcomeIsThatOfTheFirstFailedWrite)
{
    RecipeHeaderTables t;
    t.HeaderParam10Table[3] = {0x3F0A, 5};
    t.HeaderParam31Table[40] = {0x301F, 1};
    t.HeaderParam31Table[41] = {0x311F, 1};
    // An exception gets five tries without the extra one for silence, so five busy entries use up
    // the first write.
    const DeviceFault busy {DeviceFault::Exception, 6}, silent {DeviceFault::Silent};
    // The first write is refused by the device, the second meets silence,
    // the third answers.
    device.script({busy, busy, busy, busy, busy, silent, silent, silent, silent, silent});
    const ModbusReply r = SendHeader(3, t);
    // The first failure is kept, whatever the later writes give.
    EXPECT_EQ(r.kind, ModbusReply::Kind::Exception);
    EXPECT_EQ(r.exceptionCode, 6);
    EXPECT_TRUE(link().CommsFailed);
    EXPECT_EQ(device.reg(0x60, 0x311F), 1);
}

TEST(DeviceCommandWords, AreDistinctAndReachTheCommandRegister)
{
    using namespace DeviceCommands;
    const quint16 words[] = {StartSendCommand, EndSendCommand, StartReadCommand, EndReadCommand};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(words[i], words[j]);
    // The model is asked directly, without a port or a link.
    DeviceModel model;
    QByteArray request = HexToBytes("60060D14");
    request.append(char(StartSendCommand >> 8)).append(char(StartSendCommand & 0xFF));
    // A single register write is answered by an echo of the request.
    EXPECT_EQ(model.answer(WithCrc(request)), WithCrc(request));
    EXPECT_EQ(model.commandWords(), QVector<quint16> {StartSendCommand});
}

} // namespace
