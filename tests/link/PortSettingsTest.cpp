// The port map, opening the port, the INI file, the properties OK and
// auto-detection.
#include "link/IniFile.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/PortSettings.h"
#include "link/SerialPort.h"
#include "model/ProgramState.h"
#include "support/LinkTestSetup.h"
#include "support/ReadOnlyFolder.h"
#include "support/FakeClock.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryFile>
#include <atomic>
#include <gtest/gtest.h>

using namespace LinkTestSetup;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PortSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.ok());
        installLanguageTexts();
        SetCommunicationDefaults();
        shortenTimings();
        mapNoPorts();
    }
    void TearDown() override
    {
        ClosePort();
        unmapAllPorts();
        // The stand-ins for the system's listing see the test's locals: none
        // may outlive the test, nor a listing still under way with one.
        auto& l = SerialLink();
        l.listingUnderWay = {}; // waits for its worker
        l.listSystemPorts = {};
        l.portsListed = false;
    }
    TempInstallation install;
};

TEST_F(PortSettings, PortMapEnvironmentThenIniThenDefault)
{
    unmapAllPorts();
    EXPECT_EQ(PortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(PortDevicePath(4), "/dev/ttyS3");
    EXPECT_EQ(PortDevicePath(5), "/dev/ttyUSB0");
    EXPECT_EQ(PortDevicePath(7), "/dev/ttyUSB2");
    EXPECT_EQ(PortDevicePath(8), "/dev/ttyACM0");
    EXPECT_EQ(PortDevicePath(9), "/dev/ttyACM1");
    EXPECT_EQ(PortDevicePath(10), "");
    install.write("data/core/Protected/Kilnyard.ini", "[Connection]\r\nPort=2\r\n[PortMap]\r\nCOM2=/tmp/ini-port\r\n");
    EXPECT_EQ(PortDevicePath(2), "/tmp/ini-port");
    mapPort(2, "/tmp/env-port");
    EXPECT_EQ(PortDevicePath(2), "/tmp/env-port");
    EXPECT_EQ(PortNumberOf("Com3:"), 3);
    EXPECT_EQ(PortNumberOf("COM12"), 12);
    EXPECT_EQ(PortNumberOf("ttyS0"), 0);
}

TEST_F(PortSettings, PortExistsFollowsTheMap)
{
    QTemporaryFile present;
    ASSERT_TRUE(present.open());
    mapPort(2, present.fileName());
    mapPort(10, present.fileName());
    EXPECT_EQ(PortExists(2), 1);
    EXPECT_EQ(PortExists(3), 0);
    EXPECT_EQ(PortExists(0), 0);
    mapPort(5, present.fileName());
    EXPECT_EQ(AvailablePortEntries(), QStringList({"Com2", "Com5"})); // 10 is never offered
    mapPort(2, "/nonexistent/x");
    mapPort(5, "/nonexistent/x");
    EXPECT_EQ(AvailablePortEntries(), QStringList({"No Ports Available"}));
}

// The system's port list is asked once for a probe of COM1 to COM9 and
// again when the program clock says the listing is old.
TEST_F(PortSettings, OneListingOfTheSystemPortsServesForHalfASecond)
{
    unmapAllPorts();
    FakeClock clock(0xFFFFFF00u); // the listing's age is taken across the wrap
    int listings = 0;
    SerialLink().listSystemPorts = [&listings] {
        ++listings;
        return QStringList {"/dev/ttyS1", "/dev/ttyUSB0"};
    };
    QString found;
    for (qint16 n = 1; n <= 9; ++n)
        found += QString::number(PortExists(n));
    EXPECT_EQ(found, "010010000");
    EXPECT_EQ(listings, 1);
    clock.advance(500);
    EXPECT_EQ(PortExists(2), 1);
    EXPECT_EQ(listings, 1);
    clock.advance(1);
    SerialLink().listSystemPorts = [&listings] {
        ++listings;
        return QStringList {"/dev/ttyS0"};
    };
    EXPECT_EQ(PortExists(2), 0);
    EXPECT_EQ(PortExists(1), 1);
    EXPECT_EQ(listings, 2);
}

// The start-up lists the ports in the background; the probe takes that
// listing while it is fresh, and lists again when it is not.
TEST_F(PortSettings, AListingStartedInTheBackgroundServesTheProbe)
{
    unmapAllPorts();
    FakeClock clock(1000);
    std::atomic<int> listings = 0;
    SerialLink().listSystemPorts = [&listings] {
        ++listings;
        return QStringList {"/dev/ttyS2"};
    };
    StartPortListing();
    StartPortListing(); // one listing under way at a time
    clock.advance(500);
    QString found;
    for (qint16 n = 1; n <= 9; ++n)
        found += QString::number(PortExists(n));
    EXPECT_EQ(found, "001000000");
    EXPECT_EQ(listings, 1);

    // A background listing that is old by the time it is asked for is not
    // taken: the ports are listed again.
    StartPortListing();
    clock.advance(501);
    SerialLink().listSystemPorts = [&listings] {
        ++listings;
        return QStringList {"/dev/ttyS0"};
    };
    EXPECT_EQ(PortExists(1), 1);
    EXPECT_EQ(listings, 3);
}

// An adapter plugged in after the start-up's probe: the ports offered for a
// choice are listed again at once, even while the last listing is young.
TEST_F(PortSettings, ThePortsOfferedAreListedAfreshEachTime)
{
    unmapAllPorts();
    FakeClock clock(1000);
    QStringList system {"/dev/ttyS0"};
    std::atomic<int> listings = 0;
    const auto listSystem = [&] {
        ++listings;
        return system;
    };
    SerialLink().listSystemPorts = listSystem;
    StartPortListing(); // as the start-up does
    EXPECT_EQ(PortExists(1), 1);
    EXPECT_EQ(PortExists(5), 0);
    system << "/dev/ttyUSB0";    // plugged in
    EXPECT_EQ(PortExists(5), 0); // the probe's listing is still young
    EXPECT_EQ(AvailablePortEntries(), QStringList({"Com1", "Com5"}));
    EXPECT_EQ(PortExists(5), 1); // and serves the checks that follow

    // A background listing that began before the refresh never replaces it.
    // It runs on a worker thread at any time until it is awaited: it lists
    // from a copy of its own, never from the list the test changes.
    system = {"/dev/ttyS0"};
    SerialLink().listSystemPorts = [&listings, before = system] {
        ++listings;
        return before;
    };
    StartPortListing();
    SerialLink().listSystemPorts = listSystem;
    system << "/dev/ttyACM0";
    EXPECT_EQ(AvailablePortEntries(), QStringList({"Com1", "Com8"}));
    EXPECT_EQ(PortExists(8), 1);
}

TEST_F(PortSettings, OpenPortOutcomes)
{
    ScriptedDevice device;
    ScriptedPrompter prompter;
    mapPort(3, device.portPath());
    // A port that does not exist: false, no message.
    EXPECT_FALSE(OpenPort("Com4:", "57600,N,8,1"));
    EXPECT_FALSE(SerialLink().PortOpen);
    EXPECT_TRUE(prompter.shown.isEmpty());
    // Settings that cannot be used: the message names them; the port is closed.
    EXPECT_FALSE(OpenPort("Com3:", "57600,X,8,1"));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, "Unable to build Comm DCB..Exceptional Case.. 57600,X,8,1 Error: 87");
    EXPECT_FALSE(SerialLink().PortOpen);
    // A port that someone else holds: false after two attempts, no message.
    {
        QSerialPort other;
        other.setPortName(device.portPath());
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        EXPECT_FALSE(OpenPort("Com3:", "57600,N,8,1"));
        EXPECT_FALSE(SerialLink().PortOpen);
        EXPECT_EQ(prompter.shown.size(), 1);
    }
    // Opening again while this program holds the port releases it and opens.
    EXPECT_TRUE(OpenPort("Com3:", "57600,N,8,1"));
    EXPECT_TRUE(OpenPort("Com3:", "9600,N,8,1")); // a pty refuses parity
    EXPECT_TRUE(SerialLink().PortOpen);
    ClosePort();
    EXPECT_FALSE(SerialLink().PortOpen);
    ClosePort();
    EXPECT_FALSE(SerialLink().PortOpen);
}

