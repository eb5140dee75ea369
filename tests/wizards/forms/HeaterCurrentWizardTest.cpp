// The heater-current wizard's window driven offscreen with keys and clicks
// through both paths, with the values Finish stores; Cancel and Escape.
#include "model/ProgramState.h"
#include "wizards/forms/HeaterCurrentWizard.h"
#include "wizards/support/WizardFixtures.h"
#include "support/WizardWalk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the heater-current wizard on a sample configuration, using key presses and clicks on its
// controls. A test picks a slot, which decides the path: slot 4 goes through six screens, slot 2
// through three. It then reads back the current screen, the enabled buttons and the box texts, and
// after closing compares the slot's stored values, the dialog result and the modified flag. Values
// are expected to reach the configuration only through an accepted Finish.
class HeaterCurrentWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sample.open("full-system.qrv"));
        // Cleared after opening the sample, so that a flag found set later comes from the wizard.
        Flags().ConfigurationModified = false;
    }

    // CurrentSlot has to be set before Form_Load, which fills the window for that slot. The caller
    // owns the window; it has no parent.
    std::unique_ptr<wizHCConfiguration> open(int slot)
    {
        State().CurrentSlot = static_cast<qint16>(slot);
        auto w = std::make_unique<wizHCConfiguration>(nullptr);
        EXPECT_TRUE(w->Form_Load());
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Replaces a box's text by typing, as a user does.
    static void type(QLineEdit* box, const QString& text)
    {
        // Real key presses are sent instead of setting the text, so the box's own filter sees each
        // character. The selected old text goes with a single Backspace.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    static QString frame(wizHCConfiguration& w) { return w.screens()->currentWidget()->objectName(); }
    // One character per button in the order Back, Next, Finish, with "-" for a disabled one: "-N-"
    // on the first screen, "B-F" when only Finish is left.
    static QString buttons(wizHCConfiguration& w)
    {
        return QString("%1%2%3").arg(w.cmdCalibPrev->isEnabled() ? "B" : "-", w.cmdCalibNext->isEnabled() ? "N" : "-",
                                     w.cmdCalibFinish->isEnabled() ? "F" : "-");
    }
    // Joins the value and its raw form, so both are compared at once: "45.0/45.0" for a number, "0
    // to 100 A/2" for a choice from a list.
    QString stored(int slot, const char* item)
    {
        const DescriptorPtr d = SampleConfiguration::item(slot, item);
        return d->default_value + "/" + d->raw_Value;
    }

    SampleConfiguration sample;
};

TEST_F(HeaterCurrentWindow, ThreeLoopsSixScreensAndFinish)
{
    auto w = open(4);
    EXPECT_EQ(w->windowTitle(), "Heater Current Configuration");
    EXPECT_EQ(w->cmdCalibNext->text(), LangText("COMM10"));
    EXPECT_EQ(frame(*w), "Screen1");
    EXPECT_EQ(buttons(*w), "-N-");
    EXPECT_EQ(w->HCInputRange->currentText(), "0 to 50 A");
    w->HCInputRange->setFocus();
    QTest::keyClick(w->HCInputRange, Qt::Key_Down); // the user picks "0 to 100 A"
    EXPECT_EQ(w->HCInputRange->currentText(), "0 to 100 A");
    QTest::keyClick(w.get(), Qt::Key_Return); // Enter presses Next
    EXPECT_EQ(frame(*w), "Screen2");

    QLineEdit* max = w->numberBox("WizHC2");
    EXPECT_EQ(max->text(), "50.0");
    type(max, "9x5,"); // letters and the other separator are dropped
    EXPECT_EQ(max->text(), "95");
    // The refused 95 does not hold up the page change, so Back is needed to return to the box and
    // see the old value.
    w->cmdCalibNext->click(); // 95 is above the stored maximum of 50: put back
    w->cmdCalibPrev->click();
    EXPECT_EQ(max->text(), "50.0");
    type(max, "45");
    w->cmdCalibNext->click();
    EXPECT_EQ(frame(*w), "Screen3");
    EXPECT_EQ(w->description()->text(), LangText("HCCWZ11"));

    type(w->numberBox("WizHC3"), "120");      // above its maximum
    QTest::keyClick(w.get(), Qt::Key_Return); // Enter: the box's check, then Next
    EXPECT_EQ(frame(*w), "Screen4");
    w->cmdCalibPrev->click();
    // After the refused 120 the box shows 45.0 again. That is the value put back and not the
    // limit, since 80 is accepted next.
    EXPECT_EQ(w->numberBox("WizHC3")->text(), "45.0");
    type(w->numberBox("WizHC3"), "80");
    QTest::mouseClick(w->checkBox("WizHC5"), Qt::LeftButton);
    w->cmdCalibNext->click();
    EXPECT_EQ(frame(*w), "Screen4");
    type(w->numberBox("WizHC7"), "3.5");
    w->cmdCalibNext->click();
    EXPECT_EQ(frame(*w), "Screen5");
    // The box is hidden on this module, yet its item is among the stored values compared at the
    // end and stays "Enabled/1".
    EXPECT_FALSE(w->checkBox("WizHC11")->isVisible()); // fixed in the module ("NA")
    EXPECT_FALSE(w->label("lblscreen5lbl3")->isVisible());
    w->cmdCalibNext->click();
    EXPECT_EQ(frame(*w), "Screen6");
    EXPECT_EQ(buttons(*w), "B-F");
    // Out of range when Finish is clicked: the stored value comes back and
    // screen 6 is shown again, then Finish stores.
    type(w->numberBox("WizHC12"), "61");
    w->cmdCalibFinish->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);

    const QStringList got = {stored(4, "WizHC1"), stored(4, "WizHC2"), stored(4, "WizHC3"),  stored(4, "WizHC4"),
                             stored(4, "WizHC5"), stored(4, "WizHC7"), stored(4, "WizHC11"), stored(4, "WizHC12")};
    // Numbers are stored in the box's format, so a typed 80 becomes "80.0". "2/2" for WizHC12
    // shows that the 61 typed last was not stored.
    EXPECT_EQ(got, (QStringList {"0 to 100 A/2", "45.0/45.0", "80.0/80.0", "5.0/5.0", "Disabled/0", "3.5/3.5",
                                 "Enabled/1", "2/2"}));
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(HeaterCurrentWindow, OneLoopThreeScreensThenFinish)
{
    auto w = open(2);
    w->cmdCalibNext->click();
    w->cmdCalibNext->click();
    EXPECT_EQ(frame(*w), "Screen3");
    EXPECT_EQ(w->description()->text(), LangText("HCCWZ9"));
    EXPECT_EQ(buttons(*w), "BN-");
    type(w->numberBox("WizHC4"), "1.5");
    w->cmdCalibNext->click();
    // The third Next does not turn the page but swaps the buttons, from "BN-" to "B-F".
    EXPECT_EQ(frame(*w), "Screen3"); // screen 3 stays, with Finish
    EXPECT_EQ(buttons(*w), "B-F");
    // Back only undoes that swap. The single Next below is enough to enable Finish again, which
    // would not be so if Back had gone to screen 2.
    w->cmdCalibPrev->click();
    EXPECT_EQ(buttons(*w), "BN-");
    EXPECT_EQ(w->numberBox("WizHC4")->text(), "1.5");
    w->cmdCalibNext->click();
    // Read before Finish, to compare with afterwards: WizHC12 belongs to the six-screen path and
    // must not be written here.
    const QString period = stored(2, "WizHC12");
    w->cmdCalibFinish->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(2, "WizHC4"), "1.5/1.5");
    EXPECT_EQ(stored(2, "WizHC12"), period); // not on this path
}

