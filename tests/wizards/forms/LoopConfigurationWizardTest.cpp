// The loop configuration wizard's window driven offscreen by mouse and
// keyboard: the four-loop module in two passes, Finish, and a send that
// carries what Finish stored; the three ways of cancelling; screenshots of
// the ten screens on request. The system is the sample bus module and the
// four-loop module in slot 3 alone: the send then takes seconds, not tens.
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/WizardWindowSteps.h"
#include "support/WizardWalk.h"

#include "link/support/ScriptedDevice.h"
#include "documents/DocumentCommands.h"
#include "model/ProgramState.h"
#include "system/ModuleDrop.h"
#include "transfer/ParameterValue.h"
#include "transfer/SendRecipe.h"
#include "transfer/TransferProgress.h"
#include "transfer/TransferScreen.h"
#include "editing/ValueEdit.h"
#include "editing/WizardSupport.h"
#include "support/SampleLimits.h"
#include "wizards/support/WizardFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using F = LoopField;
const QString Quad = QStringLiteral("TCMWQD400000");
constexpr int QuadSlot = 3;

class LoopWizardWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sample.open("empty-system.qrv"));
        ASSERT_TRUE(FitModule(QStringLiteral("GWENETIP"), BusSlot, DriverBus));
        ASSERT_TRUE(FitModule(Quad, QuadSlot, DriverLoop));
        Flags().ConfigurationModified = false;
        ASSERT_TRUE(LoadWizardAddressBuffer()); // for reading the live items before an opening
    }

    std::unique_ptr<WizLConfiguration1> open()
    {
        State().CurrentSlot = QuadSlot;
        auto w = std::make_unique<WizLConfiguration1>(nullptr);
        EXPECT_TRUE(w->Form_Load(Quad + QStringLiteral("_WIZ_LOOPCONFIG-3")));
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QString page(WizLConfiguration1& w) { return WizardPage(w); }
    template <class T>
    static T* control(WizLConfiguration1& w, F f)
    {
        T* c = qobject_cast<T*>(w.control(f));
        EXPECT_TRUE(c) << InfoOf(f).name;
        return c;
    }
    // Cancels the wizard by "Escape", "close box" or "Cancel" (a click).
    static void cancelBy(WizLConfiguration1& w, const char* way)
    {
        const QString how = QString::fromLatin1(way);
        if (how == "Escape")
            QTest::keyClick(&w, Qt::Key_Escape);
        else if (how == "close box")
            w.close();
        else
            click(w.cmdCalibCancel);
    }
    static void pick(WizLConfiguration1& w, F f, const QString& text)
    {
        PickByKeyboard(control<QComboBox>(w, f), text);
    }
    // The user clicks into a box, empties it and types; the box keeps the focus.
    static void type(WizLConfiguration1& w, F f, const QString& text)
    {
        auto* box = control<QLineEdit>(w, f);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); }
    static void next(WizLConfiguration1& w) { click(w.cmdCalibNext); }

    // Loop k's live record of a field: "value/raw".
    static QString live(F f, int loop)
    {
        const LoopFieldInfo& info = InfoOf(f);
        const WizardItemMatch m = FindWizardItem(info.item, QuadSlot, LoopItemInstance(info, loop));
        return m ? m.descriptor->default_value + "/" + m.descriptor->raw_Value : QStringLiteral("none");
    }
    static QString limits(F f, int loop)
    {
        const LoopFieldInfo& info = InfoOf(f);
        const WizardItemMatch m = FindWizardItem(info.item, QuadSlot, LoopItemInstance(info, loop));
        return m ? m.descriptor->maximum_value + ".." + m.descriptor->minimum_value : QStringLiteral("none");
    }
    // One row of loop k's live values, the fields the walks below change.
    static QString row(int loop)
    {
        QStringList out;
        for (F f : {F::InputType, F::Units})
            out << live(f, loop);
        for (F f : {F::rangemax, F::rangemin})
            out << live(f, loop) + " " + limits(f, loop);
        for (F f : {F::Alarm1inhibit, F::Alarm2Type, F::Alarm1Value, F::ControlType, F::PPOutput, F::LAEnable,
                    F::Setpoint1, F::Reset, F::PBand1})
            out << live(f, loop);
        return out.join(" | ");
    }

    SampleConfiguration sample;
};

