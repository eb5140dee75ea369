// The loop calibration wizard's window against the scripted test device:
// the screens, the empty access code, a calibration that succeeds, and one
// that never ends, cancelled while it runs with the navigation locked.
#include "link/LinkHold.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/ScriptedDevice.h"
#include "model/ProgramState.h"
#include "wizards/forms/LoopCalibrationWizard.h"
#include "wizards/support/WizardFixtures.h"
#include "support/WizardWalk.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace LinkTestSetup;

namespace {

// Runs the loop calibration window against a scripted device and compares what the screens show
// with what went over the link. SetUp opens the sample and the link and loads the wizard on slot
// 4; a test then scripts the register reads it expects, drives the buttons, and checks the page,
// the button states and the recorded requests. The calibration runs inside the click or key press
// that starts it, so results can be checked on the next line, while anything done during a run
// must be queued on a timer beforehand. The device, the program state and the log are shared with
// the wizard, so scripts have to be in place before the Next that starts the calibration.
class CalibrationWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs, so it has to cope
        // with a wizard that was not created.
        ASSERT_TRUE(sample.open("full-system.qrv"));
        ASSERT_TRUE(device.ok());
        ASSERT_TRUE(OpenDeviceLink(device.portPath()));
        // The device address is 0x60 plus the slot, so slot 4 answers at 0x64.
        device.setReg(0x64, 0x4F09, 19); // the module in slot 4 reports its type
        State().CurrentSlot = 4;
        wizard = std::make_unique<WizLCalibration1>(nullptr);
        ASSERT_TRUE(wizard->Form_Load("TCMTRI300000_WIZ_LOOPCALIB-4"));
        wizard->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes while the link is still open; left to the member destructors it would
        // outlive CloseDeviceLink.
        wizard.reset();
        CloseDeviceLink();
    }
    QString screen() { return wizard->screens()->currentWidget()->objectName(); }
    // Back, Next, Finish and Cancel in that order, a dash for each one disabled: "-N-C" means only
    // Next and Cancel can be pressed.
    QString buttons()
    {
        return QString("%1%2%3%4")
            .arg(wizard->cmdCalibPrev->isEnabled() ? "B" : "-", wizard->cmdCalibNext->isEnabled() ? "N" : "-",
                 wizard->cmdCalibFinish->isEnabled() ? "F" : "-", wizard->cmdCalibCancel->isEnabled() ? "C" : "-");
    }

    SampleConfiguration sample;
    ScriptedDevice device;
    std::unique_ptr<WizLCalibration1> wizard;
};

TEST_F(CalibrationWindow, ChooseTypeTheCodeAndCalibrate)
{
    EXPECT_EQ(wizard->windowTitle(), "Loop Calibration");
    EXPECT_EQ(screen(), "screen1");
    EXPECT_EQ(buttons(), "-N-C");
    EXPECT_EQ(wizard->SelectLoop->count(), 3);
    EXPECT_EQ(wizard->SelectPhase->currentText(), "Input Zero");
    wizard->SelectLoop->setFocus();
    QTest::keyClick(wizard->SelectLoop, Qt::Key_Down); // "Loop 2"
    wizard->cmdCalibNext->click();
    EXPECT_EQ(screen(), "screen2");
    EXPECT_EQ(wizard->WizLClabel2->text(), "Loop 2 Calibration");
    EXPECT_EQ(wizard->WizLClabel3->text(), "Phase: Input Zero");

    wizard->cmdCalibNext->click(); // no access code
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {LangText("LCBWZ5")});
    EXPECT_EQ(screen(), "screen2");
    // The empty code is refused before any traffic, and choosing the loop and phase sent nothing
    // either.
    EXPECT_EQ(device.requestCount(), 0);

    // Loop 2's register lies 0x20 above loop 1's 0x0E19, giving 0x0E39. The first poll reads
    // 0xCAFE, still running, and the second 0xFFFF, which ends the calibration.
    device.scriptReads(0x64, 0x0E39, {0xCAFE, 0xFFFF});
    QTest::keyClicks(wizard->CalibPassword, "c0de");
    QTest::keyClick(wizard.get(), Qt::Key_Return); // Enter presses Next: the calibration runs
    EXPECT_EQ(screen(), "Screen3");
    EXPECT_EQ(wizard->Screen3lbl1->text(), "Calibration completed successfully.");
    EXPECT_EQ(buttons(), "--F-");
    bool codeWritten = false; // loop 2's code register got the code typed in small letters
    // A matching request holds address 64, function 06 (write one register), register 0E39 and
    // value C0DE. Only the start is compared, so the bytes after the value do not matter.
    for (const QByteArray& r : device.requests())
        codeWritten = codeWritten || r.startsWith(QByteArray::fromHex("64060E39C0DE"));
    EXPECT_TRUE(codeWritten);
    QTest::keyClick(wizard.get(), Qt::Key_Escape); // Cancel is off: Escape does nothing
    EXPECT_TRUE(wizard->isVisible());
    wizard->cmdCalibFinish->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(CalibrationWindow, CancelWhileAStuckCalibrationRuns)
{
    device.scriptReads(0x64, 0x0E19, {0xCAFE}); // never ends
    wizard->cmdCalibNext->click();
    wizard->CalibPassword->setText("1");
    QString whileRunning;
    bool held = false;
    // Queued before the click because that click does not return until the calibration ends; the
    // timer fires from the events processed during the run. With the wizard as context, the
    // callback is dropped if the wizard is destroyed first.
    QTimer::singleShot(150, wizard.get(), [&] {
        whileRunning = buttons() + " " + wizard->Screen3lbl1->text();
        held = LinkHeld();
        // Tried before Cancel, while the run is still on: click() on a disabled button does
        // nothing, so the run must carry on until the next line.
        wizard->cmdCalibPrev->click(); // disabled: nothing moves
        wizard->cmdCalibCancel->click();
    });
    wizard->cmdCalibNext->click();
    EXPECT_EQ(whileRunning, "---C Calibrating. Please wait...");
    EXPECT_TRUE(held);
    // The hold on the link seen during the run must be released once it is cancelled.
    EXPECT_FALSE(LinkHeld());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_TRUE(logText().contains("Calibration cancelled. The device was not told to stop."));
}

