// The loop configuration wizard's logic on the sample four-loop module
// (fitted into the empty slot 3 of the full sample): screens and the fill
// counter, passes over the loops, editors, unit conversion and Finish.
#include "model/ProgramState.h"
#include "system/ModuleDrop.h"
#include "wizards/LoopWizardModel.h"
#include "editing/ValueEdit.h"
#include "editing/WizardSupport.h"
#include "wizards/WorkingSet.h"
#include "wizards/WizardsTree.h"
#include "wizards/support/WizardFixtures.h"
#include "support/StoredValues.h"

#include <gtest/gtest.h>

namespace {

using F = LoopField;
const QString Quad = QStringLiteral("TCMWQD400000");
constexpr int QuadSlot = 3;

class LoopWizard : public ::testing::Test {
protected:
    void open(const QString& separator = QStringLiteral("."))
    {
        wizard = LoopWizardModel {};
        sample.reset(); // the installation before goes first
        sample = std::make_unique<SampleConfiguration>(separator);
        ASSERT_TRUE(sample->open(separator == QLatin1String(".") ? "full-system.qrv" : "full-system-eu.qrv"));
        ASSERT_TRUE(FitModule(Quad, QuadSlot, DriverLoop));
        Flags().ConfigurationModified = false;
        State().CurrentSlot = QuadSlot;
        ASSERT_TRUE(wizard.Load(Quad + QStringLiteral("_WIZ_LOOPCONFIG-3")));
    }
    void SetUp() override { open(); }

    // Loop k's working item of a field.
    DescriptorPtr item(F f, int loop) const { return wizard.itemOf(f, loop); }
    // The live descriptor of the same record.
    static DescriptorPtr live(const DescriptorPtr& w)
    {
        const qint32 first = Slots().SlotFirstDescriptor[QuadSlot];
        return LiveDescriptors().Item(first + w->Record_number - 1);
    }
    void nextTo(int screen)
    {
        for (int step = 0; step < 20 && wizard.ScreenNumber != screen; ++step)
            wizard.Next();
        ASSERT_EQ(wizard.ScreenNumber, screen);
    }

