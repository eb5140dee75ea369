// The send and read dialogs in a test host: the screens and their buttons,
// a send through screen 3 offline and working online, a port that will not
// open, Cancel, Esc and the close box during a send, the read dialog's
// honest "not available", help, and the commands that open them.
#include "platform/forms/MainHooks.h"
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "platform/Help.h"
#include "support/TestViewHost.h"
#include "transfer/TransferState.h"
#include "transfer/forms/TransferDialogs.h"
#include "transfer/support/TransferFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace DeviceCommands;

QString lang(const char* key) { return LangText(QString::fromLatin1(key)); }

class Dialog : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        ClosePort(); // the dialog opens it
        SerialLink().GNVComm.CommPort = 3;
        State().comm.CommPortNumber = 3;
        State().comm.ParityText = "None";
        timer = new QTimer(&host);
        timer->setObjectName("tmrMonParameters");
        timer->setInterval(60000);
        timer->start();
        host.action("mnuWorkOnline")->setCheckable(true);
        host.setStatusText(2, lang("SBAR17"));
        Transfer().SendCancelled = false;
    }
    void TearDown() override
    {
        Transfer().SendCancelled = false;
        TransferTest::TearDown();
    }
    void workOnline()
    {
        host.action("mnuWorkOnline")->setChecked(true);
        ASSERT_TRUE(OpenPort("Com3:", "57600,N,8,1"));
    }
    static bool shown(QWidget* w) { return !w->isHidden(); }

    TestViewHost host;
    QTimer* timer = nullptr;
};

