// The loop wizard's window after a change of a loop's sensor or units: a
// pick shows at once the range it stored, and a setpoint or alarm value the
// change leaves outside the loop's new limits is kept, named, and holds the
// user on its screen until it is changed.
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/WizardWindowSteps.h"
#include "support/WizardWalk.h"

#include "editing/WizardSupport.h"
#include "model/ProgramState.h"
#include "wizards/support/WizardFixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using F = LoopField;

class LoopWizardSensorChange : public ::testing::Test {
protected:
    // The wizard of the module in `slot`, shown active.
    std::unique_ptr<WizLConfiguration1> open(int slot)
    {
        State().CurrentSlot = static_cast<qint16>(slot);
        auto w = std::make_unique<WizLConfiguration1>(nullptr);
        EXPECT_TRUE(w->Form_Load(Slots().SlotModuleType[slot] + "_WIZ_LOOPCONFIG-" + QString::number(slot)));
        EXPECT_TRUE(ShowActive(*w));
        return w;
    }
    static void click(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2)); }
    static QLineEdit* box(WizLConfiguration1& w, F f) { return qobject_cast<QLineEdit*>(w.control(f)); }
    static QComboBox* list(WizLConfiguration1& w, F f) { return qobject_cast<QComboBox*>(w.control(f)); }
    // The user clicks into a box, empties it and types; the box keeps the focus.
    static void type(WizLConfiguration1& w, F f, const QString& text)
    {
        QLineEdit* b = box(w, f);
        QTest::mouseClick(b, Qt::LeftButton);
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Backspace);
        QTest::keyClicks(b, text);
    }
    // Loop k's live record of a field: "value max..min".
    static QString live(int slot, F f, int loop)
    {
        const LoopFieldInfo& info = InfoOf(f);
        const WizardItemMatch m = FindWizardItem(info.item, slot, LoopItemInstance(info, loop));
        if (!m)
            return QStringLiteral("none");
        return m.descriptor->default_value + " " + m.descriptor->maximum_value + ".." + m.descriptor->minimum_value;
    }

    SampleConfiguration sample;
};

// A pick on screen 2 - by arrow key, or by mouse in the list's popup - with
// the focus still on the list: the range boxes show at once what the pick
// stored (a new sensor's range; a range converted to new units), and that
// is what the loop holds.
TEST_F(LoopWizardSensorChange, APickOnScreenTwoShowsAtOnceTheRangeItStored)
{
    struct Case {
        const char* file;
        const char* module;
        F field;
        const char* pick;
        const char* high;
        const char* low;
    } cases[] = {
        {"full-system.qrv", "TCMTRI300000", F::InputType, "Type T", "400", "-200"},
        {"every-module.qrv", "TCMWQD400000", F::Units, "Degrees Fahrenheit", "2498", "-328"},
    };
    for (const Case& c : cases)
        for (const bool mouse : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 by %3").arg(c.module, c.pick, mouse ? "mouse" : "key").toStdString());
            ResetProgramState();
            SampleConfiguration sample;
            ASSERT_TRUE(sample.open(c.file));
            const int slot = SlotHolding(c.module);
            ASSERT_NE(slot, 0);
            auto w = open(slot);
            click(w->cmdCalibNext);
            ASSERT_EQ(w->model().ScreenNumber, 2);
            QComboBox* l = list(*w, c.field);
            ASSERT_TRUE(l);
            if (mouse) {
                l->showPopup();
                QAbstractItemView* v = l->view();
                const QModelIndex entry = v->model()->index(l->findText(c.pick), 0);
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(entry).center());
            } else {
                PickByKeyboard(l, c.pick);
            }
            QApplication::processEvents();
            ASSERT_EQ(l->currentText(), c.pick);
            EXPECT_EQ(box(*w, F::rangemax)->text(), c.high);
            EXPECT_EQ(box(*w, F::rangemin)->text(), c.low);
            EXPECT_EQ(w->model().itemOf(F::rangemax, 1)->default_value, c.high);
            EXPECT_EQ(w->model().itemOf(F::rangemin, 1)->default_value, c.low);
            click(w->cmdCalibCancel);
        }
}

