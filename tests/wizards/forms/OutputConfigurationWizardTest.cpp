// The output configuration wizard's window driven offscreen: the three-loop
// module's walk by keyboard and mouse, Finish, and a send that carries what
// Finish stored; the one-loop module's type list; Cancel.
#include "wizards/forms/OutputConfigurationWizard.h"
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/WizardWindowSteps.h"

#include "editing/ValueEdit.h"
#include "link/support/ScriptedDevice.h"
#include "model/ProgramState.h"
#include "support/TestViewHost.h"
#include "transfer/SendRecipe.h"
#include "transfer/TransferProgress.h"
#include "editing/WizardSupport.h"
#include "wizards/forms/WizardLaunchers.h"
#include "wizards/support/WizardFixtures.h"
#include "support/WizardWalk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int OneLoop = 1;    // TCMSGL100000
constexpr int ThreeLoops = 4; // TCMTRI300000

class OutputWizardWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sample.open("full-system.qrv")); }

    std::unique_ptr<WizOConfiguration1> open(int slot)
    {
        State().CurrentSlot = static_cast<qint16>(slot);
        auto w = std::make_unique<WizOConfiguration1>(nullptr);
        EXPECT_TRUE(w->Form_Load(Slots().SlotModuleType[slot] + "_WIZ_OUTPUTCONFIG-" + QString::number(slot)));
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QString page(WizOConfiguration1& w) { return WizardPage(w); }
    static void pick(QComboBox* list, const QString& text) { PickByKeyboard(list, text); }
    static QString live(int slot, const char* id, int n, int word = 0)
    {
        const WizardItemMatch m = FindWizardItem(id, slot, static_cast<qint16>(n - 1));
        const DescriptorPtr d = LiveDescriptors().Item(m.position + word);
        return d->default_value + "/" + d->raw_Value;
    }

    SampleConfiguration sample;
};

