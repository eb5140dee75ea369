// The communication-properties dialog, driven offscreen.
#include "link/IniFile.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/forms/PropertiesDialog.h"
#include "model/ProgramState.h"
#include "link/support/LinkTestSetup.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace LinkTestSetup;

namespace {

// Starts each test with ports 2 and 5 on an existing temporary file and 5 as the current port. The
// class under test is frmProperties; this fixture only has a similar name.
class PropertiesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.ok());
        ASSERT_TRUE(present.open());
        SetCommunicationDefaults();
        auto& t = State().LanguageTexts;
        const char* keys[] = {"PRO1", "PRO2", "PRO3", "PRO4", "PRO5", "PRO6", "PRO7", "COMM1", "COMM2"};
        // Each text is its own key in brackets, PRO1 giving "[PRO1]", so a label shows which key
        // it was filled from.
        for (const char* k : keys)
            t.insert(k, QStringLiteral("[%1]").arg(k));
        // Comes before the two mappings below: it points ports 1 to 9 at paths that do not exist
        // and would overwrite them.
        mapNoPorts();
        mapPort(2, present.fileName());
        mapPort(5, present.fileName());
        State().comm.CommPortNumber = 5;
        SerialLink().GNVComm.CommPort = 5;
        SerialLink().timing.propertiesOkPauseMs = 0;
    }
    // The mappings are environment variables and would outlive the test; this clears numbers up to
    // 12, so port 10 of the listing test goes too.
    void TearDown() override { unmapAllPorts(); }
    QString iniPort() { return ReadIniValue(KilnyardIniPath(), "Connection", "Port", "<none>"); }

    TempInstallation install;
    QTemporaryFile present;
};

// A USB adapter plugged in after start-up appears when the dialog opens.
TEST_F(PropertiesDialog, APortPluggedInLaterIsListedWhenTheDialogOpens)
{
    // Without the fixture's mappings the ports have to come from listSystemPorts.
    unmapAllPorts();
    QStringList system {"/dev/ttyS1"};
    // Captured by reference, so that the device appended below shows up in the next listing.
    SerialLink().listSystemPorts = [&] { return system; };
    EXPECT_EQ(PortExists(2), 1); // the start-up's probe
    // Added after the probe: a port list kept from then would lack it, and Com5 would be missing
    // from the dialog.
    system << "/dev/ttyUSB0";
    frmProperties d;
    QStringList ports;
    for (int i = 0; i < d.cboPort->count(); ++i)
        ports << d.cboPort->itemText(i);
    EXPECT_EQ(ports, QStringList({"Com2", "Com5"}));
    // The lambda refers to a local of this test and must not stay in the shared link state.
    SerialLink().listSystemPorts = {};
}

TEST_F(PropertiesDialog, ListsThePortsOfThePortMapAndOpensOnTheCurrentOne)
{
    // Its file exists just as those of 2 and 5 do, so only the number can keep it out of the list.
    mapPort(10, present.fileName()); // never offered
    frmProperties d;
    QStringList ports;
    for (int i = 0; i < d.cboPort->count(); ++i)
        ports << d.cboPort->itemText(i);
    EXPECT_EQ(ports, QStringList({"Com2", "Com5"}));
    EXPECT_EQ(d.cboPort->currentText(), "Com5");
    EXPECT_TRUE(d.cmdOk->isEnabled());
    EXPECT_EQ(d.cboSpeed->currentText(), "57600");
    EXPECT_EQ(d.cboParity->currentText(), "None");
    EXPECT_EQ(d.cboDataBits->currentText(), "8");
    EXPECT_EQ(d.cboStopBits->currentText(), "1");
    EXPECT_FALSE(d.cboParity->isEnabled());
    EXPECT_EQ(d.windowTitle(), "Change the Configuration Port Settings");
    EXPECT_EQ(d.lblAutoDetect->text(), "[PRO1]");
    EXPECT_EQ(d.fraPort->title(), "[PRO2]");
    EXPECT_EQ(d.Label5->text(), "[PRO7]");
    EXPECT_EQ(d.cmdCancel->text(), "[COMM2]");
    EXPECT_TRUE(d.cmdOk->isDefault());
}

// The current port is still 5, but its file is gone. The one entry is the message itself, so the
// list is disabled and OK with it.
TEST_F(PropertiesDialog, NoPortAvailable)
{
    mapNoPorts();
    frmProperties d;
    EXPECT_EQ(d.cboPort->count(), 1);
    EXPECT_EQ(d.cboPort->currentText(), "No Ports Available");
    EXPECT_FALSE(d.cboPort->isEnabled());
    EXPECT_FALSE(d.cmdOk->isEnabled());
}

