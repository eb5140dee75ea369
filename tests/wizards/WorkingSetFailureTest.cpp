// How the working-set build and the relation updates fail: files that do not
// load (a message, no report), malformed driver data (one report under the
// procedure's location text, what was written before it stays), and the
// mends: no update on a set that was never built crashes, and a text that
// never resolves ends with one report.
#include "support/WorkingSetFixture.h"

#include "model/ProgramState.h"
#include "wizards/WizardState.h"
#include "wizards/WorkingSet.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Drives the loop wizard's working-set build (LCLoadDriverValues) and its relation update
// (ReLCLoadDriverValues) into failure. Each round writes fresh driver files through the fixture,
// spoils a file, a record or a value, clears the prompter and makes the call under test. The
// outcome is then read from the return value, the records in the set and the boxes shown. A report
// carries the location text of the procedure that failed, so the build and the update are counted
// under different texts, apart from the load-failure messages.
const QString BuildLocation = "ErrWizLCLoadDriverValuesHandler";
const QString UpdateLocation = "ErrWizReLCLoadDriverValuesHandler";
// As a record's maximum this leads on to 108's maximum while 101 is Type K. It closes a loop only
// together with a 108 that leads back, as in the leftover test: 108 to 109, 109 to 108.
const QString Cycle = "#IF(101.Default_Value=Type K)108.Maximum_Value#";

class WorkingSetFailures : public ::testing::Test {
protected:
    // The busy-pointer hook is replaced by one that notes each switch in order, so a test can see
    // that a failed build also switches the pointer off again.
    void SetUp() override
    {
        ASSERT_TRUE(fixture.install.ok());
        fixture.setLive();
        Wizards().setBusyPointer = [this](bool on) { pointer << on; };
    }
    // The kind keeps its underscores on both sides: "_drv_" gives the module name followed by
    // "_drv_En.xml" in the module's En folder.
    QString file(const char* kind) const
    {
        const QString m = WorkingSetFixture::Module;
        return fixture.install.path("data/Drivers/" + m + "/En/" + m + kind + "En.xml");
    }
    // One more driver record for the fixture's module, to be appended to the fixture's own.
    // Callers vary only what a case needs; the default relation list "#" names no record.
    static QString extra(int number, const QString& decimals, const QString& value, const QString& maximum,
                         const QString& relations = "#")
    {
        return WorkingSetFixture::record(WorkingSetFixture::Module, number, decimals, value, maximum, "0", "TEXT",
                                         relations);
    }
    WorkingSetFixture fixture;
    // Has to be cleared before each call under test, since the expected value is the whole
    // sequence {true, false}.
    QVector<bool> pointer;
};

TEST_F(WorkingSetFailures, ABuildWhoseFilesDoNotLoadLeavesAnEmptySetAfterOneMessage)
{
    for (const char* kind : {"_drv_", "_prmv_"}) {
        SCOPED_TRACE(kind);
        // Written anew each round because the round before removed one of the two files.
        fixture.writeFiles();
        ASSERT_TRUE(QFile::remove(file(kind)));
        // A good set is built first, so that the failing build has something to replace.
        ASSERT_TRUE(LCLoadCurrentValues("2"));
        // Holding the old set keeps it alive, so the inequality below proves that a new set object
        // was put in place, not the old one emptied.
        const DescriptorCollectionPtr before = WorkingSetOf(WizardSet::Loop);
        fixture.prompter.clear();
        pointer.clear();
        EXPECT_FALSE(LCLoadDriverValues(WorkingSetFixture::Module));
        ASSERT_NE(WorkingSetOf(WizardSet::Loop), before);
        EXPECT_EQ(WorkingSetOf(WizardSet::Loop)->Count(), 0);
        EXPECT_EQ(fixture.loadFailures(), 1);
        EXPECT_EQ(fixture.prompter.shown.size(), 1);
        EXPECT_EQ(pointer, (QVector<bool> {true, false}));
    }
}