// Pass 1 configures loops 1 and 3 together (Fahrenheit range, inhibit,
// alarm 2 type, alarm value, on/off control, loop alarm, power, setpoint,
// reset); pass 2 loop 2 alone (type J, band). Finish copies loops 1 to 3;
// loop 4 was never ticked and keeps the module's values.
TEST_F(LoopWizardWindow, TwoPassesFinishAndSend)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), LangText("LCWZ1"));
    EXPECT_EQ(page(*w), "screen1 -N-");
    EXPECT_TRUE(w->chkloop(1)->isChecked());
    EXPECT_EQ(w->chkloop(3)->text(), "Loop 3");

    // Pass 1: loops 1 and 3.
    click(w->chkloop(3));
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_EQ(page(*w), "screen2 BN-");
    EXPECT_EQ(w->model().CurrentLoop, 1);
    EXPECT_EQ(control<QLineEdit>(*w, F::rangemax)->text(), "1370");
    pick(*w, F::Units, "Degrees Fahrenheit");
    type(*w, F::rangemax, "2000"); // the list lost the focus: its editor converted the range
    EXPECT_EQ(control<QLineEdit>(*w, F::rangemin)->text(), "-328");
    QTest::keyClick(w.get(), Qt::Key_Return); // Enter commits the box, then Next
    EXPECT_EQ(page(*w), "screen3 BN-");

    // The units switch named both loops' converted ranges and the
    // temperatures it kept, in one box.
    ASSERT_EQ(sample.prompter.boxTexts().size(), 1) << sample.prompter.boxTexts().join('\n').toStdString();
    EXPECT_TRUE(NamesRangesReplaced(sample.prompter.boxTexts().first()));
    EXPECT_TRUE(sample.prompter.boxTexts().first().contains("Zone 3, Input 3, Range High: was 1370, now 2498\r\n"));
    sample.prompter.clear();
    click(control<QCheckBox>(*w, F::Alarm1inhibit));
    ASSERT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    // The driver gives a process-low alarm the range low for its value: one
    // message names it for both loops of the pass, before and after.
    pick(*w, F::Alarm2Type, "Process Low");
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"This change also set these values, as the module's driver relates them to it:\r\n"
                           "Zone 3, Alarms 2, Alarm Setpoint: was 10, now -328\r\n"
                           "Zone 3, Alarms 6, Alarm Setpoint: was 10, now -328"});
    sample.prompter.clear();
    next(*w);
    EXPECT_EQ(page(*w), "screen4 BN-");
    type(*w, F::Alarm1Value, "150");
    next(*w);
    EXPECT_EQ(page(*w), "screen5 BN-");
    pick(*w, F::ControlType, "On/Off");
    next(*w);
    EXPECT_EQ(page(*w), "screen6 BN-");
    click(control<QCheckBox>(*w, F::LAEnable));
    type(*w, F::PPOutput, "55");
    next(*w);
    type(*w, F::Setpoint1, "400");
    next(*w);
    EXPECT_EQ(page(*w), "screen8 BN-");
    next(*w);
    EXPECT_FALSE(control<QLineEdit>(*w, F::PBand2)->isEnabled()) << "on/off control has no second band";
    type(*w, F::Reset, "300");
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_EQ(page(*w), "screen10 BNF");
    EXPECT_FALSE(w->chkloop(1)->isEnabled());
    EXPECT_TRUE(w->chkloop(2)->isEnabled());
    EXPECT_FALSE(w->chkloop(3)->isEnabled());

    // Pass 2: loop 2 alone, shown with its own values.
    next(*w);
    EXPECT_EQ(page(*w), "screen1 -N-");
    click(w->chkloop(2));
    next(*w);
    EXPECT_EQ(w->model().CurrentLoop, 2);
    EXPECT_EQ(control<QComboBox>(*w, F::Units)->currentText(), "Degrees Celsius");
    pick(*w, F::InputType, "Type J");
    // Type J reaches 760: the range it sets is named, alarm 1's value, at
    // type K's range high, is kept and named in the same message, and
    // screen 4 is left only once it is changed.
    ASSERT_EQ(sample.prompter.boxTexts().size(), 1) << sample.prompter.boxTexts().join('\n').toStdString();
    EXPECT_TRUE(sample.prompter.boxTexts().first().startsWith(
        "This change also set these values, as the module's driver relates them to it:\r\n"
        "Zone 3, Input 2, Range High: was 1370, now 760\r\n"
        "Zone 3, Input 2, Range Low: was -200, now -210\r\n"))
        << sample.prompter.boxTexts().first().toStdString();
    EXPECT_TRUE(sample.prompter.boxTexts().first().endsWith("Loop 2: Alarm 1 value 1370 (limits -210 to 760)"))
        << sample.prompter.boxTexts().first().toStdString();
    sample.prompter.clear();
    next(*w);
    EXPECT_EQ(control<QCheckBox>(*w, F::Alarm1inhibit)->isChecked(), false) << "loop 2's own inhibit";
    next(*w);
    EXPECT_EQ(page(*w), "screen4 BN-");
    type(*w, F::Alarm1Value, "700");
    for (int screen = 4; screen < 9; ++screen)
        next(*w);
    EXPECT_EQ(page(*w), "screen9 BN-");
    EXPECT_TRUE(control<QLineEdit>(*w, F::PBand2)->isEnabled());
    type(*w, F::PBand1, "7");
    next(*w);
    EXPECT_EQ(page(*w), "screen10 BNF");
    click(w->cmdCalibFinish);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    EXPECT_TRUE(Flags().ConfigurationModified);

    // The live values, by hand: input type, units, range high and low (with
    // their limits), alarm 1 inhibit, alarm 2 type, alarm 1 value, control
    // type, power-fail output, loop alarm, setpoint 1, reset, band 1. What
    // the wizard did not change keeps the module's own value and form
    // ("5.0", not the driver's "5").
    // The range low's maximum is the driver's, one below the range high's
    // (in Fahrenheit), as the open and the read-back give it.
    const QStringList expected = {
        "Type K/1 | Degrees Fahrenheit/1 | 2000/2000 2498..-328 | -328/-328 2497..-328 | On/1 | Process Low/2 | "
        "150/150 | On/Off/0 | 55.0/55.0 | Enabled/1 | 400/400 | 300/300 | 5.0/5.0",
        // Loop 2, type J in Celsius: the range is the input type's relation
        // worked out in the module; alarm 1's value as typed within it.
        "Type J/0 | Degrees Celsius/0 | 760/760 760..-210 | -210/-210 759..-210 | Off/0 | Deviation Low/4 | "
        "700/700 | PID/1 | 0.0/0.0 | Disabled/0 | 100/100 | 240/240 | 7.0/7.0",
        "Type K/1 | Degrees Fahrenheit/1 | 2000/2000 2498..-328 | -328/-328 2497..-328 | On/1 | Process Low/2 | "
        "150/150 | On/Off/0 | 55.0/55.0 | Enabled/1 | 400/400 | 300/300 | 5.0/5.0",
        // Loop 4 as the module was loaded (one decimal added to loaded values).
        "Type K/1 | Degrees Celsius/0 | 1370/1370 1370..-200 | -200/-200 1369..-200 | Off/0 | Deviation Low/4 | "
        "1370/1370 | PID/1 | 0.0/0.0 | Disabled/0 | 100/100 | 240/240 | 5.0/5.0",
    };
    QStringList actual;
    for (int loop = 1; loop <= 4; ++loop)
        actual << row(loop);
    EXPECT_EQ(actual, expected);

    // A send carries the Fahrenheit range and the loop-alarm bit: registers
    // of slot 3, class 0 (input) and class 2 (control), instance loop - 1;
    // the loop alarm is bit 13 of parameter 10, a coil.
    ScriptedDevice device;
    const SendResult sent = SendToScriptedDevice(device);
    ASSERT_EQ(sent.outcome, SendOutcome::Sent) << sent.skipped.join('\n').toStdString();
    auto reg = [](int cls, int loop, int parameter) {
        return quint16(QuadSlot * 0x1000 + cls * 0x100 + (loop - 1) * 32 + parameter);
    };
    struct Sent {
        int loop;
        quint16 units, high, low;
        bool loopAlarm;
    };
    for (const Sent& s : {Sent {1, 1, 2000, quint16(-328), true}, Sent {2, 0, 760, quint16(-210), false},
                          Sent {3, 1, 2000, quint16(-328), true}, Sent {4, 0, 1370, quint16(-200), false}}) {
        SCOPED_TRACE(s.loop);
        EXPECT_EQ(device.reg(0x60, reg(0, s.loop, 6)), s.units);
        EXPECT_EQ(device.reg(0x60, reg(0, s.loop, 2)), s.high);
        EXPECT_EQ(device.reg(0x60, reg(0, s.loop, 3)), s.low);
        EXPECT_EQ(device.coil(0x60, reg(2, s.loop, 13)), s.loopAlarm);
    }
}

