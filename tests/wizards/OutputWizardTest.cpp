// The output configuration wizard's model on the full sample: the output
// rule, the page walk, the alarm grid and its words, the type change that
// narrows the lists, and Finish by loop count.
#include "wizards/OutputWizard.h"

#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "system/ModuleDrop.h"
#include "editing/WizardSupport.h"
#include "wizards/WorkingSet.h"
#include "wizards/support/WizardFixtures.h"

#include <gtest/gtest.h>

namespace {

constexpr int OneLoop = 1;    // TCMSGL100000, "Furnace Zone 1": two outputs, no heater-break alarms
constexpr int ThreeLoops = 4; // TCMTRI300000, "Quench Tank": six outputs, heater-break alarms

QString keyOf(const QString& moduleId, int slot) { return moduleId + "_WIZ_OUTPUTCONFIG-" + QString::number(slot); }

class OutputWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sample.open("full-system.qrv"));
        LoadWizardAddressBuffer();
    }

    bool open(OutputWizardModel& m, int slot) { return m.open(slot, keyOf(Slots().SlotModuleType[slot], slot)); }

    // The live descriptor of an item for output n, and its live position.
    static WizardItemMatch live(int slot, const char* id, int n)
    {
        return FindWizardItem(id, slot, static_cast<qint16>(n - 1));
    }

    // One row of the walk: output, page, Back/Next/Finish.
    static QString state(const OutputWizardModel& m)
    {
        static const char* pages[] = {"usage", "loop", "alarm"};
        return QString("%1.%2 %3 %4%5%6")
            .arg(m.outputNumber())
            .arg(m.pageNumber())
            .arg(pages[int(m.page())])
            .arg(m.backEnabled() ? "B" : "-", m.nextEnabled() ? "N" : "-", m.finishEnabled() ? "F" : "-");
    }

    // The six boxes of a column as a digit text, top row first.
    static QString column(const OutputWizardModel& m, int c)
    {
        QString s;
        for (int row = 0; row < AlarmRowCount; ++row)
            s += m.box(row, c) ? '1' : '0';
        return s;
    }

    SampleConfiguration sample;
};

TEST(OutputRule, CharactersSevenElevenTwelveOfTheKey)
{
    struct Row {
        const char* moduleId;
        int loops, heaterBreak, outputs;
        bool typeList;
        const char* why;
    };
    const Row rows[] = {
        {"TCMSGL100000", 1, 0, 2, true, "one loop, character 11 is 0: two outputs"},
        {"TCMPRO100011", 1, 1, 3, true, "a non-zero 11th: third output; a non-zero 12th: heater-break rows"},
        {"TCMUNT100001", 1, 1, 2, true, "heater-break rows without a third output"},
        {"TCMABC100092", 1, 2, 3, true, "any non-zero digit counts"},
        {"TCMTRI300000", 3, 1, 6, false, "three loops always have heater-break rows"},
        {"TCMTRI300011", 3, 1, 6, false, "characters 11 and 12 are read on one-loop modules only"},
        {"TCMQUA400011", 4, 0, 6, false, "four loops never have them"},
        {"TCMDUO200000", 2, 0, 0, false, "a loop count the wizard does not know: no output count"},
    };
    for (const Row& r : rows) {
        const OutputRule rule = OutputRuleOfKey(keyOf(r.moduleId, 3));
        EXPECT_EQ(rule.loopCount, r.loops) << r.why;
        EXPECT_EQ(rule.heaterBreak, r.heaterBreak) << r.why;
        EXPECT_EQ(rule.outputCount, r.outputs) << r.why;
        EXPECT_EQ(rule.typeList(), r.typeList) << r.why;
        EXPECT_EQ(rule.known(), r.outputs > 0) << r.why;
    }
    EXPECT_THROW(OutputRuleOfKey(keyOf("TCMSGLx00000", 1)), Failure); // character 7 no digit
    EXPECT_THROW(OutputRuleOfKey(keyOf("TCMSGL1000x0", 1)), Failure); // character 11 no digit
    EXPECT_THROW(OutputRuleOfKey("TCM"), Failure);                    // too short to hold it
}

