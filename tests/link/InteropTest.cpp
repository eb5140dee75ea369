// The client against an independent Modbus RTU server (Qt's) on a pair of
// bridged pseudo-terminals.
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "model/ProgramState.h"
#include "support/LinkTestSetup.h"
#include "support/Pty.h"

#include <QModbusDataUnitMap>
#include <QModbusRtuSerialServer>
#include <QSerialPort>
#include <gtest/gtest.h>
#include <memory>

using namespace LinkTestSetup;

namespace {

// Joins the client on one end of the bridge to the Qt server on the other. The server lives in the
// test's own thread, so it can answer only while the client's wait lets Qt process events.
class Interop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths used below need a working bridge, so a failure stops the set-up here.
        ASSERT_TRUE(bridge.ok());
        installLanguageTexts();
        SetCommunicationDefaults();
        server = std::make_unique<QModbusRtuSerialServer>();
        // These have to be set before connectDevice(), which opens the port with them.
        server->setConnectionParameter(QModbusDevice::SerialPortNameParameter, bridge.pathB());
        server->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud57600);
        server->setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
        server->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
        server->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
        // The tests pass the id as 60, whose digits are taken as hex, so it matches 0x60 here.
        server->setServerAddress(0x60);
        QModbusDataUnitMap map;
        // 0x100 entries from 0 make 0xFF the last valid address, which is why 0x200 lies outside.
        map.insert(QModbusDataUnit::HoldingRegisters, {QModbusDataUnit::HoldingRegisters, 0, 0x100});
        map.insert(QModbusDataUnit::Coils, {QModbusDataUnit::Coils, 0, 0x100});
        ASSERT_TRUE(server->setMap(map));
        ASSERT_TRUE(server->connectDevice()) << server->errorString().toStdString();
        ASSERT_TRUE(LinkTestSetup::connect(bridge.pathA()));
    }
    void TearDown() override
    {
        ClosePort();
        // TearDown also runs after a failed assertion in SetUp, when the server may not exist yet.
        if (server)
            server->disconnectDevice();
        unmapAllPorts();
    }
    quint16 holding(int address)
    {
        // Stays 0 when the server has no such register.
        quint16 v = 0;
        server->data(QModbusDataUnit::HoldingRegisters, quint16(address), &v);
        return v;
    }

    PtyBridge bridge;
    std::unique_ptr<QModbusRtuSerialServer> server;
};

TEST_F(Interop, LoopBack)
{
    EXPECT_TRUE(LoopBackTest());
    EXPECT_TRUE(LoopBackOnce());
    // Both forms of the loop-back log the same response line, hence two.
    EXPECT_EQ(logCount(" Loopback Response   600800000000E87A"), 2);
}

TEST_F(Interop, ReadAndWriteSingleRegistersAndCoils)
{
    auto& l = SerialLink();
    server->setData(QModbusDataUnit::HoldingRegisters, 1, 42);
    SendModbusGeneral(60, 3, 1, 1, 1, "x");
    EXPECT_FALSE(l.CommsFailed);
    EXPECT_EQ(l.LastReadValue, 42);
    // The reply in full: id, function, 2 data bytes, 002A for 42, and the checksum.
    EXPECT_EQ(logCount("60,03,02,00,2A,84,53"), 1);

    SendModbusGeneral(60, 6, 5, 1, -2, "x");
    EXPECT_FALSE(l.CommsFailed);
    // The value is read back as signed 16 bits, while the server holds the same bits as 0xFFFE.
    EXPECT_EQ(l.LastReadValue, -2);
    EXPECT_EQ(holding(5), 0xFFFE);

    SendModbusGeneral(60, 5, 7, 1, 0xFF00, "x");
    EXPECT_FALSE(l.CommsFailed);
    // A coil switched on is FF00 on the wire but is reported as 255, not as the -256 a signed
    // register value would give.
    EXPECT_EQ(l.LastReadValue, 255);
    quint16 coil = 0;
    server->data(QModbusDataUnit::Coils, 7, &coil);
    EXPECT_NE(coil, 0); // the server keeps the coil as the value written

    SendModbusGeneral(60, 1, 7, 1, 1, "x");
    EXPECT_FALSE(l.CommsFailed);
    EXPECT_EQ(l.LastReadValue, 1);

    // Another slave id gets no answer from this server.
    l.LastReadValue = 5;
    SendModbusGeneral(61, 3, 1, 1, 1, "x");
    EXPECT_TRUE(l.CommsFailed);
    // The 5 set before the request is still there: an unanswered read does not overwrite the last
    // value.
    EXPECT_EQ(l.LastReadValue, 5);
}

TEST_F(Interop, RegisterBlockWrites)
{
    auto& l = SerialLink();
    // Every register gets its own value, so a shifted block would show: 0x40 holds 1001 and 0x40 +
    // 63 = 0x7F holds 1064.
    for (int k = 1; k <= 64; ++k)
        l.BlockWriteValues[k] = 1000 + k;
    SendModBusString(10, 60, 0x40, 64, "temp");
    EXPECT_FALSE(l.CommsFailed);
    EXPECT_EQ(holding(0x40), 1001);
    EXPECT_EQ(holding(0x7F), 1064);
    EXPECT_EQ(logCount("\r\nReceived:  60,10,00,40,00,40,"), 1);

    SendModBusString11(10, 60, 0x20, 1, "-2");
    EXPECT_FALSE(l.CommsFailed);
    EXPECT_EQ(holding(0x20), 0xFFFE);

    // A register outside the server's map: an exception, never an answer.
    const ModbusReply outside = SendModBusString11(10, 60, 0x200, 1, "1");
    EXPECT_TRUE(l.CommsFailed);
    EXPECT_EQ(outside.kind, ModbusReply::Kind::Exception);
    EXPECT_EQ(outside.exceptionCode, 2); // illegal data address
}

TEST_F(Interop, TypedRepliesOfSingleRequests)
{
    // 0xFFFC to 0xFFFF, which are -4 to -1 as signed numbers.
    for (int r = 0; r < 4; ++r)
        server->setData(QModbusDataUnit::HoldingRegisters, quint16(0x10 + r), quint16(0xFFFC + r));
    const ModbusReply read = ModbusRequest(60, 3, 0x10, 4);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.registers, (QVector<quint16> {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF}));
    // The single value is the first register read as signed, while the list keeps all four
    // unsigned.
    EXPECT_EQ(read.value, -4);

    const ModbusReply outside = ModbusRequest(60, 3, 0x200, 1);
    EXPECT_EQ(outside.kind, ModbusReply::Kind::Exception);
    EXPECT_EQ(outside.exceptionCode, 2);

    EXPECT_TRUE(LoopBack(LoopBackForm::Once).ok());
}

} // namespace