TEST_F(WorkingSetFailures, MalformedDriverDataEndsTheBuildWithOneReportAndKeepsTheRecordsBefore)
{
    // The records are appended to the fixture's seven, 101 to 107. The kept count is what the set
    // holds afterwards: a bad 108 leaves 7, a good 108 followed by a bad 109 leaves 8, and a
    // failure while building 106 leaves 5.
    struct Case {
        QString records;
        int kept;
        const char* why;
        // Only the case that leads 106 to record 109 overrides this harmless number.
        QString live107Maximum = QStringLiteral("100");
    };
    const Case cases[] = {
        {extra(108, "0", "#108Default_Value", "1"), 7, "a reference without a separator"},
        {extra(108, "x", "1", "1"), 7, "decimal places that are no number"},
        {extra(108, "#IF(109.Default_Value=1)2#", "1", "1") + extra(109, "0", "1", "1"), 7,
         "a places condition on a record not built yet"},
        {extra(108, "0", "1", "1", "#") + "<" + WorkingSetFixture::Module
             + "_drv_en><Record_Number>109</Record_Number></" + WorkingSetFixture::Module + "_drv_en>",
         8, "a record without its elements"},
        {extra(108, "0", "1", "1") + extra(109, "0", "1", "#103.Maximum_Value"), 5,
         "106's leftover (live 107's maximum) falls back on record 109, not built yet", "#109.Maximum_Value"},
        {extra(108, "0", "1", "#IF(101.Default_Value=Type K)1#IF(101.Default_Value=Type K)2"), 8,
         "(no failure: a chain without its closing \"#\" is read as if it had one)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fixture.writeFiles(c.records);
        // Position 10 of the live collection is record 107. It is set in every round, so one
        // case's override does not reach the next.
        LiveDescriptors().Item(10)->maximum_value = c.live107Maximum;
        fixture.prompter.clear();
        pointer.clear();
        // The expected outcome hangs on the wording of the case's reason: a text that begins with
        // "(no failure" turns the expected result to true and the expected report count to 0.
        // Rewording it changes the test.
        const bool failed = !QString(c.why).startsWith("(no failure");
        EXPECT_EQ(LCLoadDriverValues(WorkingSetFixture::Module), !failed);
        EXPECT_EQ(WorkingSetFixture::loopSet().Count(), c.kept);
        EXPECT_EQ(fixture.errorReports(BuildLocation), failed ? 1 : 0);
        EXPECT_EQ(fixture.prompter.shown.size(), failed ? 1 : 0);
        // Holds for the failing cases too: the pointer is switched on once and off once however
        // the build ends.
        EXPECT_EQ(pointer, (QVector<bool> {true, false}));
    }
}

TEST_F(WorkingSetFailures, ALeftoverThatNeverSettlesEndsTheBuildWithOneReport)
{
    // 108 and 109 name each other's maximum as their chains' results; live
    // 107's maximum leads 106's chain into them.
    fixture.writeFiles(extra(108, "0", "1", "#IF(101.Default_Value=Type K)109.Maximum_Value#")
                       + extra(109, "0", "1", Cycle));
    // The chain starts in 106: live 107's maximum leads to 108's maximum, that to 109's, and that
    // back to 108's. The build therefore stops at 106, before 108 and 109 are reached themselves.
    LiveDescriptors().Item(10)->maximum_value = WorkingSetFixture::v(Cycle);
    EXPECT_FALSE(LCLoadDriverValues(WorkingSetFixture::Module));
    EXPECT_EQ(fixture.errorReports(BuildLocation), 1);
    EXPECT_EQ(fixture.prompter.shown.size(), 1);
    EXPECT_EQ(WorkingSetFixture::loopSet().Count(), 5) << "records 101 to 105 stay";
}

TEST_F(WorkingSetFailures, RelationUpdateFailures)
{
    // The change in arrange is made after a good set was loaded, so it strikes the update and not
    // the load. Reports under the update's location and load-failure messages are counted
    // separately because a case can give either, both or neither.
    struct Case {
        const char* name;
        std::function<void(WorkingSetFixture&)> arrange;
        qint16 slot;
        const char* record;
        int reports;
        int loadFailures;
        const char* why;
    };
    // Makes an arrange step that removes one file. The kind is captured by value, as the step runs
    // long after this call has returned; the fixture argument is not needed.
    const auto files = [this](const char* kind) {
        return [this, kind](WorkingSetFixture&) { QFile::remove(file(kind)); };
    };
    const Case cases[] = {
        {"list", [](WorkingSetFixture&) {}, 2, "108", 1, 0, "a relation list without \";#\": 104 is evaluated first"},
        {"never built", [](WorkingSetFixture&) { WorkingSetOf(WizardSet::Loop).reset(); }, 2, "101", 1, 0,
         "a set its wizard never built"},
        {"driver", files("_drv_"), 2, "101", 1, 1, "no driver file: the message, then the report"},
        {"value lists", files("_prmv_"), 2, "101", 0, 1, "no value-list file: the message only"},
        {"slot", [](WorkingSetFixture&) {}, 0, "101", 1, 0, "no slot 0"},
        {"no relations", [](WorkingSetFixture&) {}, 2, "104", 0, 0, "a relation list \"#\" changes nothing"},
        {"no record", [](WorkingSetFixture&) {}, 2, "150", 0, 0, "a record the driver does not hold"},
        {"cycle",
         [](WorkingSetFixture&) {
             // Changes the working set, not the live record, as the update falls back on the set.
             // The text leads to 109, whose maximum names 110, whose maximum names 109 again.
             WorkingSetItem(WorkingSetFixture::loopSet(), 107)->maximum_value =
                 WorkingSetFixture::v("#IF(101.Default_Value=Type K)109.Maximum_Value#");
         },
         2, "101", 1, 0, "a leftover that never settles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        // 108 lists its relations without the closing ";#"; 109 and 110
        // name each other's maximum.
        fixture.writeFiles(extra(108, "0", "1", "1", "104;105")
                           + extra(109, "0", "1", "#IF(101.Default_Value=Type K)110.Maximum_Value#")
                           + extra(110, "0", "1", "#IF(101.Default_Value=Type K)109.Maximum_Value#"));
        // Rebuilds the set in every round, because the "never built" case drops it and the "cycle"
        // case alters it.
        ASSERT_TRUE(LCLoadCurrentValues("2"));
        c.arrange(fixture);
        fixture.prompter.clear();
        const DescriptorCollectionPtr set = WorkingSetOf(WizardSet::Loop);
        // The set is null in the "never built" case, so nothing may be read from it there.
        const QString max104 = set ? WorkingSetItem(*set, 104)->maximum_value : QString();
        const QString max105 = set ? WorkingSetItem(*set, 105)->maximum_value : QString();
        // True is expected only when there was neither a report nor a load failure. A missing
        // value-list file gives no report, yet the update still returns false.
        EXPECT_EQ(ReLCLoadDriverValues(c.slot, c.record), c.reports == 0 && c.loadFailures == 0);
        EXPECT_EQ(fixture.errorReports(UpdateLocation), c.reports);
        EXPECT_EQ(fixture.loadFailures(), c.loadFailures);
        // Rules out boxes of any other kind. The missing driver file gives two in all: the load
        // message and the report.
        EXPECT_EQ(fixture.prompter.shown.size(), c.reports + c.loadFailures);
        if (std::string(c.name) == "list") {
            // The list "104;105" is worked from the left: 104 gets its new maximum, 1000 - 10 =
            // 990, before the missing end of the list causes the report. 105 comes after it and
            // keeps its old maximum.
            EXPECT_EQ(WorkingSetItem(*set, 104)->maximum_value, WorkingSetFixture::v("990"));
            EXPECT_EQ(WorkingSetItem(*set, 105)->maximum_value, max105);
        } else if (set && c.loadFailures) {
            EXPECT_EQ(WorkingSetItem(*set, 104)->maximum_value, max104) << "nothing written";
        }
    }
}

} // namespace