TEST_F(PortSettings, SettingsStrings)
{
    LineSettings s;
    EXPECT_TRUE(ParseSettings("57600,N,8,1", &s));
    EXPECT_EQ(s.baud, 57600);
    EXPECT_EQ(s.parity, 'N');
    EXPECT_TRUE(ParseSettings("1200,e,7,2", &s));
    EXPECT_EQ(s.parity, 'E');
    for (const char* bad : {"", "57600", "57600,N,8", "fast,N,8,1", "57600,Q,8,1", "57600,N,9,1", "57600,N,8,3"})
        EXPECT_FALSE(ParseSettings(bad, nullptr)) << bad;
    EXPECT_EQ(BuildSettingsString(), "57600,N,8,1");
    State().comm.ParityText = "Even";
    State().comm.BaudRate = 9600;
    EXPECT_EQ(BuildSettingsString(), "9600,E,8,1");
    State().comm.ParityText = "o";
    NormaliseParityText();
    EXPECT_EQ(State().comm.ParityText, "Odd");
}

TEST_F(PortSettings, IniWriterKeepsTheRestOfTheFile)
{
    const QString ini = install.write("data/core/Protected/Kilnyard.ini",
                                      "; kept\r\n[PortMap]\r\nCOM3=/dev/x\r\n[connection]\r\nport=1\r\nOther=a\r\n");
    EXPECT_EQ(KilnyardIniPath(), ini);
    EXPECT_EQ(ReadIniValue(ini, "Connection", "Port"), "1");
    ASSERT_TRUE(WriteIniValue(ini, "Connection", "Port", "7"));
    EXPECT_EQ(readAll(ini), "; kept\r\n[PortMap]\r\nCOM3=/dev/x\r\n[connection]\r\nPort=7\r\nOther=a\r\n");
    ASSERT_TRUE(WriteIniValue(ini, "New", "Key", "v"));
    EXPECT_EQ(ReadIniValue(ini, "new", "KEY"), "v");
    EXPECT_EQ(ReadIniValue(ini, "Missing", "Port", "<no value>"), "<no value>");
    QFile::remove(ini);
    ASSERT_TRUE(WriteIniValue(ini, "Connection", "Port", "3"));
    EXPECT_EQ(readAll(ini), "[Connection]\r\nPort=3\r\n");
    EXPECT_FALSE(WriteIniValue(install.path("no/such/folder/x.ini"), "A", "B", "C"));
}

