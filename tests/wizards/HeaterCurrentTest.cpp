// The heater-current wizard's model on the full sample: the two paths, the
// fills, the leave checks and Finish through the value-edit path.
#include "wizards/HeaterCurrent.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "editing/WizardSupport.h"
#include "wizards/support/WizardFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

constexpr int OneLoop = 2;    // TCMPRO100011, "Furnace Zone 2"
constexpr int ThreeLoops = 4; // TCMTRI300000, "Quench Tank"

class HeaterCurrent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sample.open("full-system.qrv"));
        Flags().ConfigurationModified = false; // as after a save
    }

    // value and raw value of every heater-current record of a slot, by item
    QStringList values(int slot)
    {
        QStringList out;
        for (const HeaterCurrentItem& item : HeaterCurrentItems()) {
            const DescriptorPtr d = SampleConfiguration::item(slot, item.id);
            out << QString("%1=%2/%3").arg(item.id, d ? d->default_value : "-", d ? d->raw_Value : "-");
        }
        return out;
    }

    // One row of the walk: counter, filled count, frame, buttons.
    static QString state(const HeaterCurrentModel& m)
    {
        const HeaterCurrentScreen s = m.screen();
        return QString("%1 %2 Screen%3 %4%5%6 %7")
            .arg(m.screenCounter())
            .arg(m.filledCount())
            .arg(s.frame)
            .arg(s.back ? "B" : "-", s.next ? "N" : "-", s.finish ? "F" : "-", s.descriptionKey);
    }

    SampleConfiguration sample;
};

