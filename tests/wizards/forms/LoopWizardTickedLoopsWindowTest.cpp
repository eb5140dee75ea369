// The loop wizard's window on the four-loop module of every-module.qrv
// (slot 5): an edit made on a screen where the ticked loops hold different
// values leaves each loop as the same edit made in a pass over that loop
// alone, driven with the mouse and keys as a user does.
#include "wizards/forms/LoopConfigurationWizard.h"

#include "editing/WizardSupport.h"
#include "model/ProgramState.h"
#include "support/ListPick.h"
#include "support/WizardWalk.h"
#include "wizards/forms/WizardWindowSteps.h"
#include "wizards/support/WizardFixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using F = LoopField;
constexpr int QuadSlot = 5;

// One user action: a list's entry picked by keyboard, a box typed into, or
// a check box clicked (text unused).
struct Act {
    F field;
    const char* text;
};

struct Pass {
    QVector<int> loops;
    QVector<Act> acts; // in screen order
};

void act(WizLConfiguration1& w, const Act& a)
{
    QWidget* c = w.control(a.field);
    if (auto* list = qobject_cast<QComboBox*>(c)) {
        PickByKeyboard(list, QString::fromLatin1(a.text));
    } else if (auto* box = qobject_cast<QLineEdit*>(c)) {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(a.text));
    } else {
        ClickLeft(c);
    }
}

// The wizard of slot 5 opened and walked pass by pass, then Finish; false
// when it did not end accepted.
bool runWizard(const QVector<Pass>& passes, bool mendOutside = false)
{
    State().CurrentSlot = QuadSlot;
    WizLConfiguration1 w(nullptr);
    if (!w.Form_Load(Slots().SlotModuleType[QuadSlot] + "_WIZ_LOOPCONFIG-5") || !ShowActive(w))
        return false;
    for (qsizetype p = 0; p < passes.size(); ++p) {
        StartLoopPass(w, passes[p].loops);
        for (const Act& a : passes[p].acts) {
            NextToLoopScreen(w, InfoOf(a.field).screen);
            act(w, a);
        }
        // A value a sensor change left outside its limits is changed to
        // its lowest limit before Next goes on.
        if (mendOutside)
            NextToLastLoopScreen(w);
        else
            NextToLoopScreen(w, 10);
        if (p + 1 < passes.size())
            ClickLeft(w.cmdCalibNext);
    }
    ClickLeft(w.cmdCalibFinish);
    return w.result() == QDialog::Accepted;
}

QString live(F f, int loop)
{
    const LoopFieldInfo& info = InfoOf(f);
    const DescriptorPtr d = FindWizardItem(info.item, QuadSlot, LoopItemInstance(info, loop)).descriptor;
    return d ? d->default_value : QStringLiteral("none");
}

// Loop 2 alone: Auto Easy Tune, Finish. Loops 1 and 2: screen 8 shows loop
// 1's tuning (both clear); Auto Pretune ticked, Finish. Easy Tune goes off
// in loop 2 as in loop 1, though the shown loop never had it on.
TEST(LoopWizardTickedLoopsWindow, TickingOneTuningModeTurnsTheOtherOffInEveryTickedLoop)
{
    SampleConfiguration sample;
    ASSERT_TRUE(sample.open("every-module.qrv"));
    ASSERT_EQ(Slots().SlotModuleType[QuadSlot], "TCMWQD400000");
    ASSERT_TRUE(LoadWizardAddressBuffer());
    ASSERT_TRUE(runWizard({{{2}, {{F::AutoEasyTune, ""}}}}));
    ASSERT_EQ(live(F::AutoEasyTune, 2), "On");
    ASSERT_EQ(live(F::AutoEasyTune, 1), "Off");

    State().CurrentSlot = QuadSlot;
    WizLConfiguration1 w(nullptr);
    ASSERT_TRUE(w.Form_Load("TCMWQD400000_WIZ_LOOPCONFIG-5"));
    ASSERT_TRUE(ShowActive(w));
    StartLoopPass(w, {1, 2});
    NextToLoopScreen(w, 8);
    auto* pretune = qobject_cast<QCheckBox*>(w.control(F::AutoPretune));
    auto* easy = qobject_cast<QCheckBox*>(w.control(F::AutoEasyTune));
    ASSERT_TRUE(pretune && easy);
    EXPECT_FALSE(pretune->isChecked());
    EXPECT_FALSE(easy->isChecked()) << "loop 1's state";
    ClickLeft(pretune);
    EXPECT_FALSE(easy->isChecked());
    EndLoopPass(w, false);
    ClickLeft(w.cmdCalibFinish);
    ASSERT_EQ(w.result(), QDialog::Accepted);
    for (int loop : {1, 2}) {
        EXPECT_EQ(live(F::AutoPretune, loop), "Enabled") << loop;
        EXPECT_EQ(live(F::AutoEasyTune, loop), "Off") << loop;
    }
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
}