    std::unique_ptr<SampleConfiguration> sample;
    LoopWizardModel wizard;
};

TEST_F(LoopWizard, OpensOnScreenOneWithTheModulesLoopBoxes)
{
    EXPECT_EQ(wizard.ScreenNumber, 1);
    EXPECT_EQ(wizard.FilledUpTo, 1);
    EXPECT_EQ(wizard.LoopCount, "4");
    EXPECT_EQ(wizard.WizardModuleId, Quad);
    EXPECT_EQ(wizard.LoopSelected, (std::array<int, 5> {0, 1, 0, 0, 0}));
    EXPECT_EQ(wizard.loopTicked, (std::array<bool, 5> {false, true, false, false, false}));
    EXPECT_EQ(wizard.loopEnabled, (std::array<bool, 5> {false, true, true, true, true}));
    EXPECT_FALSE(wizard.backEnabled);
    EXPECT_FALSE(wizard.finishEnabled);
    EXPECT_EQ(wizard.labels.value("chkloop3"), "Loop 3");
    EXPECT_TRUE(sample->prompter.shown.isEmpty());
}

TEST_F(LoopWizard, AFailedOpeningIsReportedAndNotShown)
{
    LoopWizardModel other;
    EXPECT_FALSE(other.Load(QStringLiteral("NOUNDERSCORE")));
    EXPECT_EQ(sample->prompter.boxTexts(), QStringList {"Error In ErrLoopConfigWizardFormLoad"});
}

// The worked sequence of one pass: what each action leaves in the screen
// number and the fill counter, and whether the screen filled (a marker put
// into the screen's boxes before the action is replaced by a fill).
TEST_F(LoopWizard, TheWorkedSequenceOfOnePass)
{
    struct Step {
        const char* action;
        int screen, counter;
        bool filled;
    };
    const Step steps[] = {
        {"Next", 2, 2, true},  {"Next", 3, 3, true},    {"Next", 4, 4, true},
        {"Back", 3, 4, true},  {"Back", 2, 3, false},   {"Next", 3, 4, true},
        {"list", 3, 4, true},  {"Next", 4, 5, true},    {"Next", 5, 6, true},
        {"Next", 6, 7, true},  {"Next", 7, 8, true},    {"Next", 8, 9, false /* check boxes only */},
        {"Next", 9, 10, true}, {"Next", 10, 11, false}, {"Next", 1, 1, false},
    };
    for (const Step& s : steps) {
        const int target = s.screen;
        for (const F f : FieldsOfScreen(target))
            wizard.field(f).text = QStringLiteral("marker");
        const QString action = QString::fromLatin1(s.action);
        if (action == "Next")
            wizard.Next();
        else if (action == "Back")
            wizard.Back();
        else
            wizard.listLeft(F::Alarm1Type, wizard.field(F::Alarm1Type).text);
        SCOPED_TRACE(QStringLiteral("%1 to screen %2").arg(action).arg(target).toStdString());
        EXPECT_EQ(wizard.ScreenNumber, s.screen);
        EXPECT_EQ(wizard.FilledUpTo, s.counter);
        bool filled = false;
        for (const F f : FieldsOfScreen(target))
            filled = filled || wizard.field(f).text != QLatin1String("marker");
        EXPECT_EQ(filled, s.filled);
    }
    EXPECT_TRUE(sample->prompter.shown.isEmpty());
}

// A loop in tenths switched to the 4 to 20 mA input: its driver range reaches
// 9999.0, beyond what a word carries with one decimal place. The range box
// takes 3276.7 and refuses 3276.8 with the loop's range.
TEST_F(LoopWizard, TheRangeBoxTakesNoValueBeyondTheRegister)
{
    const qint32 first = Slots().SlotFirstDescriptor[QuadSlot], last = Slots().SlotLastDescriptor[QuadSlot];
    qint32 resolution = 0;
    for (qint32 p = first; p <= last && resolution == 0; ++p) {
        const DescriptorPtr d = LiveDescriptors().Item(p);
        if (d->Class == 0 && d->Instance == 0 && d->parameter_address == 1)
            resolution = d->Record_number;
    }
    ValueEditContext live = ValueEditContext::live(QuadSlot);
    ASSERT_TRUE(EditParameterValue(live, resolution, QStringLiteral("Tenths")).ok());
    wizard = LoopWizardModel {};
    ASSERT_TRUE(wizard.Load(Quad + QStringLiteral("_WIZ_LOOPCONFIG-3")));
    wizard.Next();
    ASSERT_EQ(wizard.ScreenNumber, 2);
    wizard.listLeft(F::InputType, QStringLiteral("Linear 4 to 20 mA"));
    EXPECT_EQ(item(F::rangemax, 1)->maximum_value, "3276.7");
    sample->prompter.clear();
    wizard.numberLeft(F::rangemax, QStringLiteral("3276.8"));
    EXPECT_EQ(sample->prompter.boxTexts(),
              QStringList({"Loop 1: Range high takes values from -1999 to 3276.7; 3276.8 was not stored."}));
    wizard.numberLeft(F::rangemax, QStringLiteral("3276.7"));
    EXPECT_EQ(item(F::rangemax, 1)->default_value, "3276.7");
    EXPECT_EQ(sample->prompter.shown.size(), 1);
}

// A number box given a character no file can hold says so in a box, as it
// does for a value out of range, and stores nothing.
TEST_F(LoopWizard, ANumberBoxNamesACharacterNoFileCanHold)
{
    wizard.Next();
    ASSERT_EQ(wizard.ScreenNumber, 2);
    const QString before = item(F::rangemax, 1)->default_value;
    sample->prompter.clear();
    wizard.numberLeft(F::rangemax, QStringLiteral("100\u0001"));
    EXPECT_EQ(sample->prompter.boxTexts(),
              QStringList({QStringLiteral("Loop 1: The value holds a control character (U+0001), which a configuration "
                                          "file cannot hold; the parameter keeps its value \"%1\".")
                               .arg(before)}));
    EXPECT_EQ(item(F::rangemax, 1)->default_value, before);
}

// Next with no loop ticked stays on screen 1 and says that a loop must be
// ticked.
TEST_F(LoopWizard, NextWithoutAnEnabledTickedLoopStaysOnScreenOne)
{
    wizard.loopClicked(1, false);
    wizard.Next();
    EXPECT_EQ(wizard.ScreenNumber, 1);
    EXPECT_EQ(wizard.FilledUpTo, 1);
    EXPECT_EQ(sample->prompter.boxTexts(),
              QStringList {"No loop is ticked. Tick the loops to configure, then press Next."});
}

// Two passes: loops 1 and 3, then loop 2. Back from screen 10 still edits
// the whole first pass; the second pass edits loop 2 alone; Finish copies
// every ticked loop.
TEST_F(LoopWizard, TwoPassesOverTheLoops)
{
    wizard.loopClicked(3, true);
    wizard.Next();
    EXPECT_EQ(wizard.CurrentLoop, 1);
    EXPECT_EQ(wizard.field(F::InputType).text, "Type K");
    EXPECT_EQ(wizard.field(F::Units).entries, (QStringList {"Degrees Celsius", "Degrees Fahrenheit"}));
    nextTo(10);
    EXPECT_EQ(wizard.loopEnabled, (std::array<bool, 5> {false, false, true, false, true}));
    EXPECT_TRUE(wizard.nextEnabled);
    EXPECT_TRUE(wizard.finishEnabled);

    // Back from screen 10 lands on 9 and edits loops 1 and 3.
    wizard.Back();
    EXPECT_EQ(wizard.ScreenNumber, 9);
    EXPECT_FALSE(wizard.finishEnabled);
    wizard.numberLeft(F::Reset, QStringLiteral("300"));
    EXPECT_EQ(item(F::Reset, 1)->default_value, "300");
    EXPECT_EQ(item(F::Reset, 3)->default_value, "300");
    EXPECT_EQ(item(F::Reset, 2)->default_value, "240");

    wizard.Next(); // 10 again
    wizard.Next(); // new pass
    EXPECT_EQ(wizard.ScreenNumber, 1);
    EXPECT_EQ(wizard.LoopSelected, (std::array<int, 5> {0, 0, 0, 0, 0}));
    wizard.loopClicked(2, true);
    wizard.Next();
    EXPECT_EQ(wizard.CurrentLoop, 2);
    nextTo(9);
    wizard.numberLeft(F::Reset, QStringLiteral("500"));
    EXPECT_EQ(item(F::Reset, 2)->default_value, "500");
    EXPECT_EQ(item(F::Reset, 1)->default_value, "300");
    wizard.Next();
    EXPECT_EQ(wizard.loopEnabled, (std::array<bool, 5> {false, false, false, false, true}));
    EXPECT_TRUE(wizard.nextEnabled) << "loop 4 is left";

    ASSERT_TRUE(wizard.Finish());
    EXPECT_EQ(live(item(F::Reset, 1))->default_value, "300");
    EXPECT_EQ(live(item(F::Reset, 2))->default_value, "500");
    EXPECT_EQ(live(item(F::Reset, 3))->default_value, "300");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(LoopWizard, BackFromScreenTenSkipsNineWhileATuningModeIsOn)
{
    nextTo(8);
    wizard.checkClicked(F::AutoPretune, true);
    nextTo(10);
    wizard.Back();
    EXPECT_EQ(wizard.ScreenNumber, 8);
    wizard.Next();
    EXPECT_EQ(wizard.ScreenNumber, 9);
}

// A fill shows and never writes: loop 2's inhibit and tuning stay as they
// were when loop 1's are shown.
TEST_F(LoopWizard, AScreenFillNeverWritesIntoTheOtherLoops)
{
    wizard.loopClicked(2, true);
    item(F::Alarm1inhibit, 1)->default_value = QStringLiteral("On");
    item(F::AutoPretune, 1)->default_value = QStringLiteral("Enabled");
    item(F::AutoEasyTune, 1)->default_value = QStringLiteral("On");
    item(F::LAEnable, 1)->default_value = QStringLiteral("Enabled");
    nextTo(8);
    EXPECT_TRUE(wizard.field(F::Alarm1inhibit).checked);
    EXPECT_TRUE(wizard.field(F::LAEnable).checked);
    EXPECT_TRUE(wizard.field(F::AutoPretune).checked);
    EXPECT_EQ(item(F::Alarm1inhibit, 2)->default_value, "Off");
    EXPECT_EQ(item(F::LAEnable, 2)->default_value, "Disabled");
    EXPECT_EQ(item(F::AutoPretune, 2)->default_value, "Disabled");
    EXPECT_EQ(item(F::AutoEasyTune, 2)->default_value, "Off");
    EXPECT_EQ(item(F::AutoPretune, 1)->default_value, "Enabled");
}

TEST_F(LoopWizard, CheckBoxClicksStoreTextAndCodeIntoEverySelectedLoop)
{
    wizard.loopClicked(3, true);
    nextTo(6);
    wizard.checkClicked(F::LAEnable, true);
    for (int loop : {1, 3}) {
        EXPECT_EQ(item(F::LAEnable, loop)->default_value, "Enabled");
        EXPECT_EQ(item(F::LAEnable, loop)->raw_Value, "1") << "the send reads the raw value";
    }
    EXPECT_EQ(item(F::LAEnable, 2)->raw_Value, "0");
    nextTo(8);
    wizard.checkClicked(F::AutoEasyTune, true);
    wizard.checkClicked(F::AutoPretune, true);
    EXPECT_FALSE(wizard.field(F::AutoEasyTune).checked);
    EXPECT_EQ(item(F::AutoEasyTune, 3)->default_value, "Off");
    EXPECT_EQ(item(F::AutoPretune, 3)->default_value, "Enabled");
    EXPECT_EQ(item(F::AutoPretune, 3)->raw_Value, "1");
}

TEST_F(LoopWizard, ScreenSevenSetsTurnOffFromTheRampOnEveryFill)
{
    item(F::SetpointRampRate, 2)->default_value = QStringLiteral("5.0");
    nextTo(7);
    EXPECT_TRUE(wizard.field(F::TurnOff).checked) << "loop 1's rate is 0";
    EXPECT_FALSE(wizard.field(F::SetpointRampRate).enabled);
    nextTo(10);
    wizard.Next();
    wizard.loopClicked(2, true);
    nextTo(7);
    EXPECT_FALSE(wizard.field(F::TurnOff).checked) << "loop 2's rate is 5.0";
    EXPECT_TRUE(wizard.field(F::SetpointRampRate).enabled);
    wizard.checkClicked(F::TurnOff, true);
    EXPECT_FALSE(wizard.field(F::SetpointRampRate).enabled);
    EXPECT_EQ(item(F::SetpointRampRate, 2)->default_value, "5.0") << "TurnOff stores nothing";
}

TEST_F(LoopWizard, ScreenNineShowsBandsWithOneDecimalAndDisablesTheSecondForOnOff)
{
    item(F::PBand1, 1)->default_value = QStringLiteral("12.34");
    item(F::ControlType, 1)->raw_Value = QStringLiteral("0");
    nextTo(9);
    EXPECT_EQ(wizard.field(F::PBand1).text, "12.3");
    EXPECT_EQ(wizard.field(F::PBand2).text, "5.0");
    EXPECT_FALSE(wizard.field(F::PBand2).enabled);
    EXPECT_EQ(item(F::PBand1, 1)->default_value, "12.34") << "showing changes nothing stored";
}

// Number boxes: the text must be wholly a number in the locale, within each
// selected loop's limits; otherwise the stored value comes back. Decimal
// places normalise the stored text.
TEST_F(LoopWizard, NumberBoxesAcceptWholeNumbersWithinLimitsInBothLocales)
{
    struct Case {
        const char* separator;
        F field;
        const char* typed;
        const char* stored; // nullptr: put back, nothing stored
        const char* why;
    };
    const Case cases[] = {
        {".", F::PBand1, "5", "5.0", "one decimal place: the separator and a 0 are added"},
        {".", F::PBand1, "5.123", "5.1", "more decimals than its place: rounded, as the device gets it"},
        {",", F::PBand1, "5,25", "5,2", "a half to the even neighbour"},
        {".", F::Reset, "4.5", "4", "no decimal places: halves to even"},
        {".", F::Reset, "5.5", "6", "no decimal places: halves to even"},
        {".", F::Reset, "9999", "9999", "the upper limit is included"},
        {".", F::Reset, "10000", nullptr, "above the limit"},
        {".", F::Reset, "", nullptr, "empty is no number"},
        {".", F::Reset, "1-2", nullptr, "a leading number alone is not enough"},
        {".", F::PPOutput, "100,5", nullptr, "a comma is no decimal point here"},
        {",", F::PPOutput, "100,5", nullptr, "over 100 in the comma locale"},
        {",", F::PPOutput, "99,5", "99,5", "within the limits in the comma locale"},
        {",", F::PBand1, "7", "7,0", "the locale's separator is added"},
        {",", F::PPOutput, "50.5", nullptr, "a point is no decimal mark in the comma locale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        open(QString::fromLatin1(c.separator));
        const int screen = InfoOf(c.field).screen;
        nextTo(screen);
        const QString before = item(c.field, 1)->default_value;
        wizard.numberLeft(c.field, QString::fromLatin1(c.typed));
        const QString expected = c.stored ? QString::fromLatin1(c.stored) : before;
        EXPECT_EQ(item(c.field, 1)->default_value, expected);
        EXPECT_EQ(item(c.field, 1)->raw_Value, c.stored ? expected : item(c.field, 1)->raw_Value);
        EXPECT_EQ(wizard.field(c.field).text, expected) << "the box shows what is stored";
    }
}

// The typed text is tested against each selected loop's own limits and goes
// to all of them or to none: a text one loop cannot hold is refused for all,
// with a message naming that loop and its range.
TEST_F(LoopWizard, TheTypedTextGoesToEverySelectedLoopWithinItsOwnLimitsOrToNone)
{
    wizard.loopClicked(2, true);
    wizard.loopClicked(3, true);
    item(F::PPOutput, 2)->maximum_value = QStringLiteral("50");
    nextTo(6);
    const QString shown = wizard.field(F::PPOutput).text;
    QStringList before;
    for (int loop : {1, 2, 3, 4})
        before << item(F::PPOutput, loop)->default_value;
    wizard.numberLeft(F::PPOutput, QStringLiteral("70"));
    QStringList after;
    for (int loop : {1, 2, 3, 4})
        after << item(F::PPOutput, loop)->default_value;
    EXPECT_EQ(after, before) << "above loop 2's limit: refused for loops 1 and 3 too";
    EXPECT_EQ(wizard.field(F::PPOutput).text, shown) << "the box shows again what it showed";
    ASSERT_EQ(sample->prompter.boxTexts().size(), 1);
    const QString message = sample->prompter.boxTexts().first();
    EXPECT_TRUE(message.contains("Loop 2") && message.contains("0 to 50") && message.contains("70"))
        << message.toStdString();

    wizard.numberLeft(F::PPOutput, QStringLiteral("40"));
    for (int loop : {1, 2, 3})
        EXPECT_EQ(item(F::PPOutput, loop)->default_value, "40.0") << loop;
    EXPECT_EQ(item(F::PPOutput, 4)->default_value, before[3]) << "not selected";
    EXPECT_EQ(wizard.field(F::PPOutput).text, "40.0");
    EXPECT_EQ(sample->prompter.boxTexts().size(), 1);
}

// Where the selected loops hold different values a box or list shows none,
// and left so it stores nothing; where they agree it shows their value, and
// left unchanged it stores nothing either.
TEST_F(LoopWizard, ScreensShowWhereTheSelectedLoopsAgreeAndLookingStoresNothing)
{
    item(F::Reset, 3)->default_value = item(F::Reset, 3)->raw_Value = QStringLiteral("120");
    item(F::InputType, 3)->default_value = QStringLiteral("Type J");
    item(F::InputType, 3)->raw_Value = QStringLiteral("0");
    wizard.loopClicked(3, true);
    nextTo(2);
    EXPECT_EQ(wizard.field(F::InputType).text, "") << "Type K and Type J";
    EXPECT_EQ(wizard.field(F::Units).text, "Degrees Celsius");
    const QString high1 = item(F::rangemax, 1)->default_value, high3 = item(F::rangemax, 3)->default_value;
    wizard.listLeft(F::InputType, QString());
    wizard.listLeft(F::Units, QStringLiteral("Degrees Celsius"));
    wizard.numberLeft(F::rangemax, wizard.field(F::rangemax).text);
    nextTo(9);
    EXPECT_EQ(wizard.field(F::Reset).text, "");
    wizard.numberLeft(F::Reset, QString());
    EXPECT_EQ(item(F::InputType, 1)->default_value, "Type K");
    EXPECT_EQ(item(F::InputType, 3)->default_value, "Type J");
    EXPECT_EQ(item(F::rangemax, 1)->default_value, high1);
    EXPECT_EQ(item(F::rangemax, 3)->default_value, high3);
    EXPECT_EQ(item(F::Reset, 3)->default_value, "120");
    EXPECT_NE(item(F::Reset, 1)->default_value, "120");
    EXPECT_TRUE(sample->prompter.shown.isEmpty()) << sample->prompter.boxTexts().join('\n').toStdString();
    // A value typed goes to both.
    wizard.numberLeft(F::Reset, QStringLiteral("130"));
    EXPECT_EQ(item(F::Reset, 1)->default_value, "130");
    EXPECT_EQ(item(F::Reset, 3)->default_value, "130");
}

// The shown loop is no longer among the loops the box edits: after a commit
// the box shows what was stored for those loops, after a refusal the value
// of one of them, never the shown loop's own.
TEST_F(LoopWizard, ANumberBoxShowsTheValueOfTheLoopsItEdits)
{
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        open(QString::fromLatin1(sep));
        nextTo(9);
        ASSERT_EQ(wizard.CurrentLoop, 1);
        const QString loop1Reset = item(F::Reset, 1)->default_value;
        ASSERT_NE(loop1Reset, "70");
        wizard.loopClicked(1, false);
        wizard.loopClicked(2, true);
        wizard.numberLeft(F::Reset, QStringLiteral("70"));
        EXPECT_EQ(item(F::Reset, 2)->default_value, "70");
        EXPECT_EQ(item(F::Reset, 1)->default_value, loop1Reset);
        EXPECT_EQ(wizard.field(F::Reset).text, "70") << "an accepted value must not look refused";
        // Stored as normalised for the loop it went to.
        wizard.numberLeft(F::PBand1, QStringLiteral("7"));
        EXPECT_EQ(wizard.field(F::PBand1).text, "7" + QString::fromLatin1(sep) + "0");
        // Refused: loop 2's value comes back, not loop 1's.
        wizard.numberLeft(F::Reset, QStringLiteral("100000"));
        EXPECT_EQ(item(F::Reset, 2)->default_value, "70");
        EXPECT_EQ(wizard.field(F::Reset).text, "70");
    }
}

// Units and input type: conversions of the range with values and limits.
TEST_F(LoopWizard, UnitsConvertTheRangeBothWays)
{
    nextTo(2);
    const DescriptorPtr high = item(F::rangemax, 1), low = item(F::rangemin, 1);
    ASSERT_EQ(high->default_value, "1370");
    wizard.listLeft(F::Units, QStringLiteral("Degrees Fahrenheit"));
    EXPECT_EQ(item(F::Units, 1)->default_value, "Degrees Fahrenheit");
    EXPECT_EQ(item(F::Units, 1)->raw_Value, "1");
    struct Row {
        DescriptorPtr d;
        const char *value, *maximum, *minimum;
    };
    for (const Row& r : {Row {high, "2498", "2498", "-328"}, Row {low, "-328", "2497", "-328"}}) {
        EXPECT_EQ(r.d->default_value, r.value);
        EXPECT_EQ(r.d->raw_Value, r.value);
        EXPECT_EQ(r.d->maximum_value, r.maximum);
        EXPECT_EQ(r.d->minimum_value, r.minimum);
    }
    EXPECT_EQ(wizard.field(F::rangemax).text, "2498") << "the screen filled again";

    // The same choice again converts nothing.
    wizard.listLeft(F::Units, QStringLiteral("Degrees Fahrenheit"));
    EXPECT_EQ(high->default_value, "2498");

    // Back to Celsius: values and limits.
    wizard.listLeft(F::Units, QStringLiteral("Degrees Celsius"));
    for (const Row& r : {Row {high, "1370", "1370", "-200"}, Row {low, "-200", "1369", "-200"}}) {
        EXPECT_EQ(r.d->default_value, r.value);
        EXPECT_EQ(r.d->maximum_value, r.maximum);
        EXPECT_EQ(r.d->minimum_value, r.minimum);
    }

    // A stored units text that is neither unit: nothing is converted.
    item(F::Units, 1)->default_value = QString();
    wizard.listLeft(F::Units, QStringLiteral("Degrees Celsius"));
    EXPECT_EQ(high->default_value, "1370");
    // The conversion named what it converted and kept; the pick back to
    // Celsius ends the run of picks as that pick alone would end it (the
    // loop was in Celsius): nothing is converted, nothing more is said.
    const QStringList boxes = sample->prompter.boxTexts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].contains("Range High: was 1370, now 2498\r\n")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("Setpoint: kept as 100, now read in degrees Fahrenheit")) << boxes[0].toStdString();
}