TEST(OutputAlarmWords, GridToWordAndBack)
{
    // rows ticked (Alarm1 first) -> word
    struct ToWord {
        QString rows;
        QString word;
    };
    for (const ToWord& t : {ToWord {"101000", "5"}, ToWord {"000000", "0"}, ToWord {"100100", "9"},
                            ToWord {"111111", "63"}, ToWord {"000001", "32"}, ToWord {"000010", "16"}}) {
        AlarmColumn c {};
        for (int row = 0; row < AlarmRowCount; ++row)
            c[row] = t.rows[row] == '1';
        EXPECT_EQ(AlarmWordOfColumn(c), t.word) << t.rows.toStdString();
    }
    // word, heater-break rows -> boxes shown (Alarm1 first)
    struct ToBoxes {
        QString word;
        bool heaterBreak;
        QString rows;
    };
    for (const ToBoxes& t :
         {ToBoxes {"5", true, "101000"}, ToBoxes {"9", true, "100100"}, ToBoxes {"9", false, "100000"},
          ToBoxes {"63", true, "111111"}, ToBoxes {"63", false, "111000"}, ToBoxes {"64", true, "000000"},
          ToBoxes {"0", true, "000000"}}) {
        const AlarmColumn c = AlarmColumnOfWord(t.word, t.heaterBreak);
        QString rows;
        for (bool on : c)
            rows += on ? '1' : '0';
        EXPECT_EQ(rows, t.rows) << t.word.toStdString() << (t.heaterBreak ? " with" : " without");
    }
    EXPECT_THROW(AlarmColumnOfWord("five", true), Failure);
}