TEST_F(HeaterCurrentWindow, CancelAndEscapeStoreNothing)
{
    // The second round opens the same slot again, so it also depends on the first having stored
    // nothing.
    for (const bool escape : {false, true}) {
        auto w = open(4);
        type(w->numberBox("WizHC2"), "30");
        // Five steps lead from screen 1 to screen 6, so the wizard is left with edits on two
        // screens and Finish within reach.
        for (int k = 0; k < 5; ++k)
            w->cmdCalibNext->click();
        type(w->numberBox("WizHC12"), "33");
        if (escape)
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            w->cmdCalibCancel->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(stored(4, "WizHC12"), "2/2");
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

TEST_F(HeaterCurrentWindow, ARefusedFinishSaysWhyAndStaysOpen)
{
    auto w = open(4);
    w->HCInputRange->setFocus();
    // One step up from "0 to 50 A" gives a range whose top, 25, is below the maximum of 50. No
    // single box is out of its own limits; the conflict shows only when Finish compares the two.
    QTest::keyClick(w->HCInputRange, Qt::Key_Up); // "0 to 25 A", while the maximum stays 50
    for (int k = 0; k < 5; ++k)
        w->cmdCalibNext->click();
    w->cmdCalibFinish->click();
    EXPECT_TRUE(w->isVisible());
    // Has to be an assertion that ends the test, since the next line takes the first element of
    // the list.
    ASSERT_EQ(sample.prompter.boxTexts().size(), 1);
    EXPECT_TRUE(sample.prompter.boxTexts().first().startsWith("Range maximum (A): 50.0"));
    // The refusal comes before anything is written: even the range, changed on screen 1, keeps its
    // stored value.
    EXPECT_EQ(stored(4, "WizHC1"), "0 to 50 A/1");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(HeaterCurrentWindow, AFailedOpeningIsReportedAndNothingShown)
{
    // Puts a module name without a driver into the slot, so the opening fails while loading.
    Slots().SlotModuleType[4] = "TCMTRIX00000";
    State().CurrentSlot = 4;
    // Built directly, because the open helper expects Form_Load to succeed and then shows the
    // window.
    wizHCConfiguration w(nullptr);
    EXPECT_FALSE(w.Form_Load());
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {"Error In ErrwizHCConfigurationWizardFormLoad"});
}

TEST_F(HeaterCurrentWindow, LookingAtEveryScreenThenFinishStoresNothing)
{
    // Page changes move the focus from box to box; a box only looked at
    // must not run its check into the values Finish stores.
    for (const int slot : {2, 4}) {
        SCOPED_TRACE(slot);
        Flags().ConfigurationModified = false;
        // A snapshot of the stored values, taken before the wizard opens, so that a change made by
        // the opening itself would be noticed too.
        const QStringList before = StoredValues();
        State().CurrentSlot = static_cast<qint16>(slot);
        wizHCConfiguration w(nullptr);
        ASSERT_TRUE(w.Form_Load());
        // Qt gives keyboard focus only within an active window. Without that, the boxes' checks on
        // losing focus would not run and the walk would prove nothing.
        ASSERT_TRUE(ShowActive(w));
        const QStringList seen = WalkAndFinish(w);
        EXPECT_EQ(seen.first(), "Screen1 -N-");
        // Each entry joins the screen's name and its button states. Slot 4 has to reach Finish on
        // screen 6, slot 2 on screen 3.
        EXPECT_TRUE(seen.contains(slot == 4 ? "Screen6 B-F" : "Screen3 B-F")) << seen.join(", ").toStdString();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
        // Finish is accepted, yet no value may differ, not even in format, and the configuration
        // must not count as modified.
        EXPECT_EQ(ChangedValues(before), QStringList());
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

} // namespace