TEST_F(Dialog, SendScreensThenASendOffline)
{
    smallConfiguration();
    TransferDialog dlg(TransferKind::Send, host);
    dlg.show();
    EXPECT_FALSE(timer->isActive()) << "the monitor timer is off while the dialog is open";
    EXPECT_EQ(dlg.windowTitle(), lang("FRM8"));
    EXPECT_EQ(dlg.lblHeader->text(), lang("FRM7"));
    EXPECT_EQ(dlg.lblCommPortValue->text(), "3");
    EXPECT_EQ(dlg.lblBaudRateValue->text(), "57600");
    EXPECT_EQ(dlg.lblParityValue->text(), "None");
    EXPECT_EQ(dlg.lblAddressValue->text(), "96");

    // Screen 1.
    EXPECT_EQ(dlg.CurrentScreen(), 1);
    EXPECT_TRUE(shown(dlg.cheUsePrevious) && shown(dlg.Shape2));
    EXPECT_FALSE(shown(dlg.cmdAutoDetect) || shown(dlg.lblCommsSettings) || shown(dlg.lblStatus)
                 || shown(dlg.pbarStep));
    EXPECT_FALSE(dlg.cmdPrevious->isEnabled());
    EXPECT_EQ(dlg.cmdNext->text(), lang("COMM10"));

    // Unchecked: Next shows screen 2; Previous goes back with the box as left.
    dlg.cheUsePrevious->setChecked(false);
    dlg.cmdNext->click();
    EXPECT_EQ(dlg.CurrentScreen(), 2);
    EXPECT_TRUE(shown(dlg.lblProtocol1) && shown(dlg.cmdSettings) && shown(dlg.cmdAutoDetect) && shown(dlg.Shape1));
    EXPECT_FALSE(shown(dlg.cheUsePrevious) || shown(dlg.Shape2));
    EXPECT_EQ(dlg.lblProtocol1->text(), lang("RR13"));
    EXPECT_EQ(dlg.cmdSettings->text(), lang("SR3"));
    EXPECT_TRUE(dlg.cmdPrevious->isEnabled());
    dlg.cmdPrevious->click();
    EXPECT_EQ(dlg.CurrentScreen(), 1);
    EXPECT_FALSE(dlg.cheUsePrevious->isChecked());
    dlg.cmdNext->click();

    // From screen 2 Next always runs the transfer.
    dlg.cmdNext->click();
    EXPECT_EQ(dlg.CurrentScreen(), 3);
    EXPECT_EQ(dlg.lblStatus->text(), lang("DIAG43"));
    EXPECT_TRUE(shown(dlg.lblStatus) && shown(dlg.pbarStep) && shown(dlg.lblStatus2) && shown(dlg.pbarOverall));
    EXPECT_FALSE(shown(dlg.cmdAutoDetect) || shown(dlg.Shape1));
    EXPECT_EQ(dlg.pbarOverall->value(), 40);
    EXPECT_EQ(dlg.pbarOverall->maximum(), 40);
    EXPECT_EQ(dlg.pbarStep->value(), dlg.pbarStep->maximum());
    EXPECT_FALSE(dlg.cmdCancel->isEnabled()) << "a complete send disables Cancel";
    EXPECT_EQ(dlg.cmdNext->text(), lang("COMM13"));
    EXPECT_TRUE(dlg.cmdNext->isEnabled() && dlg.cmdPrevious->isEnabled());
    EXPECT_EQ(device.commandWords(), QVector<quint16>({StartSendCommand, EndSendCommand}));
    EXPECT_FALSE(SerialLink().PortOpen) << "closed again when not working online";
    EXPECT_EQ(host.statusText(2), lang("SBAR17"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Finish closes; the timer stays off while offline.
    dlg.cmdNext->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(Dialog, WorkingOnlineTheOpenPortIsUsedAndKept)
{
    smallConfiguration();
    workOnline();
    TransferDialog dlg(TransferKind::Send, host);
    dlg.show();
    EXPECT_FALSE(timer->isActive());
    dlg.cmdNext->click(); // the box is checked: straight to the transfer
    EXPECT_EQ(dlg.lblStatus->text(), lang("DIAG43"));
    EXPECT_TRUE(SerialLink().PortOpen);
    EXPECT_EQ(host.statusText(2), lang("SBAR3"));
    dlg.cmdNext->click();
    EXPECT_TRUE(timer->isActive()) << "closing sets the timer back to the Work Online state";
}

TEST_F(Dialog, APortThatWillNotOpenStaysOnScreen3AndNextTriesAgain)
{
    smallConfiguration();
    LinkTestSetup::mapPort(3, "/nonexistent/com3");
    TransferDialog dlg(TransferKind::Send, host);
    dlg.show();
    dlg.cmdNext->click();
    EXPECT_EQ(dlg.CurrentScreen(), 3);
    ASSERT_EQ(inst.prompter.boxCount(lang("START9")), 1);
    EXPECT_EQ(inst.prompter.shown.last().style & 0x30, 0x30) << "an exclamation box";
    EXPECT_EQ(dlg.cmdNext->text(), lang("COMM10"));
    EXPECT_TRUE(dlg.cmdNext->isEnabled());
    EXPECT_FALSE(shown(dlg.lblStatus) || shown(dlg.pbarStep));
    EXPECT_EQ(host.statusText(2), lang("SBAR17")) << "no link: the panel does not say online";
    EXPECT_EQ(device.requestCount(), 0);

    dlg.cmdNext->click();
    EXPECT_EQ(inst.prompter.boxCount(lang("START9")), 2);
    EXPECT_EQ(dlg.CurrentScreen(), 3);

    LinkTestSetup::mapPort(3, device.portPath());
    dlg.cmdNext->click();
    EXPECT_EQ(dlg.lblStatus->text(), lang("DIAG43"));
    EXPECT_EQ(dlg.cmdNext->text(), lang("COMM13"));
}

// Cancel, or the close box, while the send runs: the dialog goes at once,
// the window stays disabled until the send has returned, the send writes
// into no window, no end of the send is written, the port is closed and
// the timer set back.
TEST_F(Dialog, CancelOrCloseDuringTheSend)
{
    smallConfiguration();
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        device.clearRequests();
        const int commandsBefore = int(device.commandWords().size());
        device.setAlways({DeviceFault::Delay, 20});
        TransferDialog dlg(TransferKind::Send, host);
        dlg.show();
        QString statusAtCancel;
        bool goneAtOnce = false, windowDisabled = false;
        QTimer::singleShot(400, &dlg, [&] {
            statusAtCancel = dlg.lblStatus->text();
            if (closeBox)
                dlg.close();
            else
                dlg.cmdCancel->click();
            goneAtOnce = !dlg.isVisible();
            windowDisabled = !host.isEnabled();
        });
        dlg.cmdNext->click();

        EXPECT_TRUE(goneAtOnce);
        EXPECT_TRUE(windowDisabled);
        EXPECT_TRUE(host.isEnabled()) << "enabled again once the send returned";
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(statusAtCancel.isEmpty());
        EXPECT_EQ(dlg.lblStatus->text(), statusAtCancel) << "nothing more reached the dialog";
        EXPECT_TRUE(Transfer().SendCancelled);
        EXPECT_FALSE(device.commandWords().mid(commandsBefore).contains(EndSendCommand));
        EXPECT_FALSE(SerialLink().PortOpen);
        EXPECT_FALSE(SerialLink().TransferRunning);
        EXPECT_FALSE(timer->isActive());
        EXPECT_EQ(host.statusText(2), lang("SBAR17"));
        device.setAlways({});
        device.waitIdle(1000);
    }
}

TEST_F(Dialog, EscIsCancel)
{
    workOnline();
    TransferDialog dlg(TransferKind::Send, host);
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(Transfer().SendCancelled);
    EXPECT_TRUE(SerialLink().CommsFailed);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(device.requestCount(), 0);
}

// Return on a button that has the keys presses it, not the default Next:
// on the screen before the send, Return on Cancel sends nothing.
TEST_F(Dialog, ReturnOnTheFocusedButtonPressesIt)
{
    for (const char* name : {"cmdCancel", "cmdPrevious"}) {
        SCOPED_TRACE(name);
        TransferDialog dlg(TransferKind::Send, host);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        dlg.cheUsePrevious->setChecked(false);
        dlg.cmdNext->click();
        ASSERT_EQ(dlg.CurrentScreen(), 2);
        auto* button = dlg.findChild<QPushButton*>(QString::fromLatin1(name));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        if (button == dlg.cmdCancel) {
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_TRUE(Transfer().SendCancelled);
        } else {
            EXPECT_EQ(dlg.CurrentScreen(), 1);
        }
        EXPECT_EQ(device.requestCount(), 0);
    }
}

TEST_F(Dialog, TheReadBringsTheConfigurationBackAndRebuildsTheViews)
{
    smallConfiguration();
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent);
    const QString setpointKey = Assemblies().ReadWordKey[1];
    // Another configuration in the program: the read replaces it.
    Assemblies().ReadWordKey[1].clear();
    Assemblies().ReadWordSource[1].clear();
    Flags().ConfigurationModified = false;
    TransferDialog dlg(TransferKind::Read, host);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), lang("FRM12"));
    EXPECT_EQ(dlg.lblHeader->text(), lang("FRM11"));
    EXPECT_EQ(dlg.cmdSettings->text(), "&Settings");
    EXPECT_EQ(dlg.cmdAutoDetect->text(), "Auto Detect");
    dlg.cmdNext->click();
    EXPECT_EQ(dlg.CurrentScreen(), 3);
    EXPECT_EQ(dlg.lblStatus->text(), lang("DIAG44"));
    EXPECT_FALSE(dlg.UploadError);
    EXPECT_TRUE(Transfer().ReadCompleted);
    EXPECT_EQ(host.simpleViewLoads, 1);
    EXPECT_EQ(host.switches, QList<ViewPage>({ViewPage::SystemConfiguration}));
    EXPECT_TRUE(host.buttonsEnabled);
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(Assemblies().ReadWordKey[1], setpointKey);
    EXPECT_EQ(dlg.pbarOverall->value(), dlg.pbarOverall->maximum());
    EXPECT_EQ(dlg.cmdNext->text(), lang("COMM13"));
    EXPECT_FALSE(SerialLink().PortOpen);
}