TEST_F(HeaterCurrent, ThePathsScreenByScreen)
{
    // action -> counter, filled count, frame on view, Back/Next/Finish, description
    HeaterCurrentModel one;
    one.open(OneLoop);
    one.fillScreen();
    QStringList walk {state(one)};
    for (const char* step : {"N", "N", "N", "B", "N", "B", "B", "B", "B"}) {
        QString(step) == "N" ? one.next() : one.back();
        walk << QString(step) + ": " + state(one);
    }
    EXPECT_EQ(walk.join('\n').toStdString(),
              QStringList({
                              "1 1 Screen1 -N- HCCWZ3", "N: 2 2 Screen2 BN- HCCWZ5", "N: 3 3 Screen3 BN- HCCWZ9",
                              "N: 4 3 Screen3 B-F ", // screen 3 stays, Finish on
                              "B: 3 3 Screen3 BN- HCCWZ9", "N: 4 3 Screen3 B-F ", "B: 3 3 Screen3 BN- HCCWZ9",
                              "B: 2 3 Screen2 BN- HCCWZ5", "B: 1 3 Screen1 -N- HCCWZ3",
                              "B: 1 3 Screen1 -N- HCCWZ3", // Back is off on screen 1
                          })
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(one.finishItems(), (QStringList {"WizHC1", "WizHC2", "WizHC3", "WizHC4", "WizHC5"}));

    HeaterCurrentModel three;
    three.open(ThreeLoops);
    three.fillScreen();
    walk = QStringList {state(three)};
    for (int k = 0; k < 6; ++k) {
        three.next();
        walk << "N: " + state(three);
    }
    EXPECT_EQ(walk.join('\n').toStdString(),
              QStringList({
                              "1 1 Screen1 -N- HCCWZ3", "N: 2 2 Screen2 BN- HCCWZ5", "N: 3 3 Screen3 BN- HCCWZ11",
                              "N: 4 4 Screen4 BN- HCCWZ12", "N: 5 5 Screen5 BN- HCCWZ13", "N: 6 6 Screen6 B-F HCCWZ14",
                              "N: 6 6 Screen6 B-F HCCWZ14", // Next is off on screen 6
                          })
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(three.finishItems().size(), 12);
}

TEST_F(HeaterCurrent, FieldsAreFilledOnceFromTheModuleAndKeepTheEntries)
{
    SampleConfiguration::record(ThreeLoops, 98)->configuration_wizard_access = "NA";
    SampleConfiguration::record(ThreeLoops, 95)->default_value = "enabled"; // not "Enabled"
    HeaterCurrentModel m;
    m.open(ThreeLoops);
    m.fillScreen();
    EXPECT_EQ(m.field("WizHC1").entries, (QStringList {"0 to 25 A", "0 to 50 A", "0 to 100 A"}));
    EXPECT_EQ(m.field("WizHC1").text, "0 to 50 A");
    m.next();
    EXPECT_EQ(m.field("WizHC2").text, "50.0");
    m.next();
    EXPECT_EQ(m.field("WizHC3").text, "45.0");
    EXPECT_TRUE(m.field("WizHC5").checked);
    m.field("WizHC3").text = "30.5"; // typed
    m.back();
    m.next();
    EXPECT_EQ(m.field("WizHC3").text, "30.5"); // still as typed
    m.next();
    EXPECT_FALSE(m.field("WizHC8").checked); // letter case counts
    m.next();
    EXPECT_FALSE(m.field("WizHC11").visible); // "NA": switch and label hidden
    EXPECT_TRUE(m.field("WizHC8").visible);
}

TEST_F(HeaterCurrent, LeaveChecks)
{
    HeaterCurrentModel m;
    m.open(ThreeLoops);
    m.fillScreen();
    struct Row {
        const char* item;
        QString typed, shown;
        const char* why;
    } rows[] = {
        {"WizHC3", "100", "100", "the maximum stays"},
        {"WizHC3", "0", "0", "the minimum stays"},
        {"WizHC3", "100.1", "45.0", "above: the stored text, silently"},
        {"WizHC3", "", "45.0", "an empty box is no number"},
        {"WizHC3", "-", "45.0", "a sign alone is no number"},
        {"WizHC3", "12abc", "45.0", "a partial number is put back"},
        {"WizHC2", "0.5", "50.0", "below the range maximum's minimum of 1"},
        {"WizHC12", "61", "2", "the heater period too"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(m.leave(r.item, r.typed), r.shown) << r.why;

    // A value typed after a valid one and rejected brings back the stored
    // value, not the valid one.
    EXPECT_EQ(m.leave("WizHC4", "7"), "7");
    EXPECT_EQ(m.leave("WizHC4", "700"), "5.0");

    // The heater period put back shows screen 6 again, filled anew.
    for (int k = 0; k < 5; ++k)
        m.next();
    m.field("WizHC12").text = "99";
    EXPECT_EQ(m.leave("WizHC12", "99"), "2");
    EXPECT_EQ(m.screenCounter(), 6);
    EXPECT_EQ(m.filledCount(), 6);
    EXPECT_EQ(m.field("WizHC12").text, "2");

    // A box whose item has no descriptor in the slot keeps its text.
    HeaterCurrentModel one;
    one.open(OneLoop);
    EXPECT_EQ(one.leave("WizHC6", "999"), "999");
}

TEST_F(HeaterCurrent, FinishOnTheOneLoopPathWritesTheFirstFiveItems)
{
    const QStringList before = values(OneLoop);
    HeaterCurrentModel m;
    m.open(OneLoop);
    m.fillScreen();
    m.field("WizHC1").text = "0 to 100 A";
    m.next();
    m.field("WizHC2").text = "80";
    m.next();
    m.field("WizHC3").text = "60.5";
    m.field("WizHC4").text = "2";
    m.field("WizHC5").checked = false;
    m.next();
    ASSERT_EQ(m.finish(), "");
    EXPECT_EQ(values(OneLoop).join('\n').toStdString(),
              QStringList({"WizHC1=0 to 100 A/2", "WizHC2=80.0/80.0", "WizHC3=60.5/60.5", "WizHC4=2.0/2.0",
                           "WizHC5=Disabled/0", "WizHC6=-/-", "WizHC7=-/-", "WizHC8=-/-", "WizHC9=-/-", "WizHC10=-/-",
                           "WizHC11=-/-", before[11].toStdString().c_str()}) // the heater period is not on this path
                  .join('\n')
                  .toStdString());
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(HeaterCurrent, FinishOnTheSixScreenPathWritesEveryItemInOrder)
{
    HeaterCurrentModel m;
    m.open(ThreeLoops);
    m.fillScreen();
    m.field("WizHC1").text = "0 to 25 A";
    m.next();
    m.field("WizHC2").text = "20";
    m.next();
    m.field("WizHC3").text = "18";
    m.next();
    m.field("WizHC6").text = "17";
    m.field("WizHC7").text = "1.5";
    m.field("WizHC8").checked = false;
    m.next();
    m.field("WizHC9").text = "16";
    m.next();
    m.field("WizHC12").text = "10";
    ASSERT_EQ(m.finish(), "");
    EXPECT_EQ(values(ThreeLoops).join('\n').toStdString(),
              QStringList({"WizHC1=0 to 25 A/0", "WizHC2=20.0/20.0", "WizHC3=18.0/18.0", "WizHC4=5.0/5.0",
                           "WizHC5=Enabled/1", "WizHC6=17.0/17.0", "WizHC7=1.5/1.5", "WizHC8=Disabled/0",
                           "WizHC9=16.0/16.0", "WizHC10=5.0/5.0", "WizHC11=Enabled/1", "WizHC12=10/10"})
                  .join('\n')
                  .toStdString());
    // The range's relation moved the maximum's limit with it.
    EXPECT_EQ(SampleConfiguration::item(ThreeLoops, "WizHC2")->maximum_value, "25");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(HeaterCurrent, FinishIsAllOrNothing)
{
    // The range goes down to 25 A while the maximum stays at 50: the second
    // value is refused, and the first is put back with everything else.
    const QStringList before = values(ThreeLoops);
    const QString limitBefore = SampleConfiguration::item(ThreeLoops, "WizHC2")->maximum_value;
    HeaterCurrentModel m;
    m.open(ThreeLoops);
    m.fillScreen();
    m.field("WizHC1").text = "0 to 25 A";
    for (int k = 0; k < 5; ++k)
        m.next();
    const QString refusal = m.finish();
    EXPECT_TRUE(refusal.startsWith("Range maximum (A): 50.0")) << refusal.toStdString();
    EXPECT_EQ(values(ThreeLoops), before);
    EXPECT_EQ(SampleConfiguration::item(ThreeLoops, "WizHC2")->maximum_value, limitBefore);
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(HeaterCurrent, FinishWithNothingChangedChangesNothing)
{
    HeaterCurrentModel m;
    m.open(ThreeLoops);
    m.fillScreen();
    for (int k = 0; k < 5; ++k)
        m.next();
    EXPECT_EQ(m.finish(), "");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(HeaterCurrent, AModuleOfLoopCountZeroTakesTheLongPathAndFinishWritesAllOfIt)
{
    // The three-loop driver installed again under an id whose loop-count
    // character is 0.
    const QString from = sample.install.path("data/Drivers/TCMTRI300000");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString relative = QDir(from).relativeFilePath(path).replace("TCMTRI300000", "TCMZER000000");
        sample.install.write(
            "data/Drivers/TCMZER000000/" + relative,
            f.readAll().replace("TCMTRI300000", "TCMZER000000").replace("tcmtri300000", "tcmzer000000"));
    }
    Slots().SlotModuleType[ThreeLoops] = "TCMZER000000";
    HeaterCurrentModel m;
    m.open(ThreeLoops);
    EXPECT_EQ(m.loopCount(), 0);
    EXPECT_FALSE(m.shortPath());
    m.fillScreen();
    for (int k = 0; k < 5; ++k)
        m.next();
    m.field("WizHC12").text = "30";
    m.field("WizHC9").text = "40";
    ASSERT_EQ(m.finish(), "");
    EXPECT_EQ(SampleConfiguration::item(ThreeLoops, "WizHC12")->default_value, "30");
    EXPECT_EQ(SampleConfiguration::item(ThreeLoops, "WizHC9")->default_value, "40.0");
}

TEST_F(HeaterCurrent, CommaLocaleStoresTheTypedNumber)
{
    SampleConfiguration eu(",");
    ASSERT_TRUE(eu.open("full-system-eu.qrv"));
    HeaterCurrentModel m;
    m.open(OneLoop);
    m.fillScreen();
    m.next();
    m.next();
    EXPECT_EQ(m.leave("WizHC3", "12,5"), "12,5");
    EXPECT_EQ(m.leave("WizHC4", "2.5"), "5,0"); // a point is no decimal mark here
    m.next();
    ASSERT_EQ(m.finish(), "");
    EXPECT_EQ(SampleConfiguration::item(OneLoop, "WizHC3")->default_value, "12,5");
    EXPECT_EQ(SampleConfiguration::item(OneLoop, "WizHC3")->raw_Value, "12,5");
}

TEST_F(HeaterCurrent, OpeningAndFillingFailures)
{
    // No lookup file: the message; the opening goes on; screen 1's fill fails
    // at its item, and the filled count stays.
    QFile::remove(sample.install.path("data/core/En/wizard_address_lookup.xml"));
    HeaterCurrentModel m;
    m.open(ThreeLoops);
    ASSERT_EQ(sample.prompter.boxTexts().size(), 1);
    EXPECT_TRUE(sample.prompter.boxTexts()[0].contains(sample.install.path("data/core/En/wizard_address_lookup.xml")));
    EXPECT_THROW(m.fillScreen(), Failure);
    EXPECT_EQ(m.filledCount(), 0);
    EXPECT_THROW(m.finish(), Failure);
    EXPECT_FALSE(Flags().ConfigurationModified);

    // A module id whose loop-count character is no digit: the opening fails.
    Slots().SlotModuleType[ThreeLoops] = "TCMTRIX00000";
    EXPECT_THROW(m.open(ThreeLoops), Failure);
}

} // namespace