// From screen 9 back to screen 1, every loop unticked, then on to screen 9
// again: a number typed there edits no loop. Nothing is stored, and the box
// keeps what was typed rather than showing loop 1's value, a loop it does
// not edit.
TEST_F(LoopWizardWindow, WithNoLoopTickedABoxKeepsWhatWasTyped)
{
    auto w = open();
    for (int screen = 1; screen < 9; ++screen)
        next(*w);
    ASSERT_EQ(page(*w), "screen9 BN-");
    for (int screen = 9; screen > 1; --screen)
        click(w->cmdCalibPrev);
    EXPECT_EQ(page(*w), "screen1 -N-");
    click(w->chkloop(1));
    for (int k = 1; k <= 4; ++k)
        ASSERT_FALSE(w->chkloop(k)->isChecked()) << k;
    for (int screen = 1; screen < 9; ++screen)
        next(*w);
    ASSERT_EQ(page(*w), "screen9 BN-");
    auto* reset = control<QLineEdit>(*w, F::Reset);
    EXPECT_EQ(reset->text(), "240") << "the screen shows loop 1";
    QStringList before;
    for (int k = 1; k <= 4; ++k)
        before << w->model().itemOf(F::Reset, k)->default_value;
    type(*w, F::Reset, "70");
    QTest::keyClick(reset, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(reset->text(), "70");
    QStringList after;
    for (int k = 1; k <= 4; ++k)
        after << w->model().itemOf(F::Reset, k)->default_value;
    EXPECT_EQ(after, before) << "nothing stored";
    click(w->cmdCalibCancel);
    EXPECT_EQ(live(F::Reset, 1), "240/240");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// By keys alone, two passes: every screen opens with its first field
// focused (the focus never stays on Next after Alt+N), the end of a pass
// with loops left on Next, and after the last pass on Finish, where Return
// finishes.
TEST_F(LoopWizardWindow, EachScreenOpensOnItsFirstFieldAndReturnFinishesOnTheLast)
{
    auto w = open();
    auto focused = [] { return QApplication::focusWidget(); };
    auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    };
    auto name = [](const QWidget* widget) { return widget ? widget->objectName().toStdString() : "nothing"; };
    // Alt+N from screen to screen up to the end of the pass.
    auto walkThePass = [&] {
        for (int step = 0; step < 12 && w->model().ScreenNumber != 10; ++step) {
            const QString before = page(*w);
            type(Qt::Key_N, Qt::AltModifier); // Next acts once its press has been shown
            ASSERT_TRUE(QTest::qWaitFor([&] { return page(*w) != before; }, 2000)) << before.toStdString();
            const int screen = w->model().ScreenNumber;
            if (screen == 10)
                break;
            QWidget* first = nullptr;
            for (const F f : FieldsOfScreen(screen))
                if (!first && w->control(f)->isEnabled() && !w->control(f)->isHidden())
                    first = w->control(f);
            ASSERT_NE(first, nullptr) << "screen " << screen;
            EXPECT_EQ(focused(), first) << "screen " << screen << ": the focus is on " << name(focused());
        }
    };

    EXPECT_EQ(focused(), w->chkloop(1)) << name(focused());
    walkThePass(); // loop 1, ticked as the wizard opens
    ASSERT_EQ(page(*w), "screen10 BNF");
    EXPECT_EQ(focused(), w->cmdCalibNext) << name(focused());
    type(Qt::Key_Return); // a pass over the loops left
    ASSERT_EQ(page(*w), "screen1 -N-");
    EXPECT_EQ(focused(), w->chkloop(2)) << name(focused());
    for (int k = 2; k <= 4; ++k) {
        if (k > 2)
            type(Qt::Key_Tab);
        ASSERT_EQ(focused(), w->chkloop(k)) << name(focused());
        if (!w->chkloop(k)->isChecked())
            type(Qt::Key_Space);
    }
    walkThePass();
    ASSERT_EQ(page(*w), "screen10 B-F");
    EXPECT_EQ(focused(), w->cmdCalibFinish) << name(focused());
    type(Qt::Key_Return);
    EXPECT_FALSE(w->isVisible()) << "Return finishes";
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

// Next on screen 1 with no loop ticked stays there and says why: in the
// first pass that a loop must be ticked; in a later pass, where Back and
// Finish are off, also how to finish and that Cancel drops every pass.
TEST_F(LoopWizardWindow, NextWithNoLoopTickedSaysThatALoopMustBeTicked)
{
    auto w = open();
    click(w->chkloop(1)); // no loop ticked
    next(*w);
    EXPECT_EQ(page(*w), "screen1 -N-");
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"No loop is ticked. Tick the loops to configure, then press Next."});
    sample.prompter.clear();
    click(w->chkloop(1));
    next(*w);
    EXPECT_EQ(page(*w), "screen2 BN-");
    while (w->model().ScreenNumber != 10)
        next(*w);
    next(*w); // a second pass, over the loops left
    ASSERT_EQ(page(*w), "screen1 -N-");
    EXPECT_FALSE(w->chkloop(1)->isEnabled());
    ASSERT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    next(*w);
    EXPECT_EQ(page(*w), "screen1 -N-");
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"No loop is ticked. Tick a loop for this pass and go on to its last screen, where Finish "
                           "keeps every pass; Cancel closes the wizard and drops every pass."});
    click(w->cmdCalibCancel);
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// Escape, the close box and Cancel each end the wizard without touching the
// module, however far the edits went (the last on the page where Finish is
// offered).
TEST_F(LoopWizardWindow, CancellingChangesNothing)
{
    const QString before = row(2);
    for (const char* way : {"Escape", "close box", "Cancel"}) {
        SCOPED_TRACE(way);
        auto w = open();
        click(w->chkloop(2));
        click(w->chkloop(1)); // loop 2 alone
        next(*w);
        ASSERT_EQ(w->model().CurrentLoop, 2);
        pick(*w, F::Units, "Degrees Fahrenheit");
        type(*w, F::rangemax, "2000");
        for (int screen = 2; screen < 6; ++screen)
            next(*w);
        click(control<QCheckBox>(*w, F::LAEnable));
        while (w->model().ScreenNumber != 10)
            next(*w);
        ASSERT_EQ(page(*w), "screen10 BNF") << "loops 1, 3 and 4 are left";
        cancelBy(*w, way);
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(row(2), before);
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
    QStringList boxes = sample.prompter.boxTexts();
    EXPECT_EQ(boxes.removeIf(NamesRangesReplaced), 3) << "each units switch names what it converted and kept";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// A value the box would refuse, still in the box when the user cancels: every
// way of cancelling closes the wizard at once, with no refusal shown (a press
// on Cancel takes the focus from the box before its click).
TEST_F(LoopWizardWindow, CancellingFromABoxHoldingARefusedValueShowsNoRefusal)
{
    const QString before = row(1);
    for (const char* way : {"Escape", "close box", "Cancel"}) {
        SCOPED_TRACE(way);
        auto w = open();
        next(*w);
        ASSERT_EQ(w->model().CurrentLoop, 1);
        type(*w, F::rangemax, "99999");
        ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(*w, F::rangemax));
        cancelBy(*w, way);
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(row(1), before);
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_TRUE(sample.prompter.boxTexts().isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Screenshots of the ten screens (tools/shot-loop-wizard.sh).

namespace {

class LoopWizardShots : public LoopWizardWindow {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("CONFIGURATOR_SHOTS");
        if (folder.isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "set CONFIGURATOR_SHOTS and run under X (tools/shot-loop-wizard.sh)";
        LoopWizardWindow::SetUp();
    }
    void shot(const QString& name)
    {
        for (int k = 0; k < 10; ++k) {
            QApplication::processEvents();
            QTest::qWait(30);
        }
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.copy(0, 0, 640, 520).save(folder + "/" + name + ".png")) << name.toStdString();
    }
    QString folder;
};

// Loops 1 and 3 in Fahrenheit, then each screen; screen 10 after the pass.
TEST_F(LoopWizardShots, EveryScreen)
{
    auto w = open();
    w->move(40, 40);
    click(w->chkloop(3));
    shot("WizLConfiguration1-1");
    next(*w);
    pick(*w, F::Units, "Degrees Fahrenheit");
    control<QLineEdit>(*w, F::rangemax)->setFocus();
    for (int n = 2; n <= 10; ++n) {
        shot(QString("WizLConfiguration1-%1").arg(n));
        if (n < 10)
            next(*w);
    }
    click(w->cmdCalibCancel);
}

// The full sample's three-loop module (slot 4), loop 1 as the module holds
// it: every screen with every field filled.
TEST_F(LoopWizardShots, ThreeLoopModule)
{
    ASSERT_TRUE(sample.open("full-system.qrv"));
    constexpr int slot = 4;
    State().CurrentSlot = slot;
    WizLConfiguration1 w(nullptr);
    ASSERT_TRUE(w.Form_Load(Slots().SlotModuleType[slot] + "_WIZ_LOOPCONFIG-" + QString::number(slot)));
    w.move(40, 40);
    w.show();
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(EmptyFields(w), QStringList());
        shot(QString("%1-%2").arg(Slots().SlotModuleType[slot]).arg(n));
        if (n < 10)
            next(w);
    }
    EXPECT_EQ(w.model().ScreenNumber, 10);
    click(w.cmdCalibCancel);
}

} // namespace

namespace {

// The full sample's three-loop module in slot 4 walked by Enter and the
// mouse with nothing touched, then Finish: no stored value changes and the
// configuration is not marked modified.
TEST(LoopWizardLookingWindow, WalkingEveryScreenThenFinishStoresNothing)
{
    SampleConfiguration sample;
    ASSERT_TRUE(sample.open("full-system.qrv"));
    constexpr int slot = 4;
    Flags().ConfigurationModified = false;
    const QStringList before = StoredValues();
    State().CurrentSlot = slot;
    WizLConfiguration1 w(nullptr);
    ASSERT_TRUE(w.Form_Load(Slots().SlotModuleType[slot] + "_WIZ_LOOPCONFIG-" + QString::number(slot)));
    ASSERT_TRUE(ShowActive(w));
    const QStringList seen = WalkAndFinish(w, [&w] { return WizardPage(w); });
    EXPECT_GT(seen.size(), 9) << seen.join(", ").toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    EXPECT_EQ(ChangedValues(before), QStringList());
    EXPECT_FALSE(Flags().ConfigurationModified);
}

} // namespace

namespace {

// The loop a record of a loop module belongs to: the alarms (class 4) have
// two instances per loop, the other classes one.
int loopOfRecord(const clsDescriptor& d) { return d.Class == 4 ? d.Instance / 2 + 1 : d.Instance + 1; }

// Every record of the slot, value, raw value and limits, by loop.
QMap<int, QStringList> recordsByLoop(int slot)
{
    QMap<int, QStringList> out;
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        out[loopOfRecord(d)] << QStringLiteral("#%1 %2/%3 %4..%5")
                                    .arg(d.Record_number)
                                    .arg(d.default_value, d.raw_Value, d.maximum_value, d.minimum_value);
    }
    return out;
}

// One pass of the wizard: the loops ticked on screen 1, then one number box
// typed into (none when `text` is empty), then Next to screen 10.
struct LoopPass {
    QVector<int> loops;
    LoopField field;
    const char* text;
};

struct FinishCase {
    const char* name;
    const char* file; // the sample configuration
    int slot;         // its slot, or the empty slot the four-loop module is fitted into
    bool fitQuad;     // fit the sample four-loop module into `slot` first
    QVector<LoopPass> passes;
    QVector<int> edited; // the loops the passes typed into: they, and only they, change
    LoopField field;     // what each edited loop holds afterwards
    const char* stored;  // "value/raw"
};

// The loop wizard of a slot opened offscreen and walked pass by pass as a
// user does with the mouse and keys, then Finish; false when it did not
// open or end accepted.
bool RunLoopWizard(int slot, const QVector<LoopPass>& passes)
{
    State().CurrentSlot = slot;
    WizLConfiguration1 w(nullptr);
    if (!w.Form_Load(Slots().SlotModuleType[slot] + "_WIZ_LOOPCONFIG-" + QString::number(slot)) || !ShowActive(w))
        return false;
    auto click = [](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2)); };
    for (qsizetype p = 0; p < passes.size(); ++p) {
        const LoopPass& pass = passes[p];
        EXPECT_EQ(w.model().ScreenNumber, 1);
        StartLoopPass(w, pass.loops);
        EXPECT_EQ(w.model().CurrentLoop, pass.loops.first());
        if (*pass.text) {
            NextToLoopScreen(w, InfoOf(pass.field).screen);
            auto* box = qobject_cast<QLineEdit*>(w.control(pass.field));
            if (!box)
                return false;
            QTest::mouseClick(box, Qt::LeftButton);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, pass.text);
        }
        EndLoopPass(w, p + 1 < passes.size());
    }
    click(w.cmdCalibFinish);
    return w.result() == QDialog::Accepted;
}