struct TickedCase {
    const char* name;
    QVector<Pass> setup; // loops 1 and 2 made to differ
    Act edit;            // made over loops 1 and 2, and over each alone
};

// The same edit in one pass over loops 1 and 2 that differ, and in a pass
// over each alone, ends with the same records, values and limits. (A check
// box is clicked where each loop shows it clear, so that the click means a
// tick in every pass.)
TEST(LoopWizardTickedLoopsWindow, AnEditOverLoopsThatDifferEqualsTheSameEditOverEachAlone)
{
    const TickedCase cases[] = {
        {"loop 2 has Easy Tune on; Auto Pretune ticked", {{{2}, {{F::AutoEasyTune, ""}}}}, {F::AutoPretune, ""}},
        {"loop 1 has Pretune on; Auto Easy Tune ticked", {{{1}, {{F::AutoPretune, ""}}}}, {F::AutoEasyTune, ""}},
        // Loop 1 keeps its own range high under its sensor; chosen again
        // the sensor would work the range out anew.
        {"loop 1 type K with range high 1000, loop 2 type J; type K picked",
         {{{1}, {{F::rangemax, "1000"}}}, {{2}, {{F::InputType, "Type J"}}}},
         {F::InputType, "Type K"}},
        {"loop 2 in Fahrenheit; Fahrenheit picked",
         {{{2}, {{F::Units, "Degrees Fahrenheit"}, {F::rangemax, "2000"}}}},
         {F::Units, "Degrees Fahrenheit"}},
        // An on/off loop has no second band: alone its box is off.
        {"loop 2 on/off; band 2 typed", {{{2}, {{F::ControlType, "On/Off"}}}}, {F::PBand2, "7"}},
    };
    for (const TickedCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ends[2];
        bool accepted[2] = {};
        for (int side = 0; side < 2; ++side) {
            ResetProgramState();
            SampleConfiguration sample;
            ASSERT_TRUE(sample.open("every-module.qrv"));
            ASSERT_TRUE(LoadWizardAddressBuffer());
            for (const Pass& p : c.setup)
                ASSERT_TRUE(runWizard({p}, true));
            const QVector<Pass> passes =
                side == 0 ? QVector<Pass> {{{1, 2}, {c.edit}}} : QVector<Pass> {{{1}, {c.edit}}, {{2}, {c.edit}}};
            // Refused (a value left outside its limits), nothing is copied.
            accepted[side] = runWizard(passes);
            ends[side] = SlotRecords(QuadSlot);
            QStringList others = BoxesButValuesOutside(sample.prompter.boxTexts());
            others.removeIf(NamesRangesReplaced);
            EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
        }
        EXPECT_EQ(accepted[0], accepted[1]);
        EXPECT_EQ(ends[0], ends[1]);
    }
}

// A message box as the user meets it under a window manager: while it is
// up it holds the focus, and the window that raised it gets the focus back,
// with the re-activation reason, only when the window manager activates it
// again after the box is gone.
class BoxTakingTheFocus : public ScriptedPrompter {
public:
    Prompt::Answer messageBox(const QString& text, int style, const QString& title) override
    {
        if (QWidget* active = QApplication::activeWindow()) {
            left_ = active;
            QApplication::setActiveWindow(nullptr);
        }
        return ScriptedPrompter::messageBox(text, style, title);
    }
    // The window manager activates the window the last box left.
    void reactivate()
    {
        if (left_)
            QApplication::setActiveWindow(left_);
        left_ = nullptr;
        QApplication::processEvents();
    }

private:
    QPointer<QWidget> left_;
};