// A range at tenths whose value is written without its decimal (as a file
// may hold it) converts to a value with one, in both locales, as the grid
// converts it: the send scales the text by the record's places.
TEST_F(LoopWizard, AUnitsChangeGivesARangeAtTenthsItsDecimal)
{
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        open(QString::fromLatin1(sep));
        nextTo(2);
        const DescriptorPtr high = item(F::rangemax, 1);
        high->decimal_points = 1;
        ASSERT_EQ(high->default_value, "1370");
        wizard.listLeft(F::Units, QStringLiteral("Degrees Fahrenheit"));
        EXPECT_EQ(high->default_value, "2498" + QString::fromLatin1(sep) + "0");
        EXPECT_EQ(high->raw_Value, high->default_value);
    }
}

TEST_F(LoopWizard, AnInputTypeChangeInFahrenheitConvertsTheRewrittenRangeOnce)
{
    nextTo(2);
    wizard.listLeft(F::Units, QStringLiteral("Degrees Fahrenheit"));
    wizard.listLeft(F::InputType, QStringLiteral("Type J"));
    const DescriptorPtr high = item(F::rangemax, 1), low = item(F::rangemin, 1);
    EXPECT_EQ(item(F::InputType, 1)->raw_Value, "0");
    // Type J: 760 and -210 degrees Celsius, worked out again, then converted.
    EXPECT_EQ(high->default_value, "1400");
    EXPECT_EQ(high->maximum_value, "1400");
    EXPECT_EQ(low->default_value, "-346");
    EXPECT_EQ(wizard.field(F::rangemax).text, "1400");
    EXPECT_EQ(wizard.field(F::rangemin).text, "-346");
    // In Celsius only the input type changes the range.
    wizard.listLeft(F::Units, QStringLiteral("Degrees Celsius"));
    wizard.listLeft(F::InputType, QStringLiteral("Type T"));
    EXPECT_EQ(high->default_value, "400");
}