// Finish writes only what the user changed, with the relations of those
// records alone: a loop ticked and passed through without an edit ends with
// every value and limit as it began, as does every loop never ticked.
TEST(LoopWizardFinishWindow, OnlyTheChangesAreWrittenAndALoopLeftAloneEndsAsItBegan)
{
    const FinishCase cases[] = {
        // The three-loop quench tank: loops 1 (type K) and 2 (type T) get a
        // range high of 300, within both sensors; loop 3 (a linear input:
        // its input type's relations would give the range 9999/-1999) is
        // ticked in a second pass and left.
        {"three loops, two passes",
         "full-system.qrv",
         4,
         false,
         {{{1, 2}, F::rangemax, "300"}, {{3}, F::rangemax, ""}},
         {1, 2},
         F::rangemax,
         "300/300"},
        // The four-loop module: loop 1 alone first, then loops 2 and 4
        // walked through untouched; loop 3 never ticked.
        {"four loops, two passes",
         "empty-system.qrv",
         3,
         true,
         {{{1}, F::Setpoint1, "400"}, {{2, 4}, F::rangemax, ""}},
         {1},
         F::Setpoint1,
         "400/400"},
        // The one-loop module: its set is the module's own; one change.
        {"one loop", "full-system.qrv", 1, false, {{{1}, F::rangemax, "700"}}, {1}, F::rangemax, "700.0/700.0"},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        SampleConfiguration sample;
        ASSERT_TRUE(sample.open(c.file));
        if (c.fitQuad) {
            ASSERT_TRUE(FitModule(QStringLiteral("GWENETIP"), BusSlot, DriverBus));
            ASSERT_TRUE(FitModule(QStringLiteral("TCMWQD400000"), c.slot, DriverLoop));
        }
        Flags().ConfigurationModified = false;
        const QMap<int, QStringList> before = recordsByLoop(c.slot);
        EXPECT_TRUE(RunLoopWizard(c.slot, c.passes));
        EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
        EXPECT_TRUE(Flags().ConfigurationModified);

        const QMap<int, QStringList> after = recordsByLoop(c.slot);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            if (!c.edited.contains(it.key()))
                EXPECT_EQ(after.value(it.key()), it.value()) << "loop " << it.key();
        const LoopFieldInfo& info = InfoOf(c.field);
        for (int loop : c.edited) {
            const WizardItemMatch m = FindWizardItem(info.item, c.slot, LoopItemInstance(info, loop));
            ASSERT_TRUE(m);
            EXPECT_EQ(m.descriptor->default_value + "/" + m.descriptor->raw_Value, c.stored) << "loop " << loop;
        }
    }
}