TEST_F(PropertiesDialog, OkWritesTheSettingsTheHolderAndTheIni)
{
    int refreshed = 0;
    SerialLink().hooks.connectionLabelsChanged = [&] { ++refreshed; };
    // ShowCommunicationProperties returns only when the dialog has closed, so the click is queued
    // beforehand and runs in the dialog's event loop.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<frmProperties*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->cboPort->setCurrentText("Com2");
        QTest::mouseClick(d->cmdOk, Qt::LeftButton);
    });
    ShowCommunicationProperties(nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(iniPort(), "2");
    EXPECT_EQ(State().comm.CommPortNumber, 2);
    EXPECT_EQ(SerialLink().GNVComm.CommPort, 2);
    EXPECT_EQ(SerialLink().GNVComm.Settings, "57600,N,8,1");
    // The spelling tells that OK wrote it: the cancel test finds "Modbus" left in place.
    EXPECT_EQ(State().comm.ProtocolName, "ModBus");
    EXPECT_EQ(refreshed, 1);

    // A second OK with the other port: the INI file holds it.
    frmProperties again;
    // The new dialog opens on the port the first OK stored.
    EXPECT_EQ(again.cboPort->currentText(), "Com2");
    again.cboPort->setCurrentText("Com5");
    again.cmdOk->click();
    EXPECT_EQ(iniPort(), "5");
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST_F(PropertiesDialog, CancelAndEscChangeNothing)
{
    State().comm.ParityText = "N"; // as auto-detection leaves it
    // Differs from the 57600,N,8,1 that OK writes, so a cancel that stored anything would show.
    SerialLink().GNVComm.Settings = "9600,E,8,1";
    // With the file gone beforehand, a cancel that writes anything is caught by the file's return.
    QFile::remove(KilnyardIniPath()); // the installation's own INI file
    const char* ways[] = {"Cancel", "Esc", "Return on Cancel"};
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(ways[way]);
        QTimer::singleShot(0, [way] {
            auto* d = qobject_cast<frmProperties*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Gives each way out a changed choice to throw away.
            d->cboPort->setCurrentText("Com2");
            if (way == 1) {
                QTest::keyClick(d, Qt::Key_Escape);
            } else if (way == 2) {
                // OK is the default button; the keys are on Cancel.
                d->cmdCancel->setFocus();
                QTest::keyClick(d->cmdCancel, Qt::Key_Return);
            } else {
                QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
            }
        });
        ShowCommunicationProperties(nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(iniPort(), "<none>");
        EXPECT_FALSE(QFile::exists(KilnyardIniPath()));
        EXPECT_EQ(State().comm.CommPortNumber, 5);
        EXPECT_EQ(SerialLink().GNVComm.CommPort, 5);
        EXPECT_EQ(SerialLink().GNVComm.Settings, "9600,E,8,1");
        EXPECT_EQ(State().comm.ProtocolName, "Modbus");
    }
    // Opening turned the parity letter back into its word.
    EXPECT_EQ(State().comm.ParityText, "None");
}

TEST_F(PropertiesDialog, OpensRightOfTheScreenCentre)
{
    frmProperties d;
    d.show();
    QApplication::processEvents();
    const QRect screen = d.screen()->geometry();
    // The dialog's centre less the screen's: on a screen 800 wide starting at 0, a dialog 400 wide
    // at x 227 gives 227 + 200 - 400 = 27. The tolerance of 2 takes up the halves lost in the
    // divisions.
    const int centreOffset = d.x() + d.width() / 2 - (screen.x() + screen.width() / 2);
    EXPECT_NEAR(centreOffset, 27, 2);
    d.close();
}

// The dialog keeps a fixed size; the title bar can show its whole caption
// only if the dialog is wider than the caption set in bold.
TEST_F(PropertiesDialog, IsWideEnoughForItsWholeCaption)
{
    frmProperties d;
    d.show();
    QApplication::processEvents();
    QFont bold = d.font();
    bold.setBold(true);
    // The margin beside the caption grows with the font: a caption of 300 pixels at a height of 20
    // needs a dialog wider than 360.
    EXPECT_GT(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()) + 3 * QFontMetrics(bold).height());
    d.close();
}

} // namespace