TEST_F(OutputWizard, EverySampleLoopModuleHoldsTheItemsOfEachOutput)
{
    // What the pages and Finish rely on, for each sample loop module: every
    // output n has its usage, loop, cycle-time and alarm items at instance
    // n - 1 (one-loop modules also a type), and the alarm words of its loops
    // stand at consecutive records of the slot.
    ASSERT_TRUE(FitModule("TCMWQD400000", 3, DriverLoop));
    ASSERT_TRUE(FitModule("TCMUNT100001", 5, DriverLoop));
    for (int slot : {1, 2, 3, 4, 5}) {
        const QString id = Slots().SlotModuleType[slot];
        const OutputRule rule = OutputRuleOfKey(keyOf(id, slot));
        ASSERT_TRUE(rule.known()) << id.toStdString();
        QStringList missing;
        for (int n = 1; n <= rule.outputCount; ++n) {
            for (const char* item : {"WizOC1", "WizOC2", "WizOC3", "WizOC4", "WizOC5"})
                if ((item != QString("WizOC5") || rule.typeList()) && !live(slot, item, n))
                    missing << QString("%1 output %2").arg(item).arg(n);
            const WizardItemMatch words = live(slot, "WizOC4", n);
            if (!words)
                continue;
            for (int k = 2; k <= rule.loopCount; ++k) {
                const qint32 p = words.position + k - 1;
                const DescriptorPtr d = p <= Slots().SlotLastDescriptor[slot] ? LiveDescriptors().Item(p) : nullptr;
                if (!d || d->Class != words.descriptor->Class || d->Instance != n - 1
                    || d->parameter_address != words.descriptor->parameter_address + k - 1)
                    missing << QString("loop %1 word of output %2").arg(k).arg(n);
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << id.toStdString() << ": " << missing.join(", ").toStdString();
    }
}

TEST_F(OutputWizard, PageWalkAndButtons)
{
    // The three-loop module: outputs 1 to 3 heat their loops, 4 to 6 are alarms.
    OutputWizardModel m;
    ASSERT_TRUE(open(m, ThreeLoops));
    QStringList walk {state(m)};
    for (const char* step : {"B", "N", "N", "N", "B", "B", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N"}) {
        QString(step) == "N" ? m.next() : m.back();
        walk << QString(step) + ": " + state(m);
    }
    // clang-format off
    EXPECT_EQ(walk, (QStringList{
                        "1.1 usage -N-",
                        "B: 1.1 usage -N-",   // Back is off on the first page
                        "N: 1.2 loop BN-",
                        "N: 2.1 usage BN-",
                        "N: 2.2 loop BN-",
                        "B: 2.1 usage BN-",   // back within the output
                        "B: 1.2 loop BN-",    // back from a usage page: the previous output's second page
                        "N: 2.1 usage BN-",
                        "N: 2.2 loop BN-",
                        "N: 3.1 usage BN-",
                        "N: 3.2 loop BN-",
                        "N: 4.1 usage BN-",
                        "N: 4.2 alarm BN-",
                        "N: 5.1 usage BN-",
                        "N: 5.2 alarm BN-",
                        "N: 6.1 usage BN-",
                        "N: 6.2 alarm B-F",   // the last page: Finish only
                        "N: 6.2 alarm B-F",   // Next is off there
                    }));
    // clang-format on
    // The type list is for one-loop modules; captions name the output.
    EXPECT_TRUE(m.typeList().entries.isEmpty());
    m.back();
    EXPECT_EQ(m.captions().value("lblscreen1lbl1"), "Output 6 usage");
    EXPECT_EQ(m.captions().value("lblCalibText"), LangText("OCWZ18") + " 6");
}

TEST_F(OutputWizard, SecondPageByTheExactUsageText)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    EXPECT_EQ(m.usageList().shown, "Heat Power");
    EXPECT_EQ(m.usageText(1), "Heat Power"); // the first visit stores the live text
    struct Row {
        QString usage;
        OutputWizardModel::Page page;
    };
    for (const Row& r :
         {Row {"Heat Power", OutputWizardModel::Page::Loop}, Row {"Cool Power", OutputWizardModel::Page::Loop},
          Row {"Bus Power", OutputWizardModel::Page::Loop}, Row {"heat power", OutputWizardModel::Page::Alarm},
          Row {"Heat Power ", OutputWizardModel::Page::Alarm}, Row {"Alarm", OutputWizardModel::Page::Alarm},
          Row {"", OutputWizardModel::Page::Alarm}}) {
        m.leaveUsage(r.usage);
        m.next();
        EXPECT_EQ(m.page(), r.page) << r.usage.toStdString();
        m.back();
    }
}

TEST_F(OutputWizard, LoopPageListsAndReturningShowsTheChoices)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    EXPECT_EQ(m.typeList().entries, (QStringList {"Relay", "Logic", "Analogue"}));
    EXPECT_EQ(m.typeList().shown, "Relay");
    m.next();
    EXPECT_EQ(m.loopList().entries, QStringList {"Loop 1"});
    // A relay switches no faster than 5 s.
    EXPECT_EQ(m.cycleList().entries, (QStringList {"5 s", "10 s", "20 s", "60 s"}));
    EXPECT_EQ(m.cycleList().shown, "20 s");
    m.leaveCycle("60 s");
    m.next();
    m.back();
    EXPECT_EQ(m.cycleList().shown, "60 s"); // the choice, not the live value
    EXPECT_EQ(m.cycleText(1), "60 s");
    EXPECT_EQ(m.cycleText(2), ""); // output 2's loop page was never shown
}

TEST_F(OutputWizard, TypeChangeNarrowsTheListsOfThatOutputOnly)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    const QStringList allUsages {"Off", "Heat Power", "Cool Power", "Bus Power", "Alarm", "Alarm Inverted"};
    EXPECT_EQ(m.usageList().entries, allUsages);
    m.next();
    m.leaveCycle("10 s");
    m.back();

    m.leaveType("Analogue");
    // An analogue output drives no alarm, and cycles fast.
    EXPECT_EQ(m.usageList().entries, (QStringList {"Off", "Heat Power", "Cool Power", "Bus Power"}));
    EXPECT_EQ(m.usageList().shown, "Heat Power"); // emptied by the change, taken from the live value again
    EXPECT_EQ(m.typeText(1), "Analogue");
    EXPECT_EQ(m.cycleText(1), "");
    const DescriptorPtr type = FindWizardItemIn(*WorkingSetOf(WizardSet::Output), "WizOC5", 0).descriptor;
    EXPECT_EQ(type->default_value, "Analogue");
    EXPECT_EQ(type->raw_Value, "0"); // the working set's type keeps its raw value
    m.next();
    EXPECT_EQ(m.cycleList().entries, (QStringList {"0.1 s", "0.5 s", "1 s"}));
    // The live "20 s" is no longer offered: no choice, and nothing to store.
    EXPECT_EQ(m.cycleList().shown, "");
    EXPECT_EQ(m.cycleText(1), "");

    // Output 2 keeps its type's lists.
    m.next();
    EXPECT_EQ(m.usageList().entries, allUsages);
    EXPECT_EQ(m.typeList().shown, "Logic");
    m.next();
    EXPECT_EQ(m.cycleList().entries, (QStringList {"0.1 s", "0.5 s", "1 s", "2 s", "5 s", "10 s", "20 s"}));

    // The same type again keeps the texts; the live set is untouched so far.
    m.back();
    m.leaveUsage("Alarm");
    m.leaveType("Logic");
    EXPECT_EQ(m.usageText(2), "Alarm");
    EXPECT_EQ(live(OneLoop, "WizOC5", 1).descriptor->default_value, "Relay");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(OutputWizard, AlarmGridOfAThreeLoopOutput)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, ThreeLoops));
    for (int i = 0; i < 7; ++i)
        m.next();
    ASSERT_EQ(state(m), "4.2 alarm BN-");
    // The sample's alarm output 4 serves loop 1 with word 5; columns 1 to 3
    // with heater-break rows can change, column 4 cannot.
    EXPECT_EQ(column(m, 0), "101000");
    EXPECT_TRUE(m.boxEnabled(SCHBAlarm, 2));
    EXPECT_FALSE(m.boxEnabled(Alarm1, 3));
    EXPECT_EQ(m.alarmWord(1, 4), ""); // shown, not stored

    for (int row : {Alarm1, LoopAlarm})
        m.setBox(row, 0, false);
    m.setBox(Alarm1, 1, true);
    m.setBox(LoopAlarm, 1, true);
    m.setBox(Alarm1, 3, true); // a disabled box stays clear
    m.leaveAlarmGrid();
    EXPECT_EQ(QStringList({m.alarmWord(1, 4), m.alarmWord(2, 4), m.alarmWord(3, 4), m.alarmWord(4, 4)}),
              (QStringList {"0", "5", "0", "0"}));
    m.back();
    m.next();
    EXPECT_EQ(column(m, 1), "101000"); // the stored words come back
    EXPECT_EQ(column(m, 0), "000000");
}