// What the send puts on the device, in the slots' current ranges: module,
// slot and record, and the value, a number as a number ("760.0" is 760).
QStringList SentValues()
{
    QStringList out;
    for (int slot = FirstSlot; slot <= BusSlot; ++slot) {
        if (Slots().SlotModuleType[slot] == "NULL")
            continue;
        for (qint32 n = Slots().SlotFirstDescriptor[slot]; n <= Slots().SlotLastDescriptor[slot]; ++n) {
            const clsDescriptor& d = *LiveDescriptors().Item(n);
            if (!IsSentParameter(d))
                continue;
            bool number = false;
            const double x = QString(d.default_value).replace(',', '.').toDouble(&number);
            out << QStringLiteral("%1 %2#%3 %4")
                       .arg(d.module_name)
                       .arg(slot)
                       .arg(d.Record_number)
                       .arg(number ? QString::number(x) : d.default_value);
        }
    }
    return out;
}

// A whole piece of work on the sample as a user does it: a change in the
// loop wizard, Save As, the file opened again, the configuration sent to the
// device, another file opened, and the read from the device. Every value the
// send puts on the device, the change among them, comes back as it was saved.
TEST(LoopWizardWholeTask, AChangeSurvivesSaveReopenSendAndReadBack)
{
    ResetProgramState();
    SampleConfiguration sample;
    ASSERT_TRUE(sample.open("full-system.qrv"));
    ASSERT_TRUE(RunLoopWizard(4, {{{2}, F::rangemax, "300"}})); // loop 2's type T sensor reaches 400
    const QString path = sample.install.path("data/walked.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
    const QStringList saved = SentValues();
    const LoopFieldInfo& info = InfoOf(F::rangemax);
    const WizardItemMatch changed = FindWizardItem(info.item, 4, LoopItemInstance(info, 2));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed.descriptor->default_value, "300");

    using DocumentCommands::OpenConfiguration;
    using DocumentCommands::OpenSource;
    ASSERT_TRUE(OpenConfiguration(OpenSource::file(path)).whole());
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(SentValues(), saved);

    ScriptedDevice device;
    ASSERT_TRUE(device.ok() && OpenDeviceLink(device.portPath()));
    device.setRoutesModules(true);
    device.setReg(0x60, 0xEF09, 33); // the sample EtherNet/IP bus module's identity
    TransferScreenHost online;
    online.workOnline = [] { return true; };
    TransferProgress progress;
    EXPECT_TRUE(SendConfiguration(progress, online).completed);

    ASSERT_TRUE(OpenConfiguration(OpenSource::file(sample.install.path("data/empty-system.qrv"))).opened());
    ASSERT_NE(SentValues(), saved);
    const TransferScreenResult read = ReadBackConfiguration(progress, online);
    CloseDeviceLink();
    ASSERT_TRUE(read.completed);
    EXPECT_EQ(SentValues(), saved);
    EXPECT_TRUE(State().file.ConfigurationPath.isEmpty()) << "the device's configuration belongs to no file";
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
}

} // namespace

