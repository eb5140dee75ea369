// The read and send dialogs opened from the main window's toolbar after a
// transfer that failed: Cancel and Esc close them and leave the
// configuration as it was, also while a stopped read still tells the
// device that it is over; a completed read is left to Finish.
#include "documents/forms/frmProjectWizard.h"
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/MemoryLine.h"
#include "model/ProgramState.h"
#include "support/FakeClock.h"
#include "support/ModalSteps.h"
#include "transfer/TransferState.h"
#include "transfer/support/MainWindowTransferTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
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

    // The identity codes the device gives for slots 1 to 9 (0: nothing
    // fitted).
    using IdentityCodes = std::array<quint16, 9>;
    IdentityCodes identities() const
    {
        IdentityCodes codes {};
        for (int s = 1; s <= 9; ++s)
            codes[s - 1] = device.reg(0x60, identityRegister(s));
        return codes;
    }
    void setIdentities(const IdentityCodes& codes)
    {
        for (int s = 1; s <= 9; ++s)
            device.setReg(0x60, identityRegister(s), codes[s - 1]);
    }
    // The device with nothing fitted and nothing mapped (its data-assembly
    // header 0), or as it was.
    struct EmptiedDevice {
        CancelAfterAFailure& test;
        const IdentityCodes fitted = test.identities();
        const quint16 assemblyHeader = test.device.reg(0x60, 0xE4FF);
        void empty(bool on)
        {
            test.setIdentities(on ? IdentityCodes {} : fitted);
            test.device.setReg(0x60, 0xE4FF, on ? 0 : assemblyHeader);
        }
    };
    static quint16 identityRegister(int slot) { return quint16((slot == 9 ? 14 : slot) * 4096 + 0x0F09); }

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