TEST_F(Dialog, AFailedReadSaysSoAndChangesNothing)
{
    smallConfiguration();
    Flags().ConfigurationModified = false;
    device.setAlways({DeviceFault::Silent});
    TransferDialog dlg(TransferKind::Read, host);
    dlg.show();
    dlg.cmdNext->click();
    EXPECT_EQ(dlg.CurrentScreen(), 3);
    EXPECT_EQ(dlg.lblStatus->text(), lang("DIAG4"));
    EXPECT_TRUE(dlg.UploadError);
    EXPECT_FALSE(Transfer().ReadCompleted);
    EXPECT_EQ(host.simpleViewLoads, 0);
    EXPECT_TRUE(host.switches.isEmpty());
    EXPECT_FALSE(host.buttonsEnabled) << "no end of the read confirmed";
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(Slots().SlotModuleName[1], "Zone 1");
    EXPECT_TRUE(dlg.cmdCancel->isEnabled());
    EXPECT_FALSE(SerialLink().PortOpen);

    // Finish closes it and logs nothing, the read not having completed
    // (Cancel and Esc: CancelAfterAFailure).
    State().diagnosticsLog.clearSessionText();
    dlg.cmdNext->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(LinkTestSetup::logText().isEmpty());
    EXPECT_FALSE(timer->isActive());
}