// What came before the picks in the list.
enum class Before {
    Refusal,      // 5000 typed in Range High, refused when the list is clicked
    WindowSwitch, // the list clicked, and the window left and activated again
    Click,        // the list clicked
};

// Loop 1 with Range High 1000 (Celsius), loop 2 in Fahrenheit with Range
// High 2000, then the wizard again over both: `before`, then the entries
// picked in a list of screen 2 one after another, by arrow keys or in the
// list's popup (with the window left and activated again between them
// after a window switch), and Finish.
struct PickEnd {
    QStringList working;  // the working set after the picks
    QStringList records;  // the slot's records after Finish
    QString high1, high2; // loops 1 and 2's Range High after Finish
    QStringList boxes;
};

PickEnd pickInTwoLoops(F field, Before before, const QStringList& picks, bool popup)
{
    ResetProgramState();
    SampleConfiguration sample;
    EXPECT_TRUE(sample.open("every-module.qrv"));
    EXPECT_TRUE(LoadWizardAddressBuffer());
    EXPECT_TRUE(
        runWizard({{{1}, {{F::rangemax, "1000"}}}, {{2}, {{F::Units, "Degrees Fahrenheit"}, {F::rangemax, "2000"}}}}));
    BoxTakingTheFocus prompter;
    State().CurrentSlot = QuadSlot;
    WizLConfiguration1 w(nullptr);
    EXPECT_TRUE(w.Form_Load("TCMWQD400000_WIZ_LOOPCONFIG-5"));
    EXPECT_TRUE(ShowActive(w));
    StartLoopPass(w, {1, 2});
    EXPECT_EQ(w.model().ScreenNumber, 2);
    auto* list = qobject_cast<QComboBox*>(w.control(field));
    if (before == Before::Refusal) {
        auto* high = qobject_cast<QLineEdit*>(w.control(F::rangemax));
        QTest::mouseClick(high, Qt::LeftButton);
        high->selectAll();
        QTest::keyClick(high, Qt::Key_Backspace);
        QTest::keyClicks(high, QStringLiteral("5000"));
    }
    // The click on the list gives it the focus (its popup is left closed).
    list->setFocus(Qt::MouseFocusReason);
    prompter.reactivate();
    const auto windowSwitch = [&] {
        if (before != Before::WindowSwitch)
            return;
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
    };
    windowSwitch();
    EXPECT_TRUE(list->hasFocus());
    for (const QString& pick : picks) {
        const int index = list->findText(pick);
        EXPECT_GE(index, 0) << pick.toStdString();
        if (popup) {
            list->showPopup();
            QAbstractItemView* v = list->view();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(index, 0)).center());
        } else {
            while (list->currentIndex() != index) {
                QTest::keyClick(list, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
                prompter.reactivate();
            }
        }
        prompter.reactivate();
        EXPECT_EQ(list->currentText(), pick);
        windowSwitch();
    }
    PickEnd end;
    end.working = LoopWorkingRecords();
    NextToLastLoopScreen(w);
    prompter.reactivate();
    ClickLeft(w.cmdCalibFinish);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    end.records = SlotRecords(QuadSlot);
    end.high1 = live(F::rangemax, 1);
    end.high2 = live(F::rangemax, 2);
    end.boxes = prompter.boxTexts();
    return end;
}

