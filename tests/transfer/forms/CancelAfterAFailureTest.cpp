// The read and send dialogs opened from the main window's toolbar after a
// transfer that failed: Cancel and Esc close them and leave the
// configuration as it was, also while a stopped read still tells the
// device that it is over; a completed read is left to Finish.
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/MemoryLine.h"
#include "support/FakeClock.h"
#include "support/ModalSteps.h"
#include "transfer/TransferState.h"
#include "transfer/support/MainWindowTransferTest.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CancelAfterAFailure : public MainWindowTransferTest {
protected:
    void SetUp() override
    {
        MainWindowTransferTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(Flags().ConfigurationModified);
        ClosePort(); // the dialogs open it
        SerialLink().GNVComm.CommPort = 3;
    }

    // What became of the dialog a toolbar button opened: Next on its first
    // screen (straight to the transfer), then `leave` once the transfer has
    // returned. A dialog still open after that is ended without a choice.
    struct Seen {
        bool opened = false;
        QString status;      // the status line after the transfer
        bool closed = false; // by `leave`
        int result = -1;
    };
    Seen walk(int button, const std::function<void(TransferDialog&)>& leave)
    {
        Seen seen;
        onEveryModal([&] { window->Toolbar1_ButtonClick(button); },
                     [&](QWidget* modal) {
                         auto* dlg = qobject_cast<TransferDialog*>(modal);
                         if (!dlg)
                             return;
                         seen.opened = true;
                         dlg->cmdNext->click();
                         seen.status = dlg->lblStatus->text();
                         leave(*dlg);
                         QApplication::processEvents();
                         seen.closed = !dlg->isVisible();
                         seen.result = dlg->result();
                         if (!seen.closed)
                             dlg->done(QDialog::Rejected);
                     });
        return seen;
    }
};

TEST_F(CancelAfterAFailure, CancelAndEscCloseTheReadAndTheSendDialog)
{
    const QString zone = Slots().SlotModuleName[1];
    const QString rangeHigh = SlotRecord(1, 6)->default_value;
    const struct {
        const char* what;
        int button;
        bool esc;
        bool portOpens;
    } cases[] = {
        {"read, Cancel, no answer", 11, false, true}, {"read, Esc, no answer", 11, true, true},
        {"read, Cancel, no port", 11, false, false},  {"read, Esc, no port", 11, true, false},
        {"send, Cancel, no answer", 12, false, true}, {"send, Esc, no answer", 12, true, true},
        {"send, Cancel, no port", 12, false, false},  {"send, Esc, no port", 12, true, false},
    };
    device.setAlways({DeviceFault::Silent});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkTestSetup::mapPort(3, c.portOpens ? device.portPath() : inst.install.path("no-such-port"));
        inst.prompter.clear();
        const Seen seen = walk(c.button, [&](TransferDialog& dlg) {
            if (c.esc)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.cmdCancel->click();
        });
        ASSERT_TRUE(seen.opened);
        if (c.portOpens) {
            EXPECT_TRUE(seen.status.startsWith(LangText("DIAG4"))) << seen.status.toStdString();
            EXPECT_TRUE(inst.prompter.boxTexts().isEmpty());
        } else {
            EXPECT_EQ(inst.prompter.boxTexts(), QStringList {LangText("START9")});
        }
        EXPECT_TRUE(seen.closed);
        EXPECT_EQ(seen.result, QDialog::Rejected);
        EXPECT_FALSE(SerialLink().PortOpen);
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_EQ(Slots().SlotModuleName[1], zone);
        EXPECT_EQ(SlotRecord(1, 6)->default_value, rangeHigh);
        EXPECT_TRUE(window->isEnabled());
    }
}

// After a completed read Cancel is off and Esc leaves the dialog to Finish,
// which logs the end of the read.
TEST_F(CancelAfterAFailure, ACompletedReadIsLeftToFinish)
{
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    ClosePort();
    bool stayed = false, cancelOff = false;
    const Seen seen = walk(11, [&](TransferDialog& dlg) {
        ASSERT_TRUE(Transfer().ReadCompleted) << dlg.lblStatus->text().toStdString();
        cancelOff = !dlg.cmdCancel->isEnabled();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        stayed = dlg.isVisible();
        State().diagnosticsLog.clearSessionText();
        dlg.cmdNext->click();
    });
    EXPECT_TRUE(cancelOff);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(seen.result, QDialog::Accepted);
    EXPECT_TRUE(LinkTestSetup::logText().contains(LangText("DIAG2")));
    EXPECT_TRUE(Flags().ConfigurationModified);
}