namespace {

// A number box in both locales: the "." key enters the locale's separator
// (3.5 is never taken as 35), and a second separator is refused.
TEST(LoopWizardNumberKeys, ThePointKeyEntersTheLocalesSeparatorOnce)
{
    for (const QString sep : {".", ","}) {
        SCOPED_TRACE(sep.toStdString());
        ResetProgramState();
        SampleConfiguration sample(sep);
        ASSERT_TRUE(sample.open(sep == "." ? "full-system.qrv" : "full-system-eu.qrv"));
        constexpr int slot = 1; // the one-loop module
        State().CurrentSlot = slot;
        WizLConfiguration1 w(nullptr);
        ASSERT_TRUE(w.Form_Load(Slots().SlotModuleType[slot] + "_WIZ_LOOPCONFIG-" + QString::number(slot)));
        ASSERT_TRUE(ShowActive(w));
        while (w.model().ScreenNumber != 9)
            w.cmdCalibNext->click();
        auto* band = qobject_cast<QLineEdit*>(w.control(F::PBand1));
        ASSERT_TRUE(band);
        ASSERT_TRUE(w.model().itemOf(F::PBand1, 1));
        band->setFocus();
        band->selectAll();
        QTest::keyClicks(band, "3.5.,");
        EXPECT_EQ(band->text(), "3" + sep + "5");
        // The separator chosen with the text is replaced, not counted.
        band->setSelection(1, 1);
        QTest::keyClick(band, '.');
        EXPECT_EQ(band->text(), "3" + sep + "5");
        QTest::keyClick(band, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(w.model().itemOf(F::PBand1, 1)->default_value, "3" + sep + "5");
        EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    }
}

} // namespace

namespace {

// A band typed with two decimals into a box of one decimal place, in both
// locales: the box shows it rounded, Finish stores it so, the saved file
// opens with it, and a send puts the same number of tenths on the device.
TEST(LoopWizardDecimals, ANumberIsSavedAndSentRoundedToTheRecordsPlaces)
{
    for (const QString sep : {".", ","}) {
        SCOPED_TRACE(sep.toStdString());
        ResetProgramState();
        SampleConfiguration sample(sep);
        ASSERT_TRUE(sample.open("empty-system.qrv"));
        ASSERT_TRUE(FitModule(QStringLiteral("GWENETIP"), BusSlot, DriverBus));
        ASSERT_TRUE(FitModule(Quad, QuadSlot, DriverLoop));
        State().CurrentSlot = QuadSlot;
        WizLConfiguration1 w(nullptr);
        ASSERT_TRUE(w.Form_Load(Quad + QStringLiteral("_WIZ_LOOPCONFIG-3")));
        ASSERT_TRUE(ShowActive(w));
        for (int screen = 1; screen < 9; ++screen)
            w.cmdCalibNext->click();
        auto* band = qobject_cast<QLineEdit*>(w.control(F::PBand1));
        ASSERT_TRUE(band);
        ASSERT_EQ(w.model().ScreenNumber, 9);
        ASSERT_EQ(w.model().itemOf(F::PBand1, 1)->decimal_points, 1);
        band->setFocus();
        band->selectAll();
        QTest::keyClicks(band, "3.57"); // the point key types the locale's separator
        QTest::keyClick(band, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(band->text(), "3" + sep + "6");
        w.cmdCalibNext->click();
        ASSERT_EQ(w.model().ScreenNumber, 10);
        w.cmdCalibFinish->click();
        ASSERT_EQ(w.result(), QDialog::Accepted);

        const LoopFieldInfo& info = InfoOf(F::PBand1);
        const QString path = sample.install.path("data/rounded.qrv");
        ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
        ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).whole());
        const WizardItemMatch m = FindWizardItem(info.item, QuadSlot, LoopItemInstance(info, 1));
        ASSERT_TRUE(m);
        EXPECT_EQ(m.descriptor->default_value + "/" + m.descriptor->raw_Value, "3" + sep + "6/3" + sep + "6");

        ScriptedDevice device;
        const SendResult sent = SendToScriptedDevice(device);
        ASSERT_EQ(sent.outcome, SendOutcome::Sent) << sent.skipped.join('\n').toStdString();
        const clsDescriptor& d = *m.descriptor;
        const quint16 reg = quint16(QuadSlot * 0x1000 + d.Class * 0x100 + d.Instance * 32 + d.parameter_address);
        EXPECT_EQ(device.reg(0x60, reg), 36);
        EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    }
}

} // namespace