TEST_F(CalibrationWindow, TheCloseBoxCancelsARunningCalibrationToo)
{
    device.scriptReads(0x64, 0x0E19, {0xCAFE});
    wizard->cmdCalibNext->click();
    wizard->CalibPassword->setText("1");
    QTimer::singleShot(100, wizard.get(), [&] { wizard->close(); });
    wizard->cmdCalibNext->click();
    EXPECT_FALSE(wizard->isVisible());
    // Closing only hides the window; the fixture still owns the wizard, so its model can be read.
    EXPECT_EQ(wizard->model().ending, CalibrationEnding::Cancelled);
}

TEST_F(CalibrationWindow, AFailureThenBackToScreenOne)
{
    // Replaces the 19 from SetUp after the wizard has loaded, so the mismatch is met on the way
    // through the screens.
    device.setReg(0x64, 0x4F09, 17); // another module type answers
    wizard->cmdCalibNext->click();
    wizard->CalibPassword->setText("1");
    wizard->cmdCalibNext->click();
    EXPECT_EQ(wizard->Screen3lbl1->text(), "Calibration failed.");
    EXPECT_EQ(buttons(), "B--C");
    // The second byte of a request is its function; 06 would be a register write, so the access
    // code must not have been sent either.
    for (const QByteArray& r : device.requests())
        EXPECT_NE(quint8(r.at(1)), 0x06) << "nothing is written to a module of another type";
    // After a failed run Back goes to the first screen, unlike the offline case below, which
    // returns to the access code.
    wizard->cmdCalibPrev->click();
    EXPECT_EQ(screen(), "screen1");
    EXPECT_EQ(buttons(), "-N-C");
}

// Without Work Online the port is closed: the wizard says that Work Online is
// needed (not that the device gave no answer), sends nothing, and Back
// returns to the access code.
TEST_F(CalibrationWindow, OfflineSaysWorkOnlineIsNeeded)
{
    // SetUp opened the link, so the port is closed here, after loading, to put the wizard offline.
    ClosePort();
    wizard->cmdCalibNext->click();
    wizard->CalibPassword->setText("1");
    wizard->cmdCalibNext->click();
    EXPECT_EQ(screen(), "Screen3");
    EXPECT_EQ(wizard->Screen3lbl1->text(), LangText("LCBWZ40"));
    EXPECT_TRUE(wizard->Screen3lbl1->text().contains("Work Online"));
    EXPECT_EQ(buttons(), "B--C");
    EXPECT_EQ(device.requestCount(), 0);
    EXPECT_FALSE(logText().contains(LangText("DIAG4")));
    EXPECT_TRUE(logText().contains(LangText("LCBWZ40")));
    // The picture is saved only when the variable names a folder; pending events are processed
    // first so that the window is painted with the new text.
    const QString shots = qEnvironmentVariable("CONFIGURATOR_SHOTS");
    if (!shots.isEmpty()) {
        QApplication::processEvents();
        wizard->grab().save(shots + "/calibration-offline.png");
    }
    wizard->cmdCalibPrev->click();
    EXPECT_EQ(screen(), "screen2");
    EXPECT_EQ(wizard->CalibPassword->text(), "1");
}

TEST_F(CalibrationWindow, LookingAtTheScreensKeepsTheChoicesAndStoresNothing)
{
    // The screens walked by Enter and the mouse with nothing chosen: the
    // first loop and phase stay chosen, only the access code is typed, and
    // the calibration stores no configuration value.
    const QStringList before = StoredValues();
    // Key presses below go to the focus widget, which needs an active window; SetUp only shows it.
    ASSERT_TRUE(ShowActive(*wizard));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : wizard.get(), Qt::Key_Return);
    EXPECT_EQ(screen(), "screen2");
    QTest::mouseClick(wizard->cmdCalibPrev, Qt::LeftButton);
    EXPECT_EQ(screen(), "screen1");
    QTest::mouseClick(wizard->cmdCalibNext, Qt::LeftButton);
    EXPECT_EQ(screen(), "screen2");
    EXPECT_EQ(wizard->WizLClabel2->text(), "Loop 1 Calibration");
    EXPECT_EQ(wizard->WizLClabel3->text(), "Phase: Input Zero");
    device.scriptReads(0x64, 0x0E19, {0xCAFE, 0xFFFF});
    wizard->CalibPassword->setFocus();
    QTest::keyClicks(wizard->CalibPassword, "1");
    QTest::keyClick(wizard->CalibPassword, Qt::Key_Return);
    EXPECT_EQ(screen(), "Screen3");
    EXPECT_EQ(buttons(), "--F-");
    QTest::mouseClick(wizard->cmdCalibFinish, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // Loop 1 was left chosen, so the code must go to 0E19; the value written is not compared here.
    bool loop1 = false;
    for (const QByteArray& r : device.requests())
        loop1 = loop1 || r.startsWith(QByteArray::fromHex("64060E19"));
    EXPECT_TRUE(loop1) << "loop 1's code register";
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    EXPECT_EQ(ChangedValues(before), QStringList());
    EXPECT_FALSE(Flags().ConfigurationModified);
}

} // namespace