// A run of picks in one list of screen 2 over loops 1 and 2 ends as its
// last pick alone would, whatever the focus did before: Celsius then
// Fahrenheit leaves loop 2's 2000 °F (not 1999 from a trip through
// Celsius), type J then type K leaves both ranges as they were (not worked
// out anew from the sensor). After the refused 5000 the focus comes back
// to the list only when the window is activated again.
TEST(LoopWizardTickedLoopsWindow, PicksInAListEndAsTheLastPickAloneWhateverTheFocusDidBefore)
{
    struct Case {
        F field;
        QStringList picks;
        const char* high1; // loop 1's Range High after Finish
        const char* high2; // loop 2's
    } cases[] = {
        {F::Units, {"Degrees Celsius", "Degrees Fahrenheit"}, nullptr, "2000"},
        {F::InputType, {"Type J", "Type K"}, "1000", "2000"},
    };
    const char* refused = "Loop 1: Range high takes values from -200 to 1370; 5000 was not stored.";
    for (const Case& c : cases)
        for (const Before before : {Before::Refusal, Before::WindowSwitch, Before::Click})
            for (const bool popup : {false, true}) {
                const char* beforeName = before == Before::Refusal        ? "a refused number"
                                         : before == Before::WindowSwitch ? "a window switch"
                                                                          : "a click";
                SCOPED_TRACE(QStringLiteral("%1 after %2, by %3")
                                 .arg(InfoOf(c.field).name, beforeName, popup ? "popup" : "keys")
                                 .toStdString());
                const PickEnd alone = pickInTwoLoops(c.field, before, {c.picks.last()}, true);
                const PickEnd run = pickInTwoLoops(c.field, before, c.picks, popup);
                EXPECT_EQ(run.boxes.contains(refused), before == Before::Refusal) << run.boxes.join('\n').toStdString();
                if (c.high1)
                    EXPECT_EQ(run.high1, QString::fromLatin1(c.high1));
                EXPECT_EQ(run.high2, QString::fromLatin1(c.high2));
                EXPECT_EQ(run.working, alone.working);
                EXPECT_EQ(run.records, alone.records);
            }
}

// What the user does between two picks in the Units list of screen 2.
enum class Between {
    BoxPassed,  // Tab into Range High and Shift+Tab back, nothing typed
    ListPassed, // Shift+Tab into Input Type and Tab back, nothing picked
    NextBack,   // Next, then Back, and a click on the list
    BoxTyped,   // 1000 typed into Range High and Shift+Tab back
};

