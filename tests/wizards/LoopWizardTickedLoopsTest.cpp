// An edit made in the loop wizard over ticked loops that hold different
// values means in each loop what it means in a pass over that loop alone.
// On every multi-loop module of the sample configurations, in the locale
// variants each opens in: for every screen (2 to 9) loop 2 is first given a
// value of its own in each of the screen's fields (a pass over loop 2
// alone), then each editor of the screen is tried with each entry of a
// list, both states of a check box, and for a number box each loop's own
// value and one both loops take. One pass over loops 1 and 2 with the edit
// must leave every record of the module, values and limits, as a pass over
// loop 1 alone and one over loop 2 alone with the same edit do; and no loop
// ends with both tuning modes on.
#include "drivers/NumberText.h"
#include "editing/WizardSupport.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/StoredValues.h"
#include "wizards/LoopWizardModel.h"
#include "wizards/support/WizardFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using F = LoopField;

// One user action on a field: a list's entry or a box's text left, or a
// check box clicked to `ticked`.
struct Edit {
    F field;
    QString text;
    bool ticked = false;
};

QString describe(const Edit& e)
{
    const QString what = InfoOf(e.field).kind == LoopFieldKind::Check ? (e.ticked ? "tick" : "untick") : e.text;
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(InfoOf(e.field).name), what);
}

void apply(LoopWizardModel& w, const Edit& e)
{
    switch (InfoOf(e.field).kind) {
    case LoopFieldKind::List: w.listLeft(e.field, e.text); break;
    case LoopFieldKind::Number: w.numberLeft(e.field, e.text); break;
    case LoopFieldKind::Check: w.checkClicked(e.field, e.ticked); break;
    }
}

void nextTo(LoopWizardModel& w, int screen)
{
    for (int step = 0; step < 20 && w.ScreenNumber != screen; ++step)
        w.Next();
}

// From screen 1: the loops of the pass ticked, on to `screen`.
void startPass(LoopWizardModel& w, const QVector<int>& loops, int screen)
{
    for (int k = 1; k <= 4; ++k)
        if (w.loopEnabled[k] && w.loopTicked[k] != loops.contains(k))
            w.loopClicked(k, loops.contains(k));
    nextTo(w, screen);
}

// The wizard of a slot opened, one pass per entry (its loops, then the
// edits on `screen`), Finish. False when it was refused: a Next that does
// not leave a screen, or a Finish that copies nothing, while a loop of the
// pass holds a value outside its limits.
bool runWizard(int slot, int screen, const QVector<QVector<int>>& passes, const QVector<Edit>& edits)
{
    State().CurrentSlot = static_cast<qint16>(slot);
    LoopWizardModel w;
    EXPECT_TRUE(w.Load(QStringLiteral("%1_WIZ_LOOPCONFIG-%2").arg(Slots().SlotModuleType[slot]).arg(slot)));
    for (qsizetype p = 0; p < passes.size(); ++p) {
        startPass(w, passes[p], screen);
        if (w.ScreenNumber != screen)
            return false;
        for (const Edit& e : edits)
            apply(w, e);
        nextTo(w, 10);
        if (w.ScreenNumber != 10)
            return false;
        if (p + 1 < passes.size())
            w.Next();
    }
    return w.Finish();
}

QVector<clsDescriptor> takeSlot(int slot)
{
    QVector<clsDescriptor> out;
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p)
        out << *LiveDescriptors().Item(p);
    return out;
}

void putSlot(int slot, const QVector<clsDescriptor>& records)
{
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p)
        *LiveDescriptors().Item(p) = records[p - Slots().SlotFirstDescriptor[slot]];
}

DescriptorPtr liveItem(int slot, F f, int loop)
{
    const LoopFieldInfo& info = InfoOf(f);
    return FindWizardItem(QString::fromLatin1(info.item), slot, LoopItemInstance(info, loop)).descriptor;
}

// What a box shows for a stored value.
QString boxText(F f, const QString& value) { return f == F::PBand1 || f == F::PBand2 ? OneDecimalText(value) : value; }

// A whole number within both ranges (min1..max1 and min2..max2), their
// common middle; empty when they do not meet.
QString commonNumber(const clsDescriptor& a, const clsDescriptor& b)
{
    if (!IsNumber(a.minimum_value) || !IsNumber(a.maximum_value) || !IsNumber(b.minimum_value)
        || !IsNumber(b.maximum_value))
        return {};
    const double low = std::max(ToDouble(a.minimum_value), ToDouble(b.minimum_value));
    const double high = std::min(ToDouble(a.maximum_value), ToDouble(b.maximum_value));
    const double middle = std::round((low + high) / 2);
    return middle >= low && middle <= high ? QString::number(middle, 'f', 0) : QString();
}