// The range low's limits name the range high's ("#7.Maximum_Value-1",
// "#7.Minimum_Value"), and the alarm value's minimum the range's: after an
// input-type change they are the named limits, not the range high's value
// (which refused every alarm value below it).
TEST_F(LoopWizard, RelatedLimitsFollowTheFieldTheyName)
{
    wizard.loopClicked(3, true);
    nextTo(2);
    wizard.listLeft(F::InputType, QStringLiteral("Type J"));
    wizard.listLeft(F::Units, QStringLiteral("Degrees Fahrenheit"));
    nextTo(3);
    wizard.listLeft(F::Alarm1Type, QStringLiteral("Process Low"));
    for (int loop : {1, 3}) {
        SCOPED_TRACE(loop);
        EXPECT_EQ(item(F::rangemin, loop)->maximum_value, "1399") << "one below the range high's, in Fahrenheit";
        EXPECT_EQ(item(F::rangemin, loop)->minimum_value, "-346");
        EXPECT_EQ(item(F::Alarm1Value, loop)->maximum_value, "1400");
        EXPECT_EQ(item(F::Alarm1Value, loop)->minimum_value, "-346");
    }
    nextTo(4);
    wizard.numberLeft(F::Alarm1Value, QStringLiteral("150"));
    EXPECT_EQ(item(F::Alarm1Value, 1)->default_value, "150");
    EXPECT_EQ(item(F::Alarm1Value, 3)->default_value, "150");
}