// Loop 2 alone in Fahrenheit with Range High 2000, then the wizard again
// over loops 1 and 2: a click into Range High, Shift+Tab to Units, Down
// (Celsius), `between`, Down (Fahrenheit), Finish. Looking changes nothing:
// the run of picks goes on and ends as Fahrenheit alone, loop 2 keeps 2000
// (not 1999 from a trip through Celsius at whole degrees). A stored value
// ends the run: the second pick converts what the first pick and the typed
// value left.
TEST(LoopWizardTickedLoopsWindow, LookingBetweenTwoPicksLeavesTheSecondAsTheOnlyOne)
{
    struct Case {
        const char* name;
        Between between;
        const char* high1; // loops 1 and 2's Range High after Finish
        const char* high2;
    } cases[] = {
        {"Range High passed", Between::BoxPassed, "2498", "2000"},
        {"Input Type passed", Between::ListPassed, "2498", "2000"},
        {"Next and Back", Between::NextBack, "2498", "2000"},
        {"Range High typed", Between::BoxTyped, "1832", "1832"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        SampleConfiguration sample;
        ASSERT_TRUE(sample.open("every-module.qrv"));
        ASSERT_TRUE(LoadWizardAddressBuffer());
        ASSERT_TRUE(runWizard({{{2}, {{F::Units, "Degrees Fahrenheit"}, {F::rangemax, "2000"}}}}));
        ASSERT_EQ(live(F::rangemax, 1), "1370");
        ASSERT_EQ(live(F::rangemax, 2), "2000");

        State().CurrentSlot = QuadSlot;
        WizLConfiguration1 w(nullptr);
        ASSERT_TRUE(w.Form_Load("TCMWQD400000_WIZ_LOOPCONFIG-5"));
        ASSERT_TRUE(ShowActive(w));
        StartLoopPass(w, {1, 2});
        ASSERT_EQ(w.model().ScreenNumber, 2);
        auto* units = qobject_cast<QComboBox*>(w.control(F::Units));
        auto* high = qobject_cast<QLineEdit*>(w.control(F::rangemax));
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        QTest::mouseClick(high, Qt::LeftButton);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(units->hasFocus());
        key(Qt::Key_Down);
        ASSERT_EQ(units->currentText(), "Degrees Celsius");
        switch (c.between) {
        case Between::BoxPassed:
            key(Qt::Key_Tab);
            ASSERT_TRUE(high->hasFocus());
            key(Qt::Key_Tab, Qt::ShiftModifier);
            break;
        case Between::ListPassed:
            key(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_TRUE(w.control(F::InputType)->hasFocus());
            key(Qt::Key_Tab);
            break;
        case Between::NextBack:
            ClickLeft(w.cmdCalibNext);
            ASSERT_EQ(w.model().ScreenNumber, 3);
            ClickLeft(w.cmdCalibPrev);
            ASSERT_EQ(w.model().ScreenNumber, 2);
            units->setFocus(Qt::MouseFocusReason);
            break;
        case Between::BoxTyped:
            key(Qt::Key_Tab);
            high->selectAll();
            QTest::keyClicks(high, "1000");
            key(Qt::Key_Tab, Qt::ShiftModifier);
            break;
        }
        ASSERT_TRUE(units->hasFocus());
        ASSERT_EQ(units->currentText(), "Degrees Celsius");
        key(Qt::Key_Down);
        ASSERT_EQ(units->currentText(), "Degrees Fahrenheit");
        NextToLastLoopScreen(w);
        ClickLeft(w.cmdCalibFinish);
        ASSERT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(live(F::rangemax, 1), QString::fromLatin1(c.high1));
        EXPECT_EQ(live(F::rangemax, 2), QString::fromLatin1(c.high2));
        QStringList others = BoxesButValuesOutside(sample.prompter.boxTexts());
        others.removeIf(NamesRangesReplaced);
        EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
    }
}

// Loop 1 alone (Celsius, Range High 1370), screen 2: a number typed into
// Range High and left there (no Tab), then the wizard window loses
// activation and the wheel turns one notch over Units. The change of the
// list first stores the typed number (or refuses it with its box, as Next
// does), then converts: 1200 becomes 2192 °F, a refused 5000 leaves 1370 to
// become 2498.
TEST(LoopWizardTickedLoopsWindow, AWheelTurnOverAListStoresTheTypedNumberFirst)
{
    struct Case {
        const char* name;
        const char* typed;
        bool active;    // the wizard window still active
        bool focusMove; // the wheel gives the list the focus
        const char* high;
        const char* box; // the refusal, if any
    } cases[] = {
        {"inactive window", "1200", false, false, "2192", nullptr},
        {"inactive window, focus to the list", "1200", false, true, "2192", nullptr},
        {"active window", "1200", true, true, "2192", nullptr},
        {"inactive window, refused", "5000", false, false, "2498",
         "Loop 1: Range high takes values from -200 to 1370; 5000 was not stored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        SampleConfiguration sample;
        ASSERT_TRUE(sample.open("every-module.qrv"));
        State().CurrentSlot = QuadSlot;
        WizLConfiguration1 w(nullptr);
        ASSERT_TRUE(w.Form_Load("TCMWQD400000_WIZ_LOOPCONFIG-5"));
        ASSERT_TRUE(ShowActive(w));
        StartLoopPass(w, {1});
        ASSERT_EQ(w.model().ScreenNumber, 2);
        auto* units = qobject_cast<QComboBox*>(w.control(F::Units));
        auto* high = qobject_cast<QLineEdit*>(w.control(F::rangemax));
        ASSERT_EQ(units->currentText(), "Degrees Celsius");
        ASSERT_EQ(high->text(), "1370");
        QTest::mouseClick(high, Qt::LeftButton);
        high->selectAll();
        QTest::keyClicks(high, c.typed);
        if (!c.active) {
            QApplication::setActiveWindow(nullptr);
            QApplication::processEvents();
        }
        if (c.focusMove)
            units->setFocus(Qt::MouseFocusReason);
        const QPointF at(5, units->height() / 2.0);
        QWheelEvent notch(at, units->mapToGlobal(at), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(units, &notch);
        QApplication::processEvents();
        EXPECT_EQ(units->currentText(), "Degrees Fahrenheit");
        EXPECT_EQ(high->text(), QString::fromLatin1(c.high));
        EXPECT_EQ(w.model().itemOf(F::rangemax, 1)->default_value, QString::fromLatin1(c.high));
        QStringList boxes = BoxesButValuesOutside(sample.prompter.boxTexts());
        boxes.removeIf(NamesRangesReplaced);
        EXPECT_EQ(boxes, c.box ? QStringList {QString::fromLatin1(c.box)} : QStringList {});
        ClickLeft(w.cmdCalibCancel);
    }
}

// How a list's entry is picked: in its popup with the mouse, or with the
// End or Home key on the focused list.
enum class PickBy {
    Mouse,
    End,
    Home,
};

// In the installation's value-list file of a module (both locale variants
// hold one), the entries of one record replaced by others, so that one loop
// offers less than the others.
bool narrowList(const TempInstallation& install, const QString& separator, const QString& module, int record,
                const QString& entries, const QString& codes)
{
    const QString variant = separator == QLatin1String(",") ? QStringLiteral("Eu") : QStringLiteral("En");
    const QString relative = QStringLiteral("data/Drivers/%1/%2/%1_prmv_%2.xml").arg(module, variant);
    QFile file(install.path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString head = QStringLiteral("<CM_Record_Number>%1</CM_Record_Number>").arg(record);
    const qsizetype at = text.indexOf(head);
    const qsizetype from = text.indexOf(QLatin1String("<Value_Description>"), at);
    const qsizetype to = text.indexOf(QLatin1String("</Value_List>"), at);
    if (at < 0 || from < 0 || to < 0)
        return false;
    text.replace(from, to - from,
                 QStringLiteral("<Value_Description>%1</Value_Description>\n    <Value_List>%2").arg(entries, codes));
    install.write(relative, text.toUtf8());
    return true;
}

// A pick in a list over ticked loops goes to each loop whose own list offers
// the entry and leaves the others as they were; one message names each loop
// the pick did not reach with the entry it keeps, as a refused number names
// its loop, and the list shows no entry while the loops hold different ones.
// Finish copies what each loop then holds. The Quench Tank's loops offer
// their own outputs (Output 1 and 2, 3 and 4, 5 and 6) and hold Output 1, 3
// and 5; the other rows give one loop a list without the entry picked.
TEST(LoopWizardTickedLoopsWindow, APickThatALoopDoesNotOfferIsNamedWithWhatTheLoopKeeps)
{
    struct Narrowed {
        int record;
        const char *entries, *codes;
    };
    struct Case {
        const char* name;
        const char* module;
        QVector<int> loops;
        F field;
        PickBy by;
        const char* pick;
        std::optional<Narrowed> narrowed;
        QStringList named; // the message's lines
        bool ranges;       // after them, what the pick set in the loops it reached
        QStringList after; // each ticked loop's entry after Finish, in order
        bool modified;     // Finish changed the module
    } cases[] = {
        {"Control Output 2 by mouse",
         "TCMTRI300000",
         {1, 2, 3},
         F::ControlOutput,
         PickBy::Mouse,
         "Output 2",
         {},
         {"Loop 2: Control output does not offer Output 2; it keeps Output 3.",
          "Loop 3: Control output does not offer Output 2; it keeps Output 5."},
         false,
         {"Output 2", "Output 3", "Output 5"},
         true},
        {"Control Output 2 by End",
         "TCMTRI300000",
         {1, 2, 3},
         F::ControlOutput,
         PickBy::End,
         "Output 2",
         {},
         {"Loop 2: Control output does not offer Output 2; it keeps Output 3.",
          "Loop 3: Control output does not offer Output 2; it keeps Output 5."},
         false,
         {"Output 2", "Output 3", "Output 5"},
         true},
        // Loop 1 holds the entry already: the pick reaches no loop.
        {"Control Output 1 by Home",
         "TCMTRI300000",
         {1, 3},
         F::ControlOutput,
         PickBy::Home,
         "Output 1",
         {},
         {"Loop 3: Control output does not offer Output 1; it keeps Output 5."},
         false,
         {"Output 1", "Output 5"},
         false},
        {"sensor Pt100 that loop 2 lacks, by mouse",
         "TCMTRI300000",
         {1, 2, 3},
         F::InputType,
         PickBy::Mouse,
         "Pt100",
         Narrowed {10, "Type J;Type K;Type T;Linear 4 to 20 mA;#", "0;1;2;4;#"},
         {"Loop 2: Input type does not offer Pt100; it keeps Type K."},
         true,
         {"Pt100", "Type K", "Pt100"},
         true},
        {"Fahrenheit that loop 2 lacks, by End",
         "TCMWQD400000",
         {1, 2},
         F::Units,
         PickBy::End,
         "Degrees Fahrenheit",
         Narrowed {13, "Degrees Celsius;#", "0;#"},
         {"Loop 2: Units does not offer Degrees Fahrenheit; it keeps Degrees Celsius."},
         true,
         {"Degrees Fahrenheit", "Degrees Celsius"},
         true},
    };
    for (const char* separator : {".", ","})
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(c.name, separator).toStdString());
            ResetProgramState();
            SampleConfiguration sample(QString::fromLatin1(separator));
            if (c.narrowed)
                ASSERT_TRUE(narrowList(sample.install, separator, c.module, c.narrowed->record, c.narrowed->entries,
                                       c.narrowed->codes));
            ASSERT_TRUE(sample.open("every-module.qrv"));
            ASSERT_TRUE(LoadWizardAddressBuffer());
            const int slot = SlotHolding(c.module);
            ASSERT_NE(slot, 0);
            const auto entryOf = [&](int loop) {
                const LoopFieldInfo& info = InfoOf(c.field);
                const DescriptorPtr d = FindWizardItem(info.item, slot, LoopItemInstance(info, loop)).descriptor;
                return d ? d->default_value : QStringLiteral("none");
            };
            QStringList before;
            for (const int loop : c.loops)
                before << entryOf(loop);

            State().CurrentSlot = static_cast<qint16>(slot);
            WizLConfiguration1 w(nullptr);
            ASSERT_TRUE(w.Form_Load(QStringLiteral("%1_WIZ_LOOPCONFIG-%2").arg(c.module).arg(slot)));
            ASSERT_TRUE(ShowActive(w));
            StartLoopPass(w, c.loops);
            NextToLoopScreen(w, InfoOf(c.field).screen);
            auto* list = qobject_cast<QComboBox*>(w.control(c.field));
            ASSERT_TRUE(list);
            // The list shows an entry where the ticked loops hold the same.
            QStringList held = before;
            held.removeDuplicates();
            ASSERT_EQ(list->currentText(), held.size() == 1 ? held.first() : QString());
            sample.prompter.clear();
            switch (c.by) {
            case PickBy::Mouse: ASSERT_TRUE(PickFromListByMouse(list, QString::fromLatin1(c.pick))); break;
            case PickBy::End:
            case PickBy::Home:
                list->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(list, c.by == PickBy::End ? Qt::Key_End : Qt::Key_Home);
                break;
            }
            QApplication::processEvents();

            // One message: the loops the pick did not reach, then what it
            // set in the loops it reached (a new sensor's range, a converted
            // range) and the values that left outside their limits there.
            const QString box = sample.prompter.boxTexts().join(QStringLiteral("\n--\n"));
            EXPECT_EQ(sample.prompter.boxTexts().size(), 1) << box.toStdString();
            const QStringList lines = box.split(QStringLiteral("\r\n"));
            EXPECT_EQ(lines.mid(0, c.named.size()), c.named) << box.toStdString();
            QString rest = lines.mid(c.named.size()).join(QStringLiteral("\r\n"));
            if (const qsizetype cut = rest.indexOf(QLatin1String("\r\nAfter this change")); cut >= 0)
                rest.truncate(cut);
            EXPECT_EQ(!rest.isEmpty(), c.ranges) << box.toStdString();
            if (c.ranges)
                EXPECT_TRUE(NamesRangesReplaced(rest)) << box.toStdString();
            EXPECT_EQ(list->currentText(), "") << "the loops hold different entries";
            EXPECT_EQ(w.model().field(c.field).text, "");

            sample.prompter.clear();
            NextToLastLoopScreen(w);
            ClickLeft(w.cmdCalibFinish);
            ASSERT_EQ(w.result(), QDialog::Accepted);
            QStringList after;
            for (const int loop : c.loops)
                after << entryOf(loop);
            EXPECT_EQ(after, c.after) << "before: " << before.join(", ").toStdString();
            EXPECT_EQ(Flags().ConfigurationModified, c.modified);
            EXPECT_TRUE(BoxesButValuesOutside(sample.prompter.boxTexts()).isEmpty())
                << sample.prompter.boxTexts().join('\n').toStdString();
        }
}

} // namespace