// The edits that give loop 2 a value of its own in each field of a screen,
// worked out in a pass over loop 2 alone as the screen shows it: another
// list entry, the other check box state (where loop 2 holds what loop 1
// holds), another number within its limits.
QVector<Edit> ownValuesOfLoopTwo(int slot, int screen)
{
    State().CurrentSlot = static_cast<qint16>(slot);
    LoopWizardModel w;
    if (!w.Load(QStringLiteral("%1_WIZ_LOOPCONFIG-%2").arg(Slots().SlotModuleType[slot]).arg(slot)))
        return {};
    startPass(w, {2}, screen);
    QVector<Edit> edits;
    for (const F f : FieldsOfScreen(screen)) {
        if (!InfoOf(f).item)
            continue;
        const DescriptorPtr one = liveItem(slot, f, 1), two = w.itemOf(f, 2);
        if (!one || !two)
            continue;
        Edit e {f, {}, !w.field(f).checked};
        switch (InfoOf(f).kind) {
        case LoopFieldKind::List:
            for (const QString& entry : w.field(f).entries)
                if (entry != one->default_value && entry != two->default_value && e.text.isEmpty())
                    e.text = entry;
            break;
        case LoopFieldKind::Number:
            e.text = commonNumber(*two, *two);
            if (e.text == boxText(f, one->default_value))
                e.text = two->minimum_value;
            break;
        case LoopFieldKind::Check:
            if (one->default_value == two->default_value)
                e.text = QStringLiteral("click");
            break;
        }
        if (!e.text.isEmpty()) {
            apply(w, e); // the next fields see what this one left
            edits << e;
        }
    }
    return edits;
}

// The edits tried on a screen over loops 1 and 2 as they stand.
QVector<Edit> editsOfScreen(int slot, int screen)
{
    State().CurrentSlot = static_cast<qint16>(slot);
    LoopWizardModel w;
    if (!w.Load(QStringLiteral("%1_WIZ_LOOPCONFIG-%2").arg(Slots().SlotModuleType[slot]).arg(slot)))
        return {};
    startPass(w, {1, 2}, screen);
    QVector<Edit> edits;
    for (const F f : FieldsOfScreen(screen)) {
        const DescriptorPtr one = w.itemOf(f, 1), two = w.itemOf(f, 2);
        if (!InfoOf(f).item || !one || !two)
            continue;
        switch (InfoOf(f).kind) {
        case LoopFieldKind::List:
            for (const QString& entry : w.field(f).entries)
                edits.push_back({f, entry});
            break;
        case LoopFieldKind::Number:
            for (const QString& text :
                 {boxText(f, one->default_value), boxText(f, two->default_value), commonNumber(*one, *two)})
                if (!text.isEmpty())
                    edits.push_back({f, text});
            break;
        case LoopFieldKind::Check:
            edits.push_back({f, {}, true});
            edits.push_back({f, {}, false});
            break;
        }
    }
    return edits;
}

bool bothTuningModesOn(int slot)
{
    for (int loop = 1; loop <= 4; ++loop) {
        const DescriptorPtr pretune = liveItem(slot, F::AutoPretune, loop);
        const DescriptorPtr easy = liveItem(slot, F::AutoEasyTune, loop);
        if (pretune && easy && pretune->default_value == QLatin1String("Enabled")
            && easy->default_value == QLatin1String("On"))
            return true;
    }
    return false;
}

TEST(LoopWizardTickedLoops, AnEditOverLoopsThatDifferEqualsTheSameEditOverEachAlone)
{
    int modules = 0, tried = 0;
    for (const SampleOpening& sample : SampleOpenings()) {
        // The bus variants of the full sample hold its loop modules.
        if (sample.file.startsWith(QLatin1String("full-system-")) && !sample.file.endsWith(QLatin1String("-eu.qrv")))
            continue;
        SampleConfiguration config(sample.separator);
        ASSERT_TRUE(config.open(sample.file));
        ASSERT_TRUE(LoadWizardAddressBuffer());
        config.prompter.clear();
        for (int slot = 1; slot <= 8; ++slot) {
            const QString id = Slots().SlotModuleType[slot];
            if (id.size() < 7 || id.at(6) < QLatin1Char('2') || id.at(6) > QLatin1Char('4'))
                continue; // no loop module of two loops or more
            ++modules;
            const QVector<clsDescriptor> opened = takeSlot(slot);
            for (int screen = 2; screen <= 9; ++screen) {
                putSlot(slot, opened);
                const QVector<Edit> own = ownValuesOfLoopTwo(slot, screen);
                runWizard(slot, screen, {{2}}, own); // refused, loop 2 keeps its values
                const QVector<clsDescriptor> differing = takeSlot(slot);
                for (const Edit& e : editsOfScreen(slot, screen)) {
                    const std::string where = QStringLiteral("%1 (%2) slot %3 %4, screen %5: %6")
                                                  .arg(sample.file, sample.separator)
                                                  .arg(slot)
                                                  .arg(id)
                                                  .arg(screen)
                                                  .arg(describe(e))
                                                  .toStdString();
                    SCOPED_TRACE(where);
                    putSlot(slot, differing);
                    // A pass over both refuses exactly when one over each
                    // alone does; refused, neither copies anything.
                    const bool togetherFinished = runWizard(slot, screen, {{1, 2}}, {e});
                    const QStringList together = SlotRecords(slot);
                    EXPECT_FALSE(bothTuningModesOn(slot));
                    putSlot(slot, differing);
                    EXPECT_EQ(togetherFinished, runWizard(slot, screen, {{1}, {2}}, {e}));
                    EXPECT_EQ(together, SlotRecords(slot));
                    ++tried;
                }
            }
        }
        for (const QString& text : config.prompter.boxTexts())
            EXPECT_FALSE(text.startsWith(QLatin1String("Error In"))) << text.toStdString();
    }
    EXPECT_GE(modules, 6);
    EXPECT_GE(tried, 400);
}