TEST_F(OutputWizard, HeaterBreakRowsFollowTheModule)
{
    // One loop without heater-break rows: a live 9 shows Alarm1 only, and a
    // rebuilt word drops the bit.
    live(OneLoop, "WizOC4", 2).descriptor->default_value = "9";
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    m.next();
    m.next();
    m.leaveUsage("Alarm");
    m.next();
    ASSERT_EQ(state(m), "2.2 alarm B-F");
    EXPECT_EQ(column(m, 0), "100000");
    EXPECT_FALSE(m.boxEnabled(HHBAlarm, 0));
    m.leaveAlarmGrid();
    EXPECT_EQ(m.alarmWord(1, 2), "1");
}

TEST_F(OutputWizard, FinishOnAOneLoopModule)
{
    const WizardItemMatch words = live(OneLoop, "WizOC4", 2);
    const DescriptorPtr next = LiveDescriptors().Item(words.position + 1);
    next->default_value = "7";
    next->raw_Value = "7";

    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    m.leaveType("Analogue"); // output 1: usage back to the live "Heat Power", cycle time emptied
    m.next();
    m.next();
    m.next();
    m.leaveUsage("Alarm");
    m.next();
    m.setBox(Alarm1, 0, true);
    m.setBox(LoopAlarm, 0, true);
    m.setBox(Alarm2, 1, true); // loop 2 is not on this module: disabled
    m.leaveAlarmGrid();
    ASSERT_TRUE(m.finishEnabled());
    ASSERT_TRUE(m.finish());
    // The relations set the cycle time the driver gives, whose code an
    // analogue output does not take: kept, and named.
    EXPECT_EQ(sample.prompter.boxTexts(),
              QStringList {"After this change these values lie outside their limits. They were kept as they are; "
                           "change them before the next send.\r\n"
                           "Furnace Zone 1, Outputs 1, Output Cycle Time: 20 s (code 200, limits 1 to 10)"});

    auto valueOf = [](const char* id, int n) {
        const DescriptorPtr d = FindWizardItem(id, OneLoop, static_cast<qint16>(n - 1)).descriptor;
        return d->default_value + "/" + d->raw_Value;
    };
    EXPECT_EQ(valueOf("WizOC5", 1), "Analogue/2");
    EXPECT_EQ(valueOf("WizOC1", 1), "Heat Power/1");
    EXPECT_EQ(valueOf("WizOC3", 1), "20 s/200"); // empty text: not written
    EXPECT_EQ(valueOf("WizOC5", 2), "Logic/1");
    EXPECT_EQ(valueOf("WizOC1", 2), "Alarm/4");
    EXPECT_EQ(valueOf("WizOC4", 2), "5/5");
    EXPECT_EQ(next->default_value, "7"); // one loop: only the first word
    // The type's relations ran on the live set: the cycle limits follow it.
    EXPECT_EQ(live(OneLoop, "WizOC3", 1).descriptor->maximum_value, "10");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

// The Dryer's output 1 (Relay, "Alarm Inverted", "60 s") of another type:
// Finish names in one box each value the type's relations replaced that the
// user did not choose, before and after, and the cycle time they left
// outside the new type's limits; a choice the user made is no replacement.
TEST_F(OutputWizard, FinishNamesWhatTheTypesRelationsReplaced)
{
    const QString replacedLead = "This change also set these values, as the module's driver relates them to it:\r\n";
    const QString outsideLead = "After this change these values lie outside their limits. They were kept as they "
                                "are; change them before the next send.\r\n";
    struct Case {
        const char* type;
        const char* usage; // chosen on the usage page; "" none
        const char* cycle; // chosen on the loop page; "" none
        QString box;       // "" no box
        const char* usageAfter;
        const char* cycleAfter;
    } cases[] = {
        {"Analogue", "", "",
         replacedLead
             + "Dryer, Outputs 1, Output Usage: was Alarm Inverted, now Heat Power\r\n"
               "Dryer, Outputs 1, Output Cycle Time: was 60 s, now 20 s\r\n"
             + outsideLead + "Dryer, Outputs 1, Output Cycle Time: 20 s (code 200, limits 1 to 10)",
         "Heat Power/1", "20 s/200"},
        // A logic output takes "Alarm Inverted": the list shows it, and it is
        // stored as the choice; its cycle time limits hold 20 s.
        {"Logic", "", "", replacedLead + "Dryer, Outputs 1, Output Cycle Time: was 60 s, now 20 s", "Alarm Inverted/5",
         "20 s/200"},
        {"Analogue", "Cool Power", "1 s", "", "Cool Power/2", "1 s/10"},
    };
    constexpr int Dryer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.usage + " " + c.cycle);
        ASSERT_TRUE(sample.open("every-module.qrv"));
        LoadWizardAddressBuffer();
        ValueEditContext context = ValueEditContext::live(Dryer);
        ASSERT_TRUE(
            EditParameterValue(context, live(Dryer, "WizOC1", 1).descriptor->Record_number, "Alarm Inverted").ok());
        ASSERT_TRUE(EditParameterValue(context, live(Dryer, "WizOC3", 1).descriptor->Record_number, "60 s").ok());
        sample.prompter.clear();
        OutputWizardModel m;
        ASSERT_TRUE(open(m, Dryer));
        m.leaveType(c.type);
        if (*c.usage)
            m.leaveUsage(c.usage);
        m.next();
        if (*c.cycle)
            m.leaveCycle(c.cycle);
        m.next();
        m.next();
        ASSERT_TRUE(m.finish());
        EXPECT_EQ(sample.prompter.boxTexts(), c.box.isEmpty() ? QStringList() : QStringList {c.box});
        auto valueOf = [](const char* id) {
            const DescriptorPtr d = live(Dryer, id, 1).descriptor;
            return d->default_value + "/" + d->raw_Value;
        };
        EXPECT_EQ(valueOf("WizOC1"), c.usageAfter);
        EXPECT_EQ(valueOf("WizOC3"), c.cycleAfter);
    }
}