// Quench Tank loop 1 (type K): alarm 1's value and both setpoints at 950,
// Finish. The wizard again, screen 2, type T (range -200 to 400): one
// message names the range high the sensor set (its low stays -200) and the
// three values, which are kept. Screen 4 and then screen
// 7 each say so again and stay while they hold one; once changed to 300,
// Next goes on and Finish stores type T with the new values.
TEST_F(LoopWizardSensorChange, ValuesASensorChangeLeavesOutsideAreNamedAndHoldTheirScreen)
{
    ASSERT_TRUE(sample.open("full-system.qrv"));
    const int slot = SlotHolding("TCMTRI300000");
    ASSERT_NE(slot, 0);
    const QVector<F> values = {F::Alarm1Value, F::Setpoint1, F::Setpoint2};
    {
        auto w = open(slot);
        click(w->cmdCalibNext);
        while (w->model().ScreenNumber != 10) {
            for (const F f : values)
                if (InfoOf(f).screen == w->model().ScreenNumber)
                    type(*w, f, "950");
            click(w->cmdCalibNext);
        }
        click(w->cmdCalibFinish);
        ASSERT_EQ(w->result(), QDialog::Accepted);
    }
    ASSERT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    for (const F f : values)
        ASSERT_EQ(live(slot, f, 1), "950 1370..-200") << InfoOf(f).name;

    auto w = open(slot);
    click(w->cmdCalibNext);
    PickByKeyboard(list(*w, F::InputType), "Type T");
    click(box(*w, F::rangemax)); // the list loses the focus
    auto line = [](F f) {
        QString caption = LangText(InfoOf(f).labelKey).trimmed();
        if (caption.endsWith(':'))
            caption.chop(1);
        return QStringLiteral("Loop 1: %1 950 (limits -200 to 400)").arg(caption);
    };
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"This change also set these values, as the module's driver relates them to it:\r\n"
                           "Quench Tank, Input 1, Range High: was 1370, now 400\r\n"
                           "After this change these values lie outside their limits. They were kept as they are; "
                           "change them before you go on.\r\n"
                           + line(F::Alarm1Value) + "\r\n" + line(F::Setpoint1) + "\r\n" + line(F::Setpoint2)});
    sample.prompter.clear();

    while (w->model().ScreenNumber != 4)
        click(w->cmdCalibNext);
    EXPECT_EQ(box(*w, F::Alarm1Value)->text(), "950") << "kept";
    click(w->cmdCalibNext);
    EXPECT_EQ(WizardPage(*w), "screen4 BN-") << "screen 4 holds a value outside its limits";
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"These values lie outside their limits; change them before you go on.\r\n"
                           + line(F::Alarm1Value)});
    type(*w, F::Alarm1Value, "300");
    click(w->cmdCalibNext);
    EXPECT_EQ(WizardPage(*w), "screen5 BN-");
    while (w->model().ScreenNumber != 7)
        click(w->cmdCalibNext);
    sample.prompter.clear();
    click(w->cmdCalibNext);
    EXPECT_EQ(WizardPage(*w), "screen7 BN-");
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"These values lie outside their limits; change them before you go on.\r\n"
                           + line(F::Setpoint1) + "\r\n" + line(F::Setpoint2)});
    type(*w, F::Setpoint1, "300");
    type(*w, F::Setpoint2, "300");
    sample.prompter.clear();
    while (w->model().ScreenNumber != 10)
        click(w->cmdCalibNext);
    click(w->cmdCalibFinish);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    EXPECT_EQ(live(slot, F::InputType, 1), "Type T 32767..0");
    for (const F f : values)
        EXPECT_EQ(live(slot, f, 1), "300 400..-200") << InfoOf(f).name;
}

// The four-loop module's loop 1 with a range of its own (1000 under type K;
// 2000 after Fahrenheit). The arrow keys move its sensor or units list one
// entry on and back with the focus on the list: each entry is stored as it
// shows, and back on the first entry the loop holds what it held, not a
// range worked out from the sensor again or converted through Celsius (2000
// would come back 1999). Passed over and back by the popup the same.
TEST_F(LoopWizardSensorChange, EntriesPassedOnTheWayLeaveNothingBehind)
{
    struct Case {
        F field;
        const char* setUnits; // picked before the range is typed
        const char* range;
    } cases[] = {
        {F::InputType, nullptr, "1000"},
        {F::Units, "Degrees Fahrenheit", "2000"},
    };
    for (const Case& c : cases)
        for (const bool popup : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 by %2").arg(InfoOf(c.field).name, popup ? "popup" : "keys").toStdString());
            ResetProgramState();
            SampleConfiguration sample;
            ASSERT_TRUE(sample.open("every-module.qrv"));
            const int slot = SlotHolding("TCMWQD400000");
            ASSERT_NE(slot, 0);
            auto w = open(slot);
            click(w->cmdCalibNext);
            ASSERT_EQ(w->model().ScreenNumber, 2);
            if (c.setUnits)
                PickByKeyboard(list(*w, F::Units), c.setUnits);
            type(*w, F::rangemax, c.range);
            QComboBox* l = list(*w, c.field);
            l->setFocus(Qt::BacktabFocusReason); // Shift+Tab from the range box
            QApplication::processEvents();
            ASSERT_TRUE(l->hasFocus());
            const QStringList held = LoopWorkingRecords();
            ASSERT_EQ(box(*w, F::rangemax)->text(), c.range);
            const int first = l->currentIndex();
            const int other = first + 1 < l->count() ? first + 1 : first - 1;
            for (const int index : {other, first}) {
                if (popup) {
                    l->showPopup();
                    QAbstractItemView* v = l->view();
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                                      v->visualRect(v->model()->index(index, 0)).center());
                } else {
                    QTest::keyClick(l, index > l->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
                }
                QApplication::processEvents();
                ASSERT_EQ(l->currentIndex(), index);
                if (index == other)
                    EXPECT_NE(LoopWorkingRecords(), held) << "the entry passed is stored as it shows";
            }
            EXPECT_EQ(box(*w, F::rangemax)->text(), c.range);
            EXPECT_EQ(LoopWorkingRecords(), held);
            click(box(*w, F::rangemin)); // the list is left
            EXPECT_EQ(LoopWorkingRecords(), held);
            click(w->cmdCalibCancel);
        }
}