// The lines of the boxes shown, but their leads (lines that name no value).
QStringList namedLines(const QStringList& boxes)
{
    QStringList out;
    for (const QString& box : boxes)
        for (const QString& line : box.split(QStringLiteral("\r\n")))
            if (line.contains(QLatin1String(": was ")) || line.contains(QLatin1String(": kept as ")))
                out << line;
    out.sort();
    return out;
}

// The units switch of the test below, in the locale of `separator`.
void unitsSwitchNamesEachLoopsValues(const QString& separator)
{
    SCOPED_TRACE(separator.toStdString());
    SampleConfiguration config(separator);
    ASSERT_TRUE(config.open("every-module.qrv"));
    ASSERT_TRUE(LoadWizardAddressBuffer());
    int slot = 0;
    for (int s = 1; s <= 8; ++s)
        if (Slots().SlotModuleType[s] == QLatin1String("TCMWQD400000"))
            slot = s;
    ASSERT_NE(slot, 0);
    const Edit fahrenheit {F::Units, QStringLiteral("Degrees Fahrenheit")};
    ASSERT_TRUE(runWizard(slot, 2, {{3}}, {fahrenheit})) << "loop 3 in Fahrenheit first";
    const QStringList setpoints = {"200", "300", "400"};
    for (int loop = 1; loop <= 3; ++loop)
        liveItem(slot, F::Setpoint1, loop)->default_value = liveItem(slot, F::Setpoint1, loop)->raw_Value =
            setpoints[loop - 1];
    liveItem(slot, F::rangemax, 2)->default_value = liveItem(slot, F::rangemax, 2)->raw_Value = "800";
    const QVector<clsDescriptor> differing = takeSlot(slot);

    config.prompter.clear();
    ASSERT_TRUE(runWizard(slot, 2, {{1, 2, 3}}, {fahrenheit}));
    const QStringList boxes = config.prompter.boxTexts();
    const QStringList together = SlotRecords(slot);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    const QStringList lines = namedLines(boxes);
    for (const char* line :
         {"Tunnel Kiln, Input 1, Range High: was 1370, now 2498", "Tunnel Kiln, Input 2, Range High: was 800, now 1472",
          "Tunnel Kiln, Control 1, Setpoint: kept as 200, now read in degrees Fahrenheit",
          "Tunnel Kiln, Control 2, Setpoint: kept as 300, now read in degrees Fahrenheit"})
        EXPECT_TRUE(lines.contains(line)) << line << "\n" << lines.join('\n').toStdString();
    for (const QString& line : lines)
        for (const char* loopThree : {"Input 3,", "Control 3,", "Alarms 5,", "Alarms 6,"})
            EXPECT_FALSE(line.contains(QLatin1String(loopThree))) << "loop 3 takes nothing: " << line.toStdString();

    QStringList alone;
    putSlot(slot, differing);
    for (const int loop : {1, 2, 3}) {
        config.prompter.clear();
        ASSERT_TRUE(runWizard(slot, 2, {{loop}}, {fahrenheit}));
        alone << namedLines(config.prompter.boxTexts());
    }
    alone.sort();
    EXPECT_EQ(lines, alone);
    EXPECT_EQ(together, SlotRecords(slot));
}

// A units switch over loops that hold different values names, in its one
// box, what it converted and kept in each loop with that loop's own place
// and value: the lines of a pass over each loop alone. A loop already in the
// new units takes nothing and is named nowhere. In both locales (the
// driver names the range with the locale's separator: "#7,Maximum_Value").
TEST(LoopWizardTickedLoops, AUnitsSwitchNamesEachLoopsValuesWithItsLoop)
{
    for (const char* separator : {".", ","})
        unitsSwitchNamesEachLoopsValues(QString::fromLatin1(separator));
}

} // namespace