// The single-loop module of slot 1 (Type J, tenths; Alarm 1 Deviation High
// at 15). A sensor pick sets the range and an alarm type pick its alarm
// value through the driver's relations: the driver's values stay, and one
// box after each pick names each value that changed with the value before
// and after, in the expert view's words. A range end that keeps its number
// (Range Low -200 for Type J and Type K) is not named; a pick whose
// relations change nothing shows no box.
TEST_F(LoopWizard, APicksRelationReplacementsAreNamedWithTheValuesBeforeAndAfter)
{
    wizard = LoopWizardModel {};
    State().CurrentSlot = 1;
    ASSERT_TRUE(wizard.Load(QStringLiteral("TCMSGL100000_WIZ_LOOPCONFIG-1")));
    nextTo(2);
    sample->prompter.clear();
    const QString lead = "This change also set these values, as the module's driver relates them to it:\r\n";
    const QString high = item(F::rangemax, 1)->default_value;
    ASSERT_EQ(item(F::rangemin, 1)->default_value.toDouble(), -200);
    wizard.listLeft(F::InputType, QStringLiteral("Type K"));
    EXPECT_EQ(item(F::rangemax, 1)->default_value.toDouble(), 1370);
    EXPECT_EQ(sample->prompter.boxTexts(), QStringList {lead + "Furnace Zone 1, Input 1, Range High: was " + high
                                                        + ", now " + item(F::rangemax, 1)->default_value});

    nextTo(3);
    sample->prompter.clear();
    ASSERT_EQ(wizard.field(F::Alarm1Type).text, "Deviation High");
    const QString alarm = item(F::Alarm1Value, 1)->default_value;
    wizard.listLeft(F::Alarm1Type, QStringLiteral("Process High"));
    ASSERT_NE(item(F::Alarm1Value, 1)->default_value, alarm);
    EXPECT_EQ(sample->prompter.boxTexts(), QStringList {lead + "Furnace Zone 1, Alarms 1, Alarm Setpoint: was " + alarm
                                                        + ", now " + item(F::Alarm1Value, 1)->default_value});

    sample->prompter.clear();
    wizard.checkClicked(F::Alarm1inhibit, !wizard.field(F::Alarm1inhibit).checked);
    EXPECT_TRUE(sample->prompter.shown.isEmpty());
}