// The device answers the loop-back test and the start of the read, then
// nothing more: the read stops at the identity of slot 1, shows why, and
// tries the end command again while it is unanswered. Cancel or Esc in that
// wait closes the dialog at once; the read returns behind it and the main
// window comes back with the configuration as it was. A read that completes
// has turned Cancel off by then, and Esc leaves it to Finish. The scripted
// device's image answers on a line in memory, on the fake clock, so the
// test acts within the wait.
TEST_F(CancelAfterAFailure, CancelWhileAStoppedReadEndsIsTakenAtOnce)
{
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    const QString zone = Slots().SlotModuleName[1];
    const QString rangeHigh = SlotRecord(1, 6)->default_value;
    const struct {
        const char* what;
        bool deviceGoesQuiet; // after the start of the read; else only the end command goes unanswered
        bool esc;
    } cases[] = {
        {"stopped, Cancel", true, false},
        {"stopped, Esc", true, true},
        {"completed, Esc", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool quiet = false, ending = false;
        auto line = std::make_shared<MemoryLine>();
        line->answer = [&](const QByteArray& frame) -> QByteArray {
            const bool command = ScriptedDevice::functionOf(frame) == 6
                                 && ScriptedDevice::addressOf(frame) == DeviceCommands::CommandRegister;
            const quint16 word = frame.size() > 5 ? quint16((quint8(frame.at(4)) << 8) | quint8(frame.at(5))) : 0;
            if (command && word == DeviceCommands::EndReadCommand)
                ending = true;
            if (quiet || ending)
                return {};
            const QByteArray reply = device.answerAtOnce(frame);
            quiet = c.deviceGoesQuiet && command && word == DeviceCommands::StartReadCommand;
            return reply;
        };
        SerialLink().standInLine = line;

        struct {
            bool acted = false;
            QString status;
            bool cancelOn = false, goneAtOnce = false, windowOff = false;
        } inWait;
        int result = -1;
        bool closed = false;
        onEveryModal([&] { window->Toolbar1_ButtonClick(11); },
                     [&](QWidget* modal) {
                         auto* dlg = qobject_cast<TransferDialog*>(modal);
                         if (!dlg)
                             return;
                         FakeClock clock;
                         clock.onWait = [&](quint32) {
                             if (!ending || inWait.acted)
                                 return;
                             inWait.acted = true;
                             inWait.status = dlg->lblStatus->text();
                             inWait.cancelOn = dlg->cmdCancel->isEnabled();
                             if (c.esc)
                                 QTest::keyClick(dlg, Qt::Key_Escape);
                             else
                                 dlg->cmdCancel->click();
                             inWait.goneAtOnce = !dlg->isVisible();
                             inWait.windowOff = !window->isEnabled();
                         };
                         dlg->cmdNext->click();
                         clock.onWait = nullptr;
                         QApplication::processEvents();
                         closed = !dlg->isVisible();
                         if (!closed && dlg->cmdNext->text() == LangText("COMM13"))
                             dlg->cmdNext->click(); // Finish
                         closed = closed || !dlg->isVisible();
                         result = dlg->result();
                         if (dlg->isVisible())
                             dlg->done(QDialog::Rejected);
                     });
        SerialLink().standInLine.reset();

        ASSERT_TRUE(inWait.acted) << "the end command was never sent";
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(closed);
        EXPECT_FALSE(SerialLink().PortOpen);
        if (c.deviceGoesQuiet) {
            EXPECT_TRUE(inWait.status.startsWith(LangText("DIAG55"))) << inWait.status.toStdString();
            EXPECT_TRUE(inWait.cancelOn);
            EXPECT_TRUE(inWait.goneAtOnce);
            EXPECT_TRUE(inWait.windowOff) << "nothing starts until the read has returned";
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_FALSE(Flags().ConfigurationModified);
            EXPECT_EQ(Slots().SlotModuleName[1], zone);
            EXPECT_EQ(SlotRecord(1, 6)->default_value, rangeHigh);
        } else {
            EXPECT_FALSE(inWait.cancelOn);
            EXPECT_FALSE(inWait.goneAtOnce);
            EXPECT_TRUE(Transfer().ReadCompleted);
            EXPECT_EQ(result, QDialog::Accepted);
        }
    }
}

} // namespace