namespace {

// Loop k's live record of a wizard field in a slot.
DescriptorPtr liveItem(int slot, LoopField f, int loop)
{
    const LoopFieldInfo& info = InfoOf(f);
    return FindWizardItem(info.item, slot, LoopItemInstance(info, loop)).descriptor;
}

struct LoopLimitCase {
    const char* file;
    const char* module;
    bool setTypes; // give loops 2 and 3 their sensors in the module first, as the expert view does
};

// On every multi-loop sample module, loop 2 holds a type T sensor (range
// high up to 400) and loop 3 a linear input (up to 9999), both unlike the
// driver's type K (up to 1370). The wizard shows each loop's own sensor; a
// range high of 1000, within type K's range, is refused for loop 2 with a
// message naming the loop and its range; 300 is taken; 5000, beyond type
// K's range, is taken for loop 3. After Finish, saved and opened again,
// every value of every loop lies within the limits of its own records.
TEST(LoopWizardLoopLimitsWindow, EachLoopTakesWhatItsOwnSensorAllowsAndRefusesTheRest)
{
    for (const LoopLimitCase& c : {LoopLimitCase {"full-system.qrv", "TCMTRI300000", false},
                                   LoopLimitCase {"every-module.qrv", "TCMWQD400000", true}}) {
        SCOPED_TRACE(c.file);
        ResetProgramState();
        SampleConfiguration sample;
        ASSERT_TRUE(sample.open(c.file));
        ASSERT_TRUE(LoadWizardAddressBuffer());
        const int slot = SlotHolding(c.module);
        ASSERT_NE(slot, 0);
        if (c.setTypes) {
            // The sensors, and loop 2's setpoints and alarm values within its
            // narrower range (the records that name the range follow a sensor
            // only through the driver's relation lists).
            ValueEditContext context = ValueEditContext::live(static_cast<qint16>(slot));
            for (const auto& [loop, type] : {std::pair {2, "Type T"}, std::pair {3, "Linear 4 to 20 mA"}})
                ASSERT_TRUE(EditParameterValue(context, liveItem(slot, F::InputType, loop)->Record_number, type).ok());
            for (const F f : {F::Setpoint1, F::Setpoint2, F::Alarm1Value, F::Alarm2Value})
                if (const DescriptorPtr d = liveItem(slot, f, 2))
                    ASSERT_TRUE(EditParameterValue(context, d->Record_number, "300").ok()) << InfoOf(f).name;
        }
        ASSERT_EQ(liveItem(slot, F::InputType, 2)->default_value, "Type T");
        ASSERT_EQ(liveItem(slot, F::rangemax, 2)->maximum_value, "400");
        ASSERT_EQ(liveItem(slot, F::InputType, 3)->default_value, "Linear 4 to 20 mA");
        ASSERT_EQ(liveItem(slot, F::rangemax, 3)->maximum_value, "9999");

        State().CurrentSlot = static_cast<qint16>(slot);
        WizLConfiguration1 w(nullptr);
        ASSERT_TRUE(w.Form_Load(QStringLiteral("%1_WIZ_LOOPCONFIG-%2").arg(c.module).arg(slot)));
        ASSERT_TRUE(ShowActive(w));
        auto click = [](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2)); };
        auto* high = qobject_cast<QLineEdit*>(w.control(F::rangemax));
        ASSERT_TRUE(high);
        auto enter = [&](const QString& text) {
            QTest::mouseClick(high, Qt::LeftButton);
            high->selectAll();
            QTest::keyClick(high, Qt::Key_Backspace);
            QTest::keyClicks(high, text);
            QTest::keyClick(high, Qt::Key_Tab);
            QApplication::processEvents();
        };
        auto working = [&](int loop) { return w.model().itemOf(F::rangemax, loop)->default_value; };

        // Pass 1: loop 2 alone.
        click(w.chkloop(1));
        click(w.chkloop(2));
        click(w.cmdCalibNext);
        ASSERT_EQ(w.model().CurrentLoop, 2);
        EXPECT_EQ(qobject_cast<QComboBox*>(w.control(F::InputType))->currentText(), "Type T") << "loop 2's own";
        EXPECT_EQ(high->text(), liveItem(slot, F::rangemax, 2)->default_value);
        const QString shown = high->text();
        enter("1000");
        EXPECT_EQ(high->text(), shown) << "refused: the box shows again what it showed";
        EXPECT_EQ(working(2), shown);
        ASSERT_EQ(sample.prompter.boxTexts().size(), 1);
        const QString refusal = sample.prompter.boxTexts().first();
        EXPECT_TRUE(refusal.contains("Loop 2") && refusal.contains("-200 to 400")) << refusal.toStdString();
        enter("300");
        EXPECT_EQ(working(2), "300");
        while (w.model().ScreenNumber != 10)
            click(w.cmdCalibNext);

        // Pass 2: loop 3 alone.
        click(w.cmdCalibNext);
        ASSERT_EQ(w.model().ScreenNumber, 1);
        click(w.chkloop(3));
        click(w.cmdCalibNext);
        ASSERT_EQ(w.model().CurrentLoop, 3);
        EXPECT_EQ(qobject_cast<QComboBox*>(w.control(F::InputType))->currentText(), "Linear 4 to 20 mA");
        enter("5000");
        EXPECT_EQ(working(3), "5000") << "beyond type K's range, within the linear input's";
        EXPECT_EQ(high->text(), "5000");
        while (w.model().ScreenNumber != 10)
            click(w.cmdCalibNext);
        click(w.cmdCalibFinish);
        ASSERT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(sample.prompter.boxTexts().size(), 1) << sample.prompter.boxTexts().join('\n').toStdString();