// A loop's setpoints name its range's limits: after the wizard changes the
// loop's sensor or units they are checked against the new range, not the
// old sensor's, for each loop alone.
TEST_F(LoopWizard, SetpointsFollowTheLoopsNewSensorAndUnits)
{
    wizard.loopClicked(2, true);
    nextTo(2);
    wizard.listLeft(F::InputType, QStringLiteral("Type T"));
    for (int loop : {1, 2})
        EXPECT_EQ(item(F::Setpoint1, loop)->maximum_value, "400") << loop;
    EXPECT_EQ(item(F::Setpoint1, 3)->maximum_value, "1370") << "not selected";
    // Alarm 1's values stood at type K's range high: kept and named, and
    // screen 4 is left only once they are changed.
    const QString alarms = "Loop 1: Alarm 1 value 1370 (limits -200 to 400)\r\n"
                           "Loop 2: Alarm 1 value 1370 (limits -200 to 400)";
    ASSERT_EQ(sample->prompter.boxTexts().size(), 1);
    EXPECT_TRUE(sample->prompter.boxTexts().first().endsWith(alarms))
        << sample->prompter.boxTexts().first().toStdString();
    EXPECT_EQ(item(F::Alarm1Value, 1)->default_value, "1370");
    nextTo(4);
    wizard.Next();
    EXPECT_EQ(wizard.ScreenNumber, 4);
    ASSERT_EQ(sample->prompter.boxTexts().size(), 2);
    EXPECT_TRUE(sample->prompter.boxTexts().last().endsWith(alarms))
        << sample->prompter.boxTexts().last().toStdString();
    wizard.numberLeft(F::Alarm1Value, QStringLiteral("300"));
    sample->prompter.clear();
    nextTo(7);
    wizard.numberLeft(F::Setpoint1, QStringLiteral("1000"));
    EXPECT_NE(item(F::Setpoint1, 1)->default_value, "1000");
    ASSERT_EQ(sample->prompter.boxTexts().size(), 1);
    const QString message = sample->prompter.boxTexts().first();
    EXPECT_TRUE(message.contains("Loop 1") && message.contains("-200 to 400")) << message.toStdString();
    wizard.numberLeft(F::Setpoint1, QStringLiteral("300"));
    EXPECT_EQ(item(F::Setpoint1, 2)->default_value, "300");

    // Loop 3 in Fahrenheit: its setpoints take the converted range.
    nextTo(10);
    wizard.Next();
    wizard.loopClicked(3, true);
    nextTo(2);
    ASSERT_EQ(wizard.CurrentLoop, 3);
    wizard.listLeft(F::Units, QStringLiteral("Degrees Fahrenheit"));
    ASSERT_EQ(sample->prompter.boxTexts().size(), 2);
    EXPECT_TRUE(sample->prompter.boxTexts().last().contains("Control 3, Setpoint: kept as 100, now read in degrees "
                                                            "Fahrenheit"))
        << sample->prompter.boxTexts().last().toStdString();
    sample->prompter.clear();
    EXPECT_EQ(item(F::Setpoint1, 3)->maximum_value, "2498");
    EXPECT_EQ(item(F::Setpoint1, 3)->minimum_value, "-328");
    EXPECT_EQ(item(F::rangemax, 3)->maximum_value, "2498") << "the range keeps its conversion";
    nextTo(7);
    wizard.numberLeft(F::Setpoint1, QStringLiteral("2000"));
    EXPECT_EQ(item(F::Setpoint1, 3)->default_value, "2000");
    EXPECT_TRUE(sample->prompter.shown.isEmpty()) << sample->prompter.boxTexts().join('\n').toStdString();

    // Finish carries the new limits with the values; loop 4 keeps its own.
    nextTo(10);
    ASSERT_TRUE(wizard.Finish());
    const QStringList expected = {"300 400..-200", "300 400..-200", "2000 2498..-328", "100 1370..-200"};
    QStringList actual;
    for (int loop : {1, 2, 3, 4}) {
        const DescriptorPtr d = live(item(F::Setpoint1, loop));
        actual << d->default_value + " " + d->maximum_value + ".." + d->minimum_value;
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(LoopWizard, FinishCopiesTheTickedLoopsAndMarksTheConfigurationModified)
{
    wizard.loopClicked(3, true);
    nextTo(2);
    wizard.listLeft(F::Units, QStringLiteral("Degrees Fahrenheit"));
    nextTo(6);
    wizard.checkClicked(F::LAEnable, true);
    nextTo(10);
    const DescriptorPtr untouched = live(item(F::Units, 2));
    ASSERT_TRUE(wizard.Finish());
    for (int loop : {1, 3}) {
        EXPECT_EQ(live(item(F::Units, loop))->default_value, "Degrees Fahrenheit");
        EXPECT_EQ(live(item(F::rangemax, loop))->default_value, "2498");
        EXPECT_EQ(live(item(F::rangemax, loop))->maximum_value, "2498");
        EXPECT_EQ(live(item(F::LAEnable, loop))->raw_Value, "1");
    }
    EXPECT_EQ(untouched->default_value, "Degrees Celsius");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(LoopWizard, FinishStoresWhatTheUserEditedAndLeavesTheRestOfTheModule)
{
    // The screens show the module's own values (not the driver's): an item
    // left as shown keeps the module's value, an edit is stored.
    const DescriptorPtr reset = live(item(F::Reset, 1)), setpoint = live(item(F::Setpoint1, 1));
    reset->default_value = reset->raw_Value = "99";
    setpoint->default_value = setpoint->raw_Value = "50";
    State().CurrentSlot = QuadSlot;
    wizard = LoopWizardModel {};
    ASSERT_TRUE(wizard.Load(Quad + QStringLiteral("_WIZ_LOOPCONFIG-3")));
    nextTo(7);
    EXPECT_EQ(wizard.field(F::Setpoint1).text, "50");
    wizard.numberLeft(F::Setpoint1, QStringLiteral("50"));
    nextTo(9);
    EXPECT_EQ(wizard.field(F::Reset).text, "99");
    wizard.numberLeft(F::Reset, QStringLiteral("120"));
    nextTo(10);
    ASSERT_TRUE(wizard.Finish());
    EXPECT_EQ(setpoint->default_value, "50");
    EXPECT_EQ(setpoint->raw_Value, "50");
    EXPECT_EQ(reset->default_value, "120");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(LoopWizard, FinishWithAMissingAddressReportsAndCopiesNothing)
{
    nextTo(6);
    wizard.checkClicked(F::LAEnable, true);
    nextTo(10);
    const DescriptorPtr loopAlarm = live(item(F::LAEnable, 1));
    WizardAddressBuffer().clear();
    WizardAddressBuffer().insert(QStringLiteral("WizLC1"), QStringLiteral("0.0.0"));
    EXPECT_FALSE(wizard.Finish());
    EXPECT_EQ(loopAlarm->default_value, "Disabled");
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(sample->prompter.shown.size(), 1);
}

TEST_F(LoopWizard, EditsWithoutFinishLeaveTheModuleAlone)
{
    nextTo(9);
    wizard.numberLeft(F::Reset, QStringLiteral("77"));
    EXPECT_EQ(item(F::Reset, 1)->default_value, "77");
    EXPECT_EQ(live(item(F::Reset, 1))->default_value, "240");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

} // namespace

namespace {

// Every loop module of the full sample, its wizard opened, every screen of
// one pass looked at (Next only) and Finish: no stored value changes and the
// configuration is not marked modified.
TEST(LoopWizardLooking, EveryScreenThenFinishStoresNothing)
{
    SampleConfiguration sample;
    ASSERT_TRUE(sample.open("full-system.qrv"));
    QVector<WizardNode> nodes;
    BuildWizardNodes(nodes);
    int walked = 0;
    for (const WizardNode& node : nodes) {
        if (!node.key.contains(QStringLiteral("_WIZ_LOOPCONFIG-")))
            continue;
        const int slot = node.key.section(QLatin1Char('-'), -1).toInt();
        SCOPED_TRACE(node.key.toStdString());
        Flags().ConfigurationModified = false;
        const QStringList before = StoredValues();
        State().CurrentSlot = static_cast<qint16>(slot);
        LoopWizardModel wizard;
        ASSERT_TRUE(wizard.Load(node.key));
        for (int step = 0; step < 20 && wizard.ScreenNumber != 10; ++step)
            wizard.Next();
        ASSERT_EQ(wizard.ScreenNumber, 10);
        ASSERT_TRUE(wizard.Finish());
        EXPECT_EQ(ChangedValues(before), QStringList());
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_TRUE(sample.prompter.shown.isEmpty()) << sample.prompter.boxTexts().join('\n').toStdString();
        ++walked;
    }
    EXPECT_GE(walked, 2);
}

} // namespace