// A read that fails once the device is in its read phase (a module type
// without a driver): the configuration stays, no view is rebuilt or
// switched, and the view buttons come on as after every read whose end the
// device confirmed; Cancel stays on.
TEST_F(Dialog, AReadThatFailsInTheReadPhaseEnablesTheButtonsOnly)
{
    smallConfiguration();
    Flags().ConfigurationModified = false;
    device.setReg(0x60, 0x1F09, 77);
    TransferDialog dlg(TransferKind::Read, host);
    dlg.show();
    dlg.cmdNext->click();
    EXPECT_EQ(dlg.CurrentScreen(), 3);
    EXPECT_TRUE(dlg.UploadError);
    EXPECT_TRUE(dlg.lblStatus->text().startsWith(lang("DIAG55"))) << dlg.lblStatus->text().toStdString();
    EXPECT_TRUE(dlg.lblStatus->text().contains("77"));
    EXPECT_EQ(device.commandWords().mid(device.commandWords().size() - 2),
              QVector<quint16>({StartReadCommand, EndReadCommand}));
    EXPECT_EQ(host.simpleViewLoads, 0);
    EXPECT_TRUE(host.switches.isEmpty());
    EXPECT_TRUE(host.buttonsEnabled);
    EXPECT_TRUE(dlg.cmdCancel->isEnabled()) << "after a failed read Cancel closes the dialog";
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(Slots().SlotModuleName[1], "Zone 1");
    EXPECT_EQ(dlg.cmdNext->text(), lang("COMM13"));
    dlg.cmdNext->click();
    EXPECT_FALSE(dlg.isVisible());
}

// A read that stops leaves both bars where it stopped, short of full: no
// answer at all, a module type without a driver, and Cancel while the
// modules are read, which the status line calls cancelled.
TEST_F(Dialog, AReadThatStopsShowsWhereItStopped)
{
    smallConfiguration();
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent);
    enum class Stop {
        Silent,
        UnknownModule,
        Cancel
    };
    for (const Stop stop : {Stop::Silent, Stop::UnknownModule, Stop::Cancel}) {
        SCOPED_TRACE(static_cast<int>(stop));
        device.setAlways({});
        device.setReg(0x60, 0x1F09, stop == Stop::UnknownModule ? 77 : SingleLoopCode);
        if (stop == Stop::Silent)
            device.setAlways({DeviceFault::Silent});
        TransferDialog dlg(TransferKind::Read, host);
        dlg.show();
        // Cancel once a module is being read.
        QTimer canceller;
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            if (stop == Stop::Cancel && dlg.lblStatus->text() == lang("DIAG58") + "1" + lang("DIAG59")) {
                canceller.stop();
                dlg.cmdCancel->click();
            }
        });
        canceller.start(0);
        dlg.cmdNext->click();
        canceller.stop();
        EXPECT_TRUE(dlg.UploadError);
        EXPECT_LT(dlg.pbarOverall->value(), dlg.pbarOverall->maximum());
        if (stop == Stop::Cancel) {
            EXPECT_TRUE(dlg.lblStatus->text().contains("cancelled")) << dlg.lblStatus->text().toStdString();
            EXPECT_GT(dlg.pbarOverall->value(), 0) << "the bus module was read";
        } else {
            EXPECT_FALSE(dlg.lblStatus->text().contains("cancelled")) << dlg.lblStatus->text().toStdString();
        }
        EXPECT_EQ(Slots().SlotModuleName[1], "Zone 1");
        dlg.cmdNext->click();
    }
}