        // Saved and opened again: each loop keeps its sensor and its range,
        // and every value lies within its own limits.
        const QString path = sample.install.path("data/limits.qrv");
        ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
        ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).whole());
        const int reopened = SlotHolding(c.module);
        ASSERT_NE(reopened, 0);
        EXPECT_EQ(liveItem(reopened, F::InputType, 2)->default_value, "Type T");
        EXPECT_EQ(liveItem(reopened, F::rangemax, 2)->default_value, "300");
        EXPECT_EQ(liveItem(reopened, F::InputType, 3)->default_value, "Linear 4 to 20 mA");
        EXPECT_EQ(liveItem(reopened, F::rangemax, 3)->default_value, "5000");
        const QStringList faults = LimitFaults();
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
}

} // namespace

namespace {

// Every record of a slot's loop k that the wizard shows: "field value/raw
// min..max".
QString loopRecords(int slot, int loop)
{
    QStringList out;
    for (int f = 0; f < LoopFieldCount; ++f) {
        const LoopFieldInfo& info = InfoOf(LoopField(f));
        if (!info.item)
            continue;
        const WizardItemMatch m = FindWizardItem(info.item, slot, LoopItemInstance(info, loop));
        if (!m)
            continue;
        const clsDescriptor& d = *m.descriptor;
        out << QStringLiteral("%1 %2/%3 %4..%5")
                   .arg(info.name, d.default_value, d.raw_Value, d.minimum_value, d.maximum_value);
    }
    return out.join('\n');
}

// The four-loop module of the every-module sample, loop 1 (type K) set to
// Fahrenheit in the wizard with a setpoint of 2000 degrees F: saved and
// opened again, the loop has the range and limits the wizard gave it
// (nothing outside them); the wizard takes 2400 for its range high; back to
// Celsius, the range gets type K's own limits (-200 to 1370, not Fahrenheit
// limits converted as if they were Celsius) and takes 1000.
TEST(LoopWizardFahrenheitWindow, AFahrenheitLoopKeepsItsLimitsThroughSaveAndReopenAndGoesBackToCelsius)
{
    ResetProgramState();
    SampleConfiguration sample;
    ASSERT_TRUE(sample.open("every-module.qrv"));
    ASSERT_TRUE(LoadWizardAddressBuffer());
    constexpr int slot = 5;
    ASSERT_EQ(Slots().SlotModuleType[slot], Quad);
    State().CurrentSlot = slot;
    auto click = [](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2)); };
    const auto enter = [&](WizLConfiguration1& w, F f, const QString& text) {
        auto* box = qobject_cast<QLineEdit*>(w.control(f));
        ASSERT_TRUE(box);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
    };
    // A list chosen by keyboard; the click into the range box that follows
    // takes the focus from it, which stores the choice.
    const auto choose = [](WizLConfiguration1& w, F f, const QString& text) {
        PickByKeyboard(qobject_cast<QComboBox*>(w.control(f)), text);
        QTest::mouseClick(w.control(F::rangemax), Qt::LeftButton);
        QApplication::processEvents();
    };
    const auto limitsOf = [](F f) {
        const DescriptorPtr d = liveItem(slot, f, 1);
        return d->minimum_value + ".." + d->maximum_value;
    };
    // Loop 1 alone, screen 2, and the wizard's working record of a field.
    const auto openLoop1 = [&](WizLConfiguration1& w) {
        EXPECT_TRUE(w.Form_Load(Quad + QStringLiteral("_WIZ_LOOPCONFIG-5")));
        EXPECT_TRUE(ShowActive(w));
        for (int k = 2; k <= 4; ++k)
            if (w.chkloop(k)->isChecked())
                click(w.chkloop(k));
        if (!w.chkloop(1)->isChecked())
            click(w.chkloop(1));
        click(w.cmdCalibNext);
        EXPECT_EQ(w.model().ScreenNumber, 2);
    };
    const auto finish = [&](WizLConfiguration1& w) {
        NextToLastLoopScreen(w);
        ASSERT_EQ(w.model().ScreenNumber, 10);
        click(w.cmdCalibFinish);
        EXPECT_EQ(w.result(), QDialog::Accepted);
    };
    {
        WizLConfiguration1 w(nullptr);
        openLoop1(w);
        choose(w, F::Units, "Degrees Fahrenheit");
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->default_value, "2498");
        EXPECT_EQ(w.model().itemOf(F::rangemin, 1)->default_value, "-328");
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->maximum_value, "2498");
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->minimum_value, "-328");
        while (w.model().ScreenNumber != InfoOf(F::Setpoint1).screen)
            click(w.cmdCalibNext);
        enter(w, F::Setpoint1, "2000");
        EXPECT_EQ(w.model().itemOf(F::Setpoint1, 1)->default_value, "2000");
        finish(w);
    }
    EXPECT_EQ(limitsOf(F::rangemax), "-328..2498");
    EXPECT_EQ(limitsOf(F::Setpoint1), "-328..2498");
    const QString finished = loopRecords(slot, 1);

    const QString path = sample.install.path("data/fahrenheit.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
    ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).whole());
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(loopRecords(slot, 1), finished);
    const QStringList faults = LimitFaults();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

    {
        WizLConfiguration1 w(nullptr);
        openLoop1(w);
        enter(w, F::rangemax, "2400");
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->default_value, "2400");
        choose(w, F::Units, "Degrees Celsius");
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->default_value, "1316") << "2400 degrees F";
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->maximum_value, "1370");
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->minimum_value, "-200");
        enter(w, F::rangemax, "1000");
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->default_value, "1000");
        finish(w);
    }
    EXPECT_EQ(limitsOf(F::rangemax), "-200..1370");
    EXPECT_EQ(liveItem(slot, F::rangemax, 1)->default_value, "1000");
    QStringList others = BoxesButValuesOutside(sample.prompter.boxTexts());
    others.removeIf(NamesRangesReplaced);
    EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
}

} // namespace