TEST_F(OutputWizardWindow, ThreeLoopModuleFinishAndSend)
{
    auto w = open(ThreeLoops);
    EXPECT_EQ(w->windowTitle(), LangText("OCWZ1"));
    EXPECT_EQ(page(*w), "screen1 -N-");
    EXPECT_FALSE(w->OutputType->isVisible()); // no type list beyond one loop
    EXPECT_EQ(w->OutputUsage->currentText(), "Heat Power");
    EXPECT_EQ(w->label("lblscreen1lbl1")->text(), "Output 1 usage");

    // Output 1 becomes a bus-power output of loop 3, cycling every 2 s:
    // the list's choice is stored when Enter presses Next.
    pick(w->OutputUsage, "Bus Power");
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_EQ(page(*w), "screen2 BN-");
    pick(w->LoopList, "Loop 3");
    pick(w->OutputCycle, "2 s");
    QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    EXPECT_EQ(page(*w), "screen1 BN-");
    EXPECT_EQ(w->model().outputNumber(), 2);

    // Output 2 becomes an alarm output: loop 2's Alarm 1 and loop alarm,
    // loop 3's short-circuit alarm.
    pick(w->OutputUsage, "Alarm Inverted");
    QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    EXPECT_EQ(page(*w), "screen3 BN-");
    EXPECT_FALSE(w->alarmBox(Alarm1, 3)->isEnabled());
    EXPECT_TRUE(w->alarmBox(SCHBAlarm, 2)->isEnabled());
    EXPECT_EQ(w->label("lblscreen3lbl4")->text(), LangText("OCWZ12"));
    for (auto [row, column] : {std::pair {Alarm1, 1}, std::pair {LoopAlarm, 1}, std::pair {SCHBAlarm, 2}})
        QTest::mouseClick(w->alarmBox(row, column), Qt::LeftButton);
    // The focus is still on the last box: the commit layer builds the words
    // before Next moves on.
    w->alarmBox(SCHBAlarm, 2)->setFocus();
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_EQ(w->model().alarmWord(2, 2), "5");
    EXPECT_EQ(w->model().alarmWord(3, 2), "32");

    // The rest as they are, to the last page.
    while (w->cmdCalibNext->isEnabled())
        QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    EXPECT_EQ(page(*w), "screen3 B-F");
    // Alarm pages shown but not touched store no words.
    for (int n : {4, 5, 6})
        EXPECT_EQ(w->model().alarmWord(1, n), "") << n;
    QTest::mouseClick(w->cmdCalibFinish, Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    EXPECT_TRUE(Flags().ConfigurationModified);

    // The live values, by hand: output, usage, loop, cycle time, words 1-4.
    const QStringList expected = {
        "1 Bus Power/3 Loop 3/2 2 s/20 0/0 0/0 0/0 0/0",
        "2 Alarm Inverted/5 Loop 2/1 1 s/10 0/0 5/5 32/32 0/0", // loop and cycle kept from the live set
        "3 Heat Power/1 Loop 3/2 1 s/10 0/0 0/0 0/0 0/0",
        "4 Alarm/4 Loop 1/0 1 s/10 5/5 0/0 0/0 0/0",
        "5 Alarm/4 Loop 2/1 1 s/10 0/0 5/5 0/0 0/0",
        "6 Alarm/4 Loop 3/2 1 s/10 0/0 0/0 5/5 0/0",
    };
    QStringList actual;
    for (int n = 1; n <= 6; ++n)
        actual << QString("%1 %2 %3 %4 %5 %6 %7 %8")
                      .arg(n)
                      .arg(live(ThreeLoops, "WizOC1", n), live(ThreeLoops, "WizOC2", n), live(ThreeLoops, "WizOC3", n),
                           live(ThreeLoops, "WizOC4", n), live(ThreeLoops, "WizOC4", n, 1),
                           live(ThreeLoops, "WizOC4", n, 2), live(ThreeLoops, "WizOC4", n, 3));
    EXPECT_EQ(actual, expected);

    // A send to the device carries the new codes and words (slot 4, class 1,
    // instance = output - 1: usage at parameter 2, words at 6 to 9).
    ScriptedDevice device;
    ASSERT_EQ(SendToScriptedDevice(device).outcome, SendOutcome::Sent);
    auto reg = [](int output, int parameter) { return quint16(0x4000 + 0x100 + (output - 1) * 32 + parameter); };
    EXPECT_EQ(device.reg(0x60, reg(1, 2)), 3);  // Bus Power
    EXPECT_EQ(device.reg(0x60, reg(1, 3)), 2);  // loop 3
    EXPECT_EQ(device.reg(0x60, reg(1, 4)), 20); // 2 s
    EXPECT_EQ(device.reg(0x60, reg(2, 2)), 5);  // Alarm Inverted
    EXPECT_EQ(device.reg(0x60, reg(2, 7)), 5);
    EXPECT_EQ(device.reg(0x60, reg(2, 8)), 32);
}

TEST_F(OutputWizardWindow, OneLoopTypeListNarrowsTheUsages)
{
    auto w = open(OneLoop);
    ASSERT_TRUE(w->OutputType->isVisible());
    EXPECT_EQ(w->label("lblscreen1lbl2")->text(), "Output 1 type");
    EXPECT_EQ(w->OutputUsage->count(), 6);
    pick(w->OutputType, "Analogue");
    w->OutputUsage->setFocus(); // the type list loses the focus: its editor runs
    QApplication::processEvents();
    EXPECT_EQ(w->OutputUsage->count(), 4);
    EXPECT_EQ(w->OutputUsage->currentText(), "Heat Power");
    EXPECT_EQ(w->OutputType->currentText(), "Analogue");
    QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    EXPECT_EQ(page(*w), "screen2 BN-");
    EXPECT_EQ(w->OutputCycle->count(), 3);
    EXPECT_EQ(w->OutputCycle->currentIndex(), -1); // the live 20 s is not offered
    // Cancel by Escape changes nothing in the module.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(live(OneLoop, "WizOC5", 1), "Relay/0");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// The Dryer's output 1 with "Alarm Inverted" and "60 s", its type picked
// from Relay to Analogue, Next to the end and Finish: one box names the
// usage and the cycle time the type's relations replaced, and the cycle
// time they left outside an analogue output's limits.
TEST_F(OutputWizardWindow, FinishNamesTheValuesTheTypeReplaced)
{
    constexpr int Dryer = 1;
    ASSERT_TRUE(sample.open("every-module.qrv"));
    LoadWizardAddressBuffer();
    ValueEditContext context = ValueEditContext::live(Dryer);
    ASSERT_TRUE(
        EditParameterValue(context, FindWizardItem("WizOC1", Dryer, 0).descriptor->Record_number, "Alarm Inverted")
            .ok());
    ASSERT_TRUE(EditParameterValue(context, FindWizardItem("WizOC3", Dryer, 0).descriptor->Record_number, "60 s").ok());
    sample.prompter.clear();
    auto w = open(Dryer);
    pick(w->OutputType, "Analogue");
    while (w->cmdCalibNext->isEnabled())
        QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    ASSERT_TRUE(w->cmdCalibFinish->isEnabled());
    QTest::mouseClick(w->cmdCalibFinish, Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"This change also set these values, as the module's driver relates them to it:\r\n"
                           "Dryer, Outputs 1, Output Usage: was Alarm Inverted, now Heat Power\r\n"
                           "Dryer, Outputs 1, Output Cycle Time: was 60 s, now 20 s\r\n"
                           "After this change these values lie outside their limits. They were kept as they are; "
                           "change them before the next send.\r\n"
                           "Dryer, Outputs 1, Output Cycle Time: 20 s (code 200, limits 1 to 10)"});
    EXPECT_EQ(live(Dryer, "WizOC5", 1), "Analogue/2");
    EXPECT_EQ(live(Dryer, "WizOC1", 1), "Heat Power/1");
    EXPECT_EQ(live(Dryer, "WizOC3", 1), "20 s/200");
}

TEST(WizardLists, SelectExactlyTakesOnlyTheWholeTextAndSaysWhenNoneHasIt)
{
    QComboBox list;
    list.addItems({"Heat Power", "Heat Power 2", "1 s", "10 s"});
    struct Row {
        QString text;
        int index; // -1: no entry has it, the list is left without a choice
        const char* why;
    };
    const Row rows[] = {
        {"Heat Power", 0, "the whole text"},
        {"10 s", 3, "not the first entry that begins with it"},
        {"1 s", 2, "not an entry that continues it"},
        {"heat power", -1, "letter case counts"},
        {"Heat Power ", -1, "a trailing space counts"},
        {"Heat", -1, "a beginning is not enough"},
        {"", -1, "the empty text is no entry"},
    };
    for (const Row& r : rows) {
        list.setCurrentIndex(1); // a choice from before
        EXPECT_EQ(WizardFrame::selectExactly(&list, r.text), r.index >= 0) << r.why;
        EXPECT_EQ(list.currentIndex(), r.index) << r.why;
    }
}

TEST_F(OutputWizardWindow, FinishWithoutTouchingTheGridKeepsTheLiveWords)
{
    // Output 2's live word 9 holds a heater-break bit this module does not
    // show. Reaching the last alarm page and pressing Finish without touching
    // a box must not build the word from the grid (which would store 1).
    LoadWizardAddressBuffer();
    const WizardItemMatch word = FindWizardItem("WizOC4", OneLoop, 1);
    word.descriptor->default_value = word.descriptor->raw_Value = "9";
    auto w = open(OneLoop);
    QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    pick(w->OutputUsage, "Alarm");
    QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
    ASSERT_EQ(page(*w), "screen3 B-F");
    EXPECT_TRUE(w->alarmBox(Alarm1, 0)->isChecked());
    EXPECT_EQ(qobject_cast<QCheckBox*>(QApplication::focusWidget()), nullptr) << "no box has the focus";
    QTest::mouseClick(w->cmdCalibFinish, Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->model().alarmWord(1, 2), "");
    EXPECT_EQ(live(OneLoop, "WizOC4", 2), "9/9");
    EXPECT_EQ(live(OneLoop, "WizOC1", 2), "Alarm/4");
}

TEST_F(OutputWizardWindow, LookingAtEveryPageThenFinishStoresNothing)
{
    // Each output of each sample loop module walked by Enter and the mouse
    // with nothing chosen, then Finish: no stored value changes (the alarm
    // pages build no word from boxes the user did not touch).
    for (const int slot : {OneLoop, ThreeLoops}) {
        SCOPED_TRACE(slot);
        // Output 2 is an alarm output whose word holds a bit no box shows.
        LoadWizardAddressBuffer();
        const DescriptorPtr usage = FindWizardItem("WizOC1", slot, 1).descriptor;
        usage->default_value = "Alarm";
        usage->raw_Value = "4";
        const DescriptorPtr word = FindWizardItem("WizOC4", slot, 1).descriptor;
        word->default_value = word->raw_Value = "9";
        Flags().ConfigurationModified = false;
        const QStringList before = StoredValues();
        State().CurrentSlot = static_cast<qint16>(slot);
        WizOConfiguration1 w(nullptr);
        ASSERT_TRUE(w.Form_Load(Slots().SlotModuleType[slot] + "_WIZ_OUTPUTCONFIG-" + QString::number(slot)));
        ASSERT_TRUE(ShowActive(w));
        const QStringList seen = WalkAndFinish(w);
        EXPECT_GT(seen.size(), 2) << seen.join(", ").toStdString();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
        EXPECT_EQ(ChangedValues(before), QStringList());
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

TEST_F(OutputWizardWindow, AnUnknownLoopCountShowsNoWindow)
{
    State().CurrentSlot = OneLoop;
    WizOConfiguration1 w(nullptr);
    EXPECT_FALSE(w.Form_Load("TCMDUO200000_WIZ_OUTPUTCONFIG-1"));
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {LangText("OCWZ30")});
}

// Without the item address file neither the loop nor the output wizard
// opens: one message each, the same for both, and no window with empty
// lists.
TEST_F(OutputWizardWindow, WithoutItsAddressFileTheWizardRefusesToOpenWithOneMessage)
{
    ASSERT_TRUE(QFile::remove(sample.install.path("data/core/En/wizard_address_lookup.xml")));
    State().CurrentSlot = ThreeLoops;
    WizLConfiguration1 loop(nullptr);
    EXPECT_FALSE(loop.Form_Load("TCMTRI300000_WIZ_LOOPCONFIG-4"));
    const QStringList loopBoxes = sample.prompter.boxTexts();
    ASSERT_EQ(loopBoxes.size(), 1);
    for (int slot : {ThreeLoops, OneLoop}) {
        sample.prompter.clear();
        State().CurrentSlot = static_cast<qint16>(slot);
        WizOConfiguration1 w(nullptr);
        EXPECT_FALSE(w.Form_Load(Slots().SlotModuleType[slot] + "_WIZ_OUTPUTCONFIG-" + QString::number(slot)));
        EXPECT_EQ(sample.prompter.boxTexts(), loopBoxes) << slot;
    }
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(OutputWizardWindow, TheWizardsViewsOpenerShowsItModallyOrNotAtAll)
{
    // The opener the program installs for the output nodes: the wizard over
    // the host window, modal, on the usage page of output 1; Escape closes
    // it. A module the wizard does not know is reported and nothing opens.
    InstallOutputConfigurationWizard();
    TestViewHost host;
    host.show();
    const struct {
        int slot;
        const char* key;
        const char* shown;
        QStringList boxes;
    } rows[] = {
        {ThreeLoops, "TCMTRI300000_WIZ_OUTPUTCONFIG-4", "screen1 -N- TCMTRI300000 6 outputs", {}},
        {OneLoop, "TCMSGL100000_WIZ_OUTPUTCONFIG-1", "screen1 -N- TCMSGL100000 2 outputs", {}},
        {OneLoop, "TCMDUO200000_WIZ_OUTPUTCONFIG-1", "", {LangText("OCWZ30")}},
    };
    for (const auto& r : rows) {
        sample.prompter.clear();
        State().CurrentSlot = static_cast<qint16>(r.slot);
        QString shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* w = qobject_cast<WizOConfiguration1*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            poll.stop();
            shown = QString("%1 %2 %3 outputs").arg(page(*w), w->model().moduleId()).arg(w->model().rule().outputCount);
            EXPECT_EQ(w->parentWidget(), &host);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        poll.start(5);
        Launchers().byKind[WizardKind::OutputConfiguration](host, r.key);
        poll.stop();
        EXPECT_EQ(shown, r.shown) << r.key;
        EXPECT_EQ(sample.prompter.boxTexts(), r.boxes) << r.key;
    }
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(OutputWizardWindow, Screenshots)
{
    const QString prefix = qEnvironmentVariable("OUTPUT_SHOTS");
    if (prefix.isEmpty())
        GTEST_SKIP() << "set OUTPUT_SHOTS to a file prefix and run under Xvfb (QT_QPA_PLATFORM=xcb)";
    auto shot = [&](const QString& name) {
        QTest::qWait(400);
        QProcess::execute("import", {"-window", "root", prefix + "-" + name + ".png"});
    };
    {
        auto w = open(ThreeLoops);
        w->move(0, 0);
        shot("three-usage");
        QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
        shot("three-loop");
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
        shot("three-alarm");
    }
    {
        auto w = open(OneLoop);
        w->move(0, 0);
        shot("one-usage");
        QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
        shot("one-loop");
        QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
        pick(w->OutputUsage, "Alarm");
        QTest::mouseClick(w->cmdCalibNext, Qt::LeftButton);
        shot("one-alarm");
    }
}

} // namespace