TEST_F(Dialog, HelpAndF1)
{
    TransferDialog send(TransferKind::Send, host);
    send.show();
    send.cmdHelp->click();
    EXPECT_TRUE(Help::lastRequest().helpFile.endsWith("GNVConfigurator.chm"));
    EXPECT_EQ(Help::lastRequest().topic, "Sending.html");
    EXPECT_FALSE(Help::lastRequest().page.isEmpty()) << "an installed page";
    QTest::keyClick(send.cmdNext, Qt::Key_F1);
    EXPECT_TRUE(Help::lastRequest().helpFile.endsWith("KSDManual.chm"));
    EXPECT_EQ(Help::lastRequest().topic, "General\\SendConfig.html");
    send.cmdCancel->click();

    TransferDialog read(TransferKind::Read, host);
    read.show();
    read.cmdHelp->click();
    EXPECT_TRUE(Help::lastRequest().helpFile.endsWith("KSDConfigurator.chm"));
    EXPECT_FALSE(Help::lastRequest().page.isEmpty());
    QTest::keyClick(read.cheUsePrevious, Qt::Key_F1);
    EXPECT_EQ(Help::lastRequest().topic, "General\\ReadConfig.html");
}

TEST_F(Dialog, TheCommandsOpenTheDialogsModally)
{
    InstallTransferDialogs();
    for (const char* name : {"frmSendRecipe", "frmReadRecipe"}) {
        QString seen;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            seen = modal ? modal->objectName() : QString();
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->close();
        });
        if (QString(name) == "frmSendRecipe")
            Hooks().ShowSendRecipe(host);
        else
            Hooks().ShowReadRecipe(host);
        EXPECT_EQ(seen, name);
    }
}

// Screenshots of the three screens during and after a send of the full
// sample configuration, and of the read dialog during and after reading it
// back, after a read that fails and after one cancelled, for a person to look
// at: run under Xvfb with TRANSFER_SHOTS set to a file prefix
// (tools/shot-send.sh). Skipped otherwise.
TEST_F(Dialog, Screenshots)
{
    const QString prefix = qEnvironmentVariable("TRANSFER_SHOTS");
    if (prefix.isEmpty())
        GTEST_SKIP() << "set TRANSFER_SHOTS to a file prefix and run under Xvfb";
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    host.setWindowTitle("Configurator");
    host.setGeometry(0, 0, 1024, 768);
    host.show();
    auto shot = [&](const char* name) {
        QTest::qWait(400);
        QProcess::execute("import", {"-window", "root", prefix + "-" + name + ".png"});
    };
    device.setAlways({DeviceFault::Delay, 15});
    TransferDialog dlg(TransferKind::Send, host);
    dlg.setModal(false); // open longer than the modal watchdog allows
    dlg.show();
    shot("send-1");
    dlg.cheUsePrevious->setChecked(false);
    dlg.cmdNext->click();
    QTest::qWait(100);
    dlg.lblCommsSettings->setText("Detected Settings At: 57600,N,8,1");
    shot("send-2");
    QTimer::singleShot(5000, &dlg, [&] { shot("send-3-sending"); });
    dlg.cmdNext->click();
    shot("send-3-sent");
    dlg.cmdNext->click();

    // The read dialog: its first screen, then screen 3 while the read runs
    // and after it, the configuration just sent coming back.
    TransferDialog read(TransferKind::Read, host);
    read.setModal(false);
    read.show();
    shot("read-1");
    QTimer::singleShot(5000, &read, [&] { shot("read-3-reading"); });
    read.cmdNext->click();
    shot("read-3-read");
    read.cmdNext->click();

    // A read that fails: slot 3 reports a module type without a driver.
    device.setAlways({});
    device.setReg(0x60, 0x3F09, 77);
    TransferDialog failed(TransferKind::Read, host);
    failed.setModal(false);
    failed.show();
    failed.cmdNext->click();
    shot("read-3-failed");
    failed.cmdNext->click();

    // A read cancelled while the first loop module is read.
    device.setReg(0x60, 0x3F09, SingleLoopCode);
    device.setAlways({DeviceFault::Delay, 15});
    TransferDialog cancelled(TransferKind::Read, host);
    cancelled.setModal(false);
    cancelled.show();
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (cancelled.lblStatus->text() == lang("DIAG58") + "1" + lang("DIAG59")) {
            canceller.stop();
            cancelled.cmdCancel->click();
        }
    });
    canceller.start(0);
    cancelled.cmdNext->click();
    canceller.stop();
    shot("read-3-cancelled");
}

} // namespace