// Tunnel Kiln loop 1 (type K, Celsius) with Range High 1000, Setpoint 1 200
// and alarm 1's value 100: Fahrenheit picked on screen 2. Only the range
// converts (1000 to 1832, -200 to -328); the setpoints and alarm values
// keep their numbers, now read in Fahrenheit. One box names both, each with
// its place; Finish stores the converted range and the kept numbers.
TEST_F(LoopWizardSensorChange, AUnitsSwitchNamesInOneBoxWhatItConvertedAndTheTemperaturesItKept)
{
    ASSERT_TRUE(sample.open("every-module.qrv"));
    const int slot = SlotHolding("TCMWQD400000");
    ASSERT_NE(slot, 0);
    ASSERT_TRUE(LoadWizardAddressBuffer());
    const auto setLive = [slot](F f, const QString& value) {
        const LoopFieldInfo& info = InfoOf(f);
        const DescriptorPtr d = FindWizardItem(info.item, slot, LoopItemInstance(info, 1)).descriptor;
        ASSERT_TRUE(d) << info.name;
        d->default_value = d->raw_Value = value;
    };
    setLive(F::rangemax, "1000");
    setLive(F::Setpoint1, "200");
    setLive(F::Alarm1Value, "100");
    sample.prompter.clear();

    auto w = open(slot);
    click(w->cmdCalibNext);
    ASSERT_EQ(w->model().ScreenNumber, 2);
    ASSERT_EQ(box(*w, F::rangemax)->text(), "1000");
    PickByKeyboard(list(*w, F::Units), "Degrees Fahrenheit");
    EXPECT_EQ(box(*w, F::rangemax)->text(), "1832");
    EXPECT_EQ(box(*w, F::rangemin)->text(), "-328");
    const QString in = " now read in degrees Fahrenheit";
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"This change also set these values, as the module's driver relates them to it:\r\n"
                           "Tunnel Kiln, Input 1, Range High: was 1000, now 1832\r\n"
                           "Tunnel Kiln, Input 1, Range Low: was -200, now -328\r\n"
                           "A change of units converts only the range. These temperatures keep their numbers, which "
                           "the module now reads in the new units; change them where they should stay the same "
                           "temperature:\r\n"
                           "Tunnel Kiln, Control 1, Setpoint: kept as 200,"
                           + in + "\r\nTunnel Kiln, Control 1, Setpoint Ramp Rate: kept as 0.0," + in
                           + "\r\nTunnel Kiln, Control 1, Setpoint 2: kept as 50," + in
                           + "\r\nTunnel Kiln, Alarms 1, Alarm Setpoint: kept as 100," + in
                           + "\r\nTunnel Kiln, Alarms 1, Alarm Hysteresis: kept as 2.0," + in
                           + "\r\nTunnel Kiln, Alarms 2, Alarm Setpoint: kept as 10," + in
                           + "\r\nTunnel Kiln, Alarms 2, Alarm Hysteresis: kept as 2.0," + in});
    sample.prompter.clear();
    click(box(*w, F::rangemin)); // the list is left: nothing more is said
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();

    while (w->model().ScreenNumber != 10)
        click(w->cmdCalibNext);
    click(w->cmdCalibFinish);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(live(slot, F::rangemax, 1), "1832 2498..-328");
    EXPECT_EQ(live(slot, F::Setpoint1, 1).section(' ', 0, 0), "200");
    EXPECT_EQ(live(slot, F::Alarm1Value, 1).section(' ', 0, 0), "100");
}

} // namespace