TEST_F(OutputWizard, FinishOnAThreeLoopModuleWritesThreeWordsPerOutput)
{
    // Every output's fourth word is marked; Finish must leave it.
    for (int n = 1; n <= 6; ++n) {
        const DescriptorPtr fourth = LiveDescriptors().Item(live(ThreeLoops, "WizOC4", n).position + 3);
        fourth->default_value = fourth->raw_Value = "9";
    }
    OutputWizardModel m;
    ASSERT_TRUE(open(m, ThreeLoops));
    for (int i = 0; i < 7; ++i)
        m.next();
    ASSERT_EQ(state(m), "4.2 alarm BN-");
    m.setBox(Alarm1, 0, false);
    m.setBox(LoopAlarm, 0, false);
    m.setBox(Alarm1, 1, true);
    m.setBox(LoopAlarm, 1, true);
    m.leaveAlarmGrid();
    for (int i = 0; i < 4; ++i)
        m.next();
    ASSERT_EQ(state(m), "6.2 alarm B-F");
    m.setBox(SCHBAlarm, 2, true);
    m.leaveAlarmGrid();
    ASSERT_TRUE(m.finish());

    auto words = [](int n) {
        const qint32 p = live(ThreeLoops, "WizOC4", n).position;
        QStringList w;
        for (int k = 0; k < 4; ++k)
            w << LiveDescriptors().Item(p + k)->default_value;
        return w.join(' ');
    };
    EXPECT_EQ(words(4), "0 5 0 9");
    EXPECT_EQ(words(5), "0 5 0 9");  // never edited: live words kept
    EXPECT_EQ(words(6), "0 0 37 9"); // the shown words stored with the changed one
    EXPECT_EQ(live(ThreeLoops, "WizOC5", 1).descriptor->default_value, "Logic"); // no type pass
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(OutputWizard, FinishOnAFourLoopModuleWritesFourWordsPerOutput)
{
    // The sample four-loop module fitted into the empty slot 3.
    constexpr int FourLoops = 3;
    ASSERT_TRUE(FitModule("TCMWQD400000", FourLoops, DriverLoop));
    Flags().ConfigurationModified = false;
    const qint32 p = live(FourLoops, "WizOC4", 2).position;
    const DescriptorPtr after = LiveDescriptors().Item(p + 4); // output 3's type: not a word
    const QString afterValue = after->default_value;

    OutputWizardModel m;
    ASSERT_TRUE(open(m, FourLoops));
    EXPECT_FALSE(m.rule().typeList());
    m.next();
    m.next();
    m.leaveUsage("Alarm");
    m.next();
    ASSERT_EQ(state(m), "2.2 alarm BN-");
    EXPECT_TRUE(m.boxEnabled(LoopAlarm, 3));
    EXPECT_FALSE(m.boxEnabled(HHBAlarm, 0)); // four loops: no heater-break rows
    m.setBox(Alarm2, 3, true);
    m.setBox(Alarm1, 2, true);
    m.leaveAlarmGrid();
    while (m.nextEnabled())
        m.next();
    ASSERT_TRUE(m.finish());
    QStringList words;
    for (int k = 0; k < 4; ++k)
        words << LiveDescriptors().Item(p + k)->default_value;
    EXPECT_EQ(words, (QStringList {"0", "0", "1", "2"}));
    EXPECT_EQ(after->default_value, afterValue);
    EXPECT_EQ(live(FourLoops, "WizOC1", 2).descriptor->raw_Value, "4");
}

TEST_F(OutputWizard, FinishSkipsAnEmptyUsageOrType)
{
    // Output 2's live type "Logic" (code 1) is outside its record's limits:
    // its list offers no choice. Output 1's usage list is left without one.
    // Finish writes neither "" nor its empty code over the module's values.
    live(OneLoop, "WizOC5", 2).descriptor->maximum_value = "0";
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    m.leaveUsage("");
    m.next();
    ASSERT_EQ(state(m), "1.2 alarm BN-");
    m.next();
    EXPECT_EQ(m.typeList().entries, QStringList {"Relay"});
    EXPECT_EQ(m.typeList().shown, "");
    EXPECT_EQ(m.typeText(2), "");
    m.next();
    ASSERT_TRUE(m.finish());
    EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
    auto valueOf = [](const char* id, int n) {
        const DescriptorPtr d = live(OneLoop, id, n).descriptor;
        return d->default_value + "/" + d->raw_Value;
    };
    EXPECT_EQ(valueOf("WizOC1", 1), "Heat Power/1");
    EXPECT_EQ(valueOf("WizOC5", 2), "Logic/1");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(OutputWizard, NothingChangedMarksNothing)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    for (int i = 0; i < 3; ++i)
        m.next();
    ASSERT_TRUE(m.finish());
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(OutputWizard, AlarmWordsPastTheSlotAreNotWrittenAndReported)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, ThreeLoops));
    for (int i = 0; i < 11; ++i)
        m.next();
    ASSERT_EQ(state(m), "6.2 alarm B-F");
    m.setBox(Alarm2, 0, true);
    m.setBox(Alarm2, 1, true);
    m.setBox(Alarm2, 2, true);
    m.leaveAlarmGrid();
    // The slot ends after output 6's second word.
    const qint32 p = live(ThreeLoops, "WizOC4", 6).position;
    Slots().SlotLastDescriptor[ThreeLoops] = static_cast<qint16>(p + 1);
    ASSERT_TRUE(m.finish());
    EXPECT_EQ(LiveDescriptors().Item(p)->default_value, "2");
    EXPECT_EQ(LiveDescriptors().Item(p + 1)->default_value, "2");
    EXPECT_EQ(LiveDescriptors().Item(p + 2)->default_value, "5"); // live, past the slot: kept
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {LangText("OCWZ32") + " 6"});
}