TEST_F(PortSettings, StartUpReadsThePortFromTheIni)
{
    QTemporaryFile present;
    ASSERT_TRUE(present.open());
    ScriptedPrompter prompter;
    Flags().ShowErrorMessages = 1;
    auto& holder = SerialLink().GNVComm;

    install.write("data/core/Protected/Kilnyard.ini", "[Connection]\r\nPort=5\r\n");
    mapPort(5, present.fileName());
    Get_INI_Values();
    EXPECT_EQ(holder.CommPort, 5);
    EXPECT_TRUE(prompter.shown.isEmpty());

    // The configured port is gone but another exists.
    mapPort(5, "/nonexistent/x");
    mapPort(2, present.fileName());
    Get_INI_Values();
    EXPECT_EQ(holder.CommPort, 2);
    EXPECT_EQ(prompter.boxCount("The configured port does not exist"), 1);

    // No value, or no number.
    install.write("data/core/Protected/Kilnyard.ini", "[Connection]\r\nPort=abc\r\n");
    Get_INI_Values();
    EXPECT_EQ(holder.CommPort, 1);
    EXPECT_TRUE(prompter.boxTexts().last().contains(install.path("data/core/Protected/Kilnyard.ini")))
        << "the file named with its path";
    QFile::remove(install.path("data/core/Protected/Kilnyard.ini"));
    holder.CommPort = 4;
    Get_INI_Values();
    EXPECT_EQ(holder.CommPort, 1);
    EXPECT_EQ(holder.Settings, "57600,N,8,1");
}

TEST_F(PortSettings, PropertiesOkStoresEverything)
{
    auto& holder = SerialLink().GNVComm;
    holder.CommPort = 1;
    int labelsRefreshed = 0;
    SerialLink().hooks.connectionLabelsChanged = [&] { ++labelsRefreshed; };
    QString failure;
    ASSERT_TRUE(StoreCommunicationProperties({"Com3", "57600", "None", "8", "1"}, &failure));
    EXPECT_EQ(State().comm.CommPortNumber, 3);
    EXPECT_EQ(holder.CommPort, 3);
    EXPECT_EQ(holder.Settings, "57600,N,8,1");
    EXPECT_EQ(State().comm.ProtocolName, "ModBus");
    EXPECT_EQ(labelsRefreshed, 1);
    const QString ini = KilnyardIniPath();
    EXPECT_EQ(ReadIniValue(ini, "Connection", "Port"), "3");
    ASSERT_TRUE(StoreCommunicationProperties({"Com6", "57600", "Even", "8", "1"}, &failure));
    EXPECT_EQ(ReadIniValue(ini, "Connection", "Port"), "6");
    EXPECT_EQ(holder.Settings, "57600,E,8,1");

    // No port in the text: nothing stored.
    EXPECT_FALSE(StoreCommunicationProperties({"No Ports Available", "57600", "None", "8", "1"}, &failure));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(holder.CommPort, 6);
    EXPECT_EQ(holder.Settings, "57600,E,8,1");
    EXPECT_EQ(ReadIniValue(ini, "Connection", "Port"), "6");
}