// A read that stops after the device has started its read phase, for any
// reason, ends that phase and leaves Cancel on: Cancel closes the dialog
// with the configuration as it was. A module whose driver files do not load
// (here one the open kept for that reason) is named with its file in the
// status line and the session log, in no box. The scripted device's image
// answers on a line in memory, on the fake clock.
TEST_F(CancelAfterAFailure, CancelClosesTheReadDialogAfterEveryFailedRead)
{
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    const QString driver = inst.install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml");
    const QByteArray intactDriver = [&] {
        QFile f(driver);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(intactDriver.isEmpty());
    const auto writeDriver = [&](const QByteArray& bytes) {
        QFile f(driver);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    const quint16 busCode = device.reg(0x60, 0xEF09);
    EmptiedDevice emptied {*this};
    const auto fitNothing = [&](bool nothing) { emptied.empty(nothing); };
    TransferDialog* dialog = nullptr;
    const struct {
        const char* what;
        std::function<void()> arrange, restore;
        // Given each frame before the device: true to leave it unanswered.
        std::function<bool(const QByteArray&)> unanswered;
        QString detail; // the end of the status line
    } cases[] = {
        {"a module whose driver files do not load",
         [&] {
             ASSERT_TRUE(writeDriver(intactDriver.left(intactDriver.size() / 2)));
             ASSERT_TRUE(inst.open(file));
             ASSERT_TRUE(SlotModuleKept(1));
         },
         [&] {
             ASSERT_TRUE(writeDriver(intactDriver));
             ASSERT_TRUE(inst.open(file));
         },
         nullptr,
         "The driver files of module TCMSGL100000 (slot 1) could not be read: " + QDir::toNativeSeparators(driver)
             + " does not load."},
        {"a module type with no installed driver", [&] { device.setReg(0x60, 0x3F09, 77); },
         [&] { device.setReg(0x60, 0x3F09, 0); }, nullptr,
         "Slot 3 holds a module of type 77, for which no loop-module driver is installed."},
        {"a loop module in the bus slot", [&] { device.setReg(0x60, 0xEF09, SingleLoopCode); },
         [&] { device.setReg(0x60, 0xEF09, busCode); }, nullptr,
         "The bus module is of type 17, which is the loop module TCMSGL100000; a loop module goes in slots 1 to 8."},
        {"a value not answered", nullptr, nullptr,
         [](const QByteArray& frame) {
             return ScriptedDevice::functionOf(frame) == 3 && ScriptedDevice::addressOf(frame) == 0x1101;
         },
         LangText("DIAG4") + " (reading "},
        {"a device with no bus module", [&] { fitNothing(true); }, [&] { fitNothing(false); }, nullptr,
         "The device reports no bus module in slot 9: without one there is no configuration to read."},
        {"cancelled while it runs", nullptr, nullptr,
         [&](const QByteArray& frame) {
             // Cancel at the identity of slot 2: the dialog stays to show
             // where the read stopped.
             if (dialog && ScriptedDevice::functionOf(frame) == 3 && ScriptedDevice::addressOf(frame) == 0x2F09)
                 dialog->cmdCancel->click();
             return false;
         },
         "The read was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.arrange)
            c.arrange();
        if (HasFatalFailure())
            return;
        const bool kept = SlotModuleKept(1);
        const QString zone = Slots().SlotModuleName[1];
        Flags().ConfigurationModified = false;
        inst.prompter.clear();
        State().diagnosticsLog.clearSessionText();
        auto line = std::make_shared<MemoryLine>();
        line->answer = [&](const QByteArray& frame) -> QByteArray {
            if (c.unanswered && c.unanswered(frame))
                return {};
            return device.answerAtOnce(frame);
        };
        SerialLink().standInLine = line;
        const int commandsBefore = device.commandWords().size();

        QString status;
        bool cancelOn = false, closed = false;
        int result = -1;
        onEveryModal([&] { window->Toolbar1_ButtonClick(11); },
                     [&](QWidget* modal) {
                         auto* dlg = qobject_cast<TransferDialog*>(modal);
                         if (!dlg)
                             return;
                         FakeClock clock;
                         dialog = dlg;
                         dlg->cmdNext->click();
                         dialog = nullptr;
                         status = dlg->lblStatus->text();
                         cancelOn = dlg->cmdCancel->isEnabled();
                         dlg->cmdCancel->click();
                         QApplication::processEvents();
                         closed = !dlg->isVisible();
                         result = dlg->result();
                         if (dlg->isVisible())
                             dlg->done(QDialog::Accepted);
                     });
        SerialLink().standInLine.reset();

        EXPECT_TRUE(status.startsWith(LangText("DIAG55"))) << status.toStdString();
        EXPECT_TRUE(status.contains(c.detail)) << status.toStdString();
        EXPECT_TRUE(LinkTestSetup::logText().contains(status)) << LinkTestSetup::logText().toStdString();
        EXPECT_TRUE(inst.prompter.boxTexts().isEmpty()) << inst.prompter.boxTexts().join('\n').toStdString();
        EXPECT_EQ(device.commandWords().mid(commandsBefore),
                  QVector<quint16>({DeviceCommands::StartReadCommand, DeviceCommands::EndReadCommand}));
        EXPECT_TRUE(cancelOn);
        EXPECT_TRUE(closed);
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(Transfer().ReadCompleted);
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_EQ(Slots().SlotModuleName[1], zone);
        EXPECT_EQ(SlotModuleKept(1), kept);
        if (c.restore)
            c.restore();
        if (HasFatalFailure())
            return;
    }
}

// The start dialog's read from a device that reports no bus module: the
// read dialog says why, Finish closes it, and the start dialog stays open
// for another choice, the new configuration as it was. The device answers
// on a line in memory, on the fake clock.
TEST_F(CancelAfterAFailure, AReadOfNoBusModuleLeavesTheStartDialogOpen)
{
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    EmptiedDevice emptied {*this};
    emptied.empty(true);
    auto line = std::make_shared<MemoryLine>();
    line->answer = [&](const QByteArray& frame) { return device.answerAtOnce(frame); };
    SerialLink().standInLine = line;
    State().diagnosticsLog.clearSessionText();

    QString status;
    bool finished = false, startStayed = false;
    onEveryModal([&] { window->showStartDialog(); },
                 [&](QWidget* modal) {
                     auto* start = qobject_cast<frmProjectWizard*>(modal);
                     if (!start)
                         return;
                     start->optConnectedDevice->setChecked(true);
                     onEveryModal([&] { start->cmdGo_Click(); },
                                  [&](QWidget* inner) {
                                      auto* dlg = qobject_cast<TransferDialog*>(inner);
                                      if (!dlg)
                                          return;
                                      FakeClock clock;
                                      dlg->cmdNext->click();
                                      status = dlg->lblStatus->text();
                                      dlg->cmdNext->click(); // Finish
                                      finished = !dlg->isVisible();
                                      if (dlg->isVisible())
                                          dlg->done(QDialog::Rejected);
                                  });
                     startStayed = start->isVisible();
                     start->done(QDialog::Rejected);
                 });
    SerialLink().standInLine.reset();
    emptied.empty(false);

    EXPECT_EQ(status,
              LangText("DIAG55")
                  + " The device reports no bus module in slot 9: without one there is no configuration to read.");
    EXPECT_TRUE(LinkTestSetup::logText().contains(status)) << LinkTestSetup::logText().toStdString();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(startStayed);
    EXPECT_FALSE(Transfer().ReadCompleted);
    EXPECT_FALSE(Flags().ConfigurationModified);
    for (int s = 1; s <= 9; ++s)
        EXPECT_EQ(Slots().SlotModuleType[s], "NULL") << "slot " << s;
    EXPECT_TRUE(inst.prompter.boxTexts().isEmpty()) << inst.prompter.boxTexts().join('\n').toStdString();
}

// File > New answered Yes leaves the file that was open: the title names
// none from then on, over the start dialog, after a read from it that
// failed, and once the start dialog is closed, as at a start with a new
// configuration.
TEST_F(CancelAfterAFailure, NewTakesTheFileOutOfTheTitleThroughAFailedRead)
{
    ASSERT_TRUE(window->windowTitle().endsWith(" - full-system.qrv")) << window->windowTitle().toStdString();
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    EmptiedDevice emptied {*this};
    emptied.empty(true);
    auto line = std::make_shared<MemoryLine>();
    line->answer = [&](const QByteArray& frame) { return device.answerAtOnce(frame); };
    SerialLink().standInLine = line;
    const QString newTitle = LangText("MAIN45") + " " + LangText("ML2");

    inst.prompter.answer(Prompt::Yes); // start a new configuration
    QStringList titles;
    bool readFailed = false;
    onEveryModal([&] { window->mnuNew_Click(); },
                 [&](QWidget* modal) {
                     auto* start = qobject_cast<frmProjectWizard*>(modal);
                     if (!start)
                         return;
                     titles << window->windowTitle();
                     start->optConnectedDevice->setChecked(true);
                     onEveryModal([&] { start->cmdGo_Click(); },
                                  [&](QWidget* inner) {
                                      auto* dlg = qobject_cast<TransferDialog*>(inner);
                                      if (!dlg)
                                          return;
                                      FakeClock clock;
                                      dlg->cmdNext->click();
                                      readFailed = !Transfer().ReadCompleted;
                                      titles << window->windowTitle();
                                      dlg->done(QDialog::Rejected);
                                  });
                     titles << window->windowTitle();
                     start->done(QDialog::Rejected);
                 });
    SerialLink().standInLine.reset();
    emptied.empty(false);

    EXPECT_TRUE(readFailed);
    EXPECT_EQ(titles, QStringList({newTitle, newTitle, newTitle})) << "over the start dialog, the read, after it";
    EXPECT_EQ(window->windowTitle(), newTitle);
    EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
}

// A cancel while the device, silent from its ninth request, leaves that
// request unanswered: the request is not tried again and nothing more goes
// to the device, but the read's end command, once. Status bar panel 2 says
// offline (Work Online is off) from the cancel on. The send's dialog goes at
// once; the read's Cancel and Esc keep it, Cancel off, saying at once that
// the read is being cancelled and at the end that it was; its close box
// closes it. Requests are counted on a line in memory, on the fake clock.
TEST_F(CancelAfterAFailure, ACancelAgainstASilentDeviceTriesNothingAgain)
{
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    using How = CancelWay;
    const struct {
        const char* what;
        int button; // 12 send, 11 read
        How how;
    } cases[] = {
        {"send, Esc", 12, How::Esc}, {"send, Cancel", 12, How::CancelButton}, {"send, close box", 12, How::CloseBox},
        {"read, Esc", 11, How::Esc}, {"read, Cancel", 11, How::CancelButton}, {"read, close box", 11, How::CloseBox},
    };
    constexpr int SilentFrom = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool read = c.button == 11;
        QVector<QByteArray> frames;
        auto line = std::make_shared<MemoryLine>();
        line->answer = [&](const QByteArray& frame) -> QByteArray {
            frames << frame;
            return frames.size() >= SilentFrom ? QByteArray() : device.answerAtOnce(frame);
        };
        SerialLink().standInLine = line;

        struct {
            bool acted = false;
            bool dialogShown = false, cancelOn = false;
            QString status, panel;
        } atOnce;
        QString ended;
        bool dialogShownAtTheEnd = false;
        onEveryModal([&] { window->Toolbar1_ButtonClick(c.button); },
                     [&](QWidget* modal) {
                         auto* dlg = qobject_cast<TransferDialog*>(modal);
                         if (!dlg)
                             return;
                         FakeClock clock;
                         clock.onWait = [&](quint32) {
                             if (atOnce.acted || frames.size() != SilentFrom)
                                 return;
                             atOnce.acted = true;
                             switch (c.how) {
                             case How::Esc: QTest::keyClick(dlg, Qt::Key_Escape); break;
                             case How::CancelButton: dlg->cmdCancel->click(); break;
                             case How::CloseBox: dlg->close(); break;
                             }
                             atOnce.dialogShown = dlg->isVisible();
                             atOnce.cancelOn = dlg->cmdCancel->isEnabled();
                             atOnce.status = dlg->lblStatus->text();
                             atOnce.panel = window->statusText(2);
                         };
                         dlg->cmdNext->click();
                         clock.onWait = nullptr;
                         QApplication::processEvents();
                         ended = dlg->lblStatus->text();
                         dialogShownAtTheEnd = dlg->isVisible();
                         if (dlg->isVisible())
                             dlg->cmdNext->click(); // Finish
                         if (dlg->isVisible())
                             dlg->done(QDialog::Rejected);
                     });
        SerialLink().standInLine.reset();

        ASSERT_TRUE(atOnce.acted) << "the device's ninth request never came";
        // The ninth request went out once; after it only the read's end.
        const QVector<QByteArray> after = frames.mid(SilentFrom);
        if (read) {
            ASSERT_EQ(after.size(), 1) << "requests after the cancel";
            EXPECT_EQ(ScriptedDevice::functionOf(after.first()), 6);
            EXPECT_EQ(ScriptedDevice::addressOf(after.first()), DeviceCommands::CommandRegister);
        } else {
            EXPECT_EQ(after.size(), 0) << "requests after the cancel";
        }
        EXPECT_EQ(atOnce.panel, LangText("SBAR17"));
        EXPECT_EQ(window->statusText(2), LangText("SBAR17"));
        const bool stays = read && c.how != How::CloseBox;
        EXPECT_EQ(atOnce.dialogShown, stays);
        EXPECT_EQ(dialogShownAtTheEnd, stays);
        if (stays) {
            EXPECT_FALSE(atOnce.cancelOn);
            EXPECT_EQ(atOnce.status, WaitingAfterCancelText());
            EXPECT_EQ(ended, LangText("DIAG55") + " The read was cancelled.");
        }
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(Transfer().ReadCompleted);
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

} // namespace