TEST_F(OutputWizard, RefusedValueLeavesTheModuleAsItWas)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    m.leaveType("Analogue");
    m.leaveUsage("Alarm"); // not offered under Analogue, but stored by the list's editor
    for (int i = 0; i < 3; ++i)
        m.next();
    ASSERT_FALSE(m.finish());
    ASSERT_EQ(sample.prompter.boxTexts().size(), 1);
    EXPECT_TRUE(sample.prompter.boxTexts()[0].startsWith("Output 1 usage Alarm: "));
    EXPECT_EQ(live(OneLoop, "WizOC5", 1).descriptor->default_value, "Relay"); // the type written before is back
    EXPECT_EQ(live(OneLoop, "WizOC3", 1).descriptor->maximum_value, "600");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(OutputWizard, OpeningFailuresAreReportedAndNotShown)
{
    OutputWizardModel m;
    EXPECT_FALSE(m.open(OneLoop, keyOf("TCMDUO200000", OneLoop)));
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {LangText("OCWZ30")});
    sample.prompter.clear();
    EXPECT_FALSE(m.open(OneLoop, keyOf("TCMSGLx00000", OneLoop)));
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {"Error In ErrOutputConfigWizardFormLoad"});
}

TEST_F(OutputWizard, TypeEditorWithoutATypeRecordChangesNothing)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    m.next();
    m.leaveCycle("60 s");
    m.back();
    FindWizardItemIn(*WorkingSetOf(WizardSet::Output), "WizOC5", 0).descriptor->Class = 99;
    m.leaveType("Analogue");
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {LangText("OCWZ31")});
    EXPECT_EQ(m.typeText(1), "Relay");
    EXPECT_EQ(m.cycleText(1), "60 s");
    EXPECT_EQ(m.usageList().entries.size(), 6);
}

TEST_F(OutputWizard, AnUnreadableValueListLeavesTheListsEmpty)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    sample.install.write("data/Drivers/TCMSGL100000/En/TCMSGL100000_prmv_En.xml", "<broken");
    m.next();
    ASSERT_EQ(state(m), "1.2 loop BN-");
    // Each list says so once; the page is set up without choices.
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList(2, "Failed to load xml data from file."));
    EXPECT_TRUE(m.loopList().entries.isEmpty());
    EXPECT_TRUE(m.cycleList().entries.isEmpty());
    EXPECT_EQ(m.loopText(1), "");
    EXPECT_EQ(m.cycleText(1), "");
    EXPECT_EQ(m.captions().value("lblscreen2lbl2"), LangText("OCWZ6"));
}

TEST_F(OutputWizard, MissingLanguageKeyEndsThePageSetUpWithAReport)
{
    OutputWizardModel m;
    ASSERT_TRUE(open(m, OneLoop));
    State().LanguageTexts.remove("OCWZ7");
    m.next();
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {"Error In ErrOutputConfigWizardsScreenChangeHandler"});
    EXPECT_EQ(m.pageNumber(), 2); // the page had moved
}

} // namespace