// In a read-only installation the chosen port is used for the session, and
// a box names the INI file and why the port is not kept for the next start.
TEST_F(PortSettings, APortTheIniFileCannotKeepIsUsedForTheSessionAndNamed)
{
    ScriptedPrompter prompter;
    const QString ini = KilnyardIniPath();
    ASSERT_TRUE(WriteIniValue(ini, "Connection", "Port", "2"));
    SerialLink().GNVComm.CommPort = 2;
    const ReadOnlyFolder readOnly(install.root(), install.path("data/core/Protected"));
    ASSERT_TRUE(readOnly.refusesWrites()) << "the folder can be written: nothing would be tested";
    QString failure;
    ASSERT_TRUE(StoreCommunicationProperties({"Com3", "57600", "None", "8", "1"}, &failure));
    EXPECT_EQ(SerialLink().GNVComm.CommPort, 3);
    EXPECT_EQ(State().comm.CommPortNumber, 3);
    EXPECT_EQ(SerialLink().GNVComm.Settings, "57600,N,8,1");
    EXPECT_EQ(prompter.boxTexts(),
              QStringList {"The INI file could not be written (Permission denied).\r\n" + QDir::toNativeSeparators(ini)
                           + "\r\nPort COM3 is used for this session but is not kept for the "
                             "next start."});
    EXPECT_EQ(ReadIniValue(ini, "Connection", "Port"), "2");
}

TEST_F(PortSettings, AutoDetectOpensAClosedPortForItsTestAndClosesIt)
{
    ScriptedDevice device;
    mapPort(3, device.portPath());
    QStringList sendLabel, readLabel;
    SerialLink().hooks.sendCommsSettings = [&](const QString& t) { sendLabel << t; };
    SerialLink().hooks.readCommsSettings = [&](const QString& t) { readLabel << t; };
    SerialLink().GNVComm.CommPort = 3;
    SerialLink().GNVComm.Settings = "9600,E,8,1";
    State().comm.ParityText = "None";
    CommsAutoDetect();
    EXPECT_EQ(sendLabel, QStringList({"Checking LoopBack At: 57600,N,8,1", "Detected Settings At: 57600,N,8,1"}));
    EXPECT_EQ(readLabel, sendLabel);
    EXPECT_EQ(State().comm.BaudRate, 57600);
    EXPECT_EQ(State().comm.ParityText, "N");
    EXPECT_FALSE(SerialLink().PortOpen);
    EXPECT_EQ(device.requestCount(), 1);

    // Silent device: no detection, settings left at the candidate.
    device.setAlways({DeviceFault::Silent});
    sendLabel.clear();
    SerialLink().GNVComm.Settings = "9600,E,8,1";
    State().comm.BaudRate = 9600;
    CommsAutoDetect();
    EXPECT_EQ(sendLabel.last(), "No Device Detected");
    EXPECT_EQ(SerialLink().GNVComm.Settings, "57600,N,8,1");
    EXPECT_EQ(State().comm.BaudRate, 9600);
    EXPECT_FALSE(SerialLink().PortOpen);

    // An open port stays open.
    device.setAlways({});
    ASSERT_TRUE(OpenPort("Com3:", "57600,N,8,1"));
    CommsAutoDetect();
    EXPECT_TRUE(SerialLink().PortOpen);
    EXPECT_EQ(sendLabel.last(), "Detected Settings At: 57600,N,8,1");
}

TEST(AutoDetectCandidates, TheTableOf24)
{
    EXPECT_EQ(AutoDetectCandidate(1), "1200,N,8,1");
    EXPECT_EQ(AutoDetectCandidate(7), "57600,N,8,1");
    EXPECT_EQ(AutoDetectCandidate(9), "1200,E,8,1");
    EXPECT_EQ(AutoDetectCandidate(16), "115200,E,8,1");
    EXPECT_EQ(AutoDetectCandidate(24), "115200,O,8,1");
    EXPECT_EQ(AutoDetectCandidate(25), "");
}

} // namespace
