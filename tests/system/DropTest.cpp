// Fitting a module by a drop: the kind rules and the replace question, the
// values of each record as the drop works them out, the drop against the
// open of a saved configuration, and what a failed drop leaves.
#include "support/SystemFixture.h"

#include "drivers/DriverLoader.h"
#include "model/ProgramRecordLists.h"
#include "platform/Failure.h"
#include "system/ModuleDrop.h"
#include "system/SystemSlots.h"
#include "support/Descriptors.h"

#include <gtest/gtest.h>

namespace {

// Looks the expected wording up by key, so the tests compare against what LangText gives and not
// against copied sentences.
QString text(const char* key) { return LangText(QString::fromLatin1(key)); }

const QString TestId = QStringLiteral("TSTMOD00");

// Slot 9 takes bus modules and the slots below it take loop modules. The wrong slot is refused
// ahead of a missing bus module: a loop module on slot 9 gives SYS10 even with no bus fitted, and
// SYS17 comes only when the slot itself is right.
TEST(DropKindRules, TableOfRefusals)
{
    SystemInstallation inst;
    struct Case {
        qint16 kind;
        int slot;
        QString busText;
        const char* message; // nullptr: the drop goes on
        bool clearArm;
    };
    const QString fittedBus = QStringLiteral("Bus Module [ GWENETIP ]");
    const Case cases[] = {
        {DriverBus, 1, fittedBus, "SYSCO9", true},
        {DriverBus, 8, SystemSlots::NoBusModuleText, "SYSCO9", true},
        {DriverLoop, 9, fittedBus, "SYS10", true},
        {DriverLoop, 9, SystemSlots::NoBusModuleText, "SYS10", true},
        {DriverLoop, 3, SystemSlots::NoBusModuleText, "SYS17", false},
        {DriverBus, 9, SystemSlots::NoBusModuleText, nullptr, false},
        {DriverBus, 9, fittedBus, nullptr, false},
        {DriverLoop, 3, fittedBus, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 slot %2 bus '%3'").arg(c.kind).arg(c.slot).arg(c.busText).toStdString());
        inst.prompter.clear();
        // Starts as the opposite of the expected value, so the check also proves that
        // CheckDropKind sets it in each case. A row expecting true starts from false, and a call
        // that left the flag alone would fail.
        bool clearArm = !c.clearArm;
        const bool goesOn = CheckDropKind(c.kind, c.slot, c.busText, clearArm);
        EXPECT_EQ(goesOn, c.message == nullptr);
        EXPECT_EQ(clearArm, c.clearArm);
        if (c.message) {
            ASSERT_EQ(inst.prompter.shown.size(), 1);
            EXPECT_EQ(inst.prompter.shown[0].text, text(c.message));
            EXPECT_EQ(inst.prompter.shown[0].style, Prompt::OKOnly);
            EXPECT_EQ(inst.prompter.shown[0].title, Prompt::appTitle());
        } else {
            EXPECT_TRUE(inst.prompter.shown.isEmpty());
        }
    }
}

// An answer is queued before each call that should ask, and the boxes shown are counted after it,
// so both the wording and the number of questions are held fixed. A bus module is asked about
// once, a loop module a second time after the first Yes.
TEST(DropKindRules, ReplaceQuestions)
{
    SystemInstallation inst;
    // Empty slots are fitted without a question.
    EXPECT_EQ(AskReplace("GWENETIP", 9, SystemSlots::NoBusModuleText), ReplaceAnswer::Fit);
    EXPECT_EQ(AskReplace(Samples::SingleLoop, 4, SystemSlots::NoModuleText), ReplaceAnswer::Fit);
    EXPECT_TRUE(inst.prompter.shown.isEmpty());

    // The bus slot: one question.
    const QString busQuestion = text("SYS11") + " 'GWPROFIB' " + text("SYS12") + " 'Bus Module [ GWENETIP ]'?";
    for (auto [answer, expected] : {std::pair {Prompt::Yes, ReplaceAnswer::Fit}, {Prompt::No, ReplaceAnswer::No}}) {
        inst.prompter.clear();
        inst.prompter.answer(answer);
        EXPECT_EQ(AskReplace("GWPROFIB", 9, "Bus Module [ GWENETIP ]"), expected);
        ASSERT_EQ(inst.prompter.shown.size(), 1);
        EXPECT_EQ(inst.prompter.shown[0].text, busQuestion);
        EXPECT_EQ(inst.prompter.shown[0].title, "Adding A Bus Module");
        EXPECT_EQ(inst.prompter.shown[0].style, Prompt::YesNo | Prompt::DefaultButton2); // Enter keeps it
    }

    // A loop slot: the question, then the confirmation.
    const QString loopQuestion = text("SYS11") + " '" + Samples::ThreeLoop + "' " + text("SYS12") + " 'Zone 2 [ "
                                 + Samples::SingleLoop + " ]' " + text("SYS13") + " 2?";
    struct Case {
        std::vector<Prompt::Answer> answers;
        ReplaceAnswer expected;
        int boxes;
    };
    // The last number is how many boxes must appear. A No to the first question ends it with one
    // box and the answer No; a No to the second gives NoToConfirm, so the caller can tell the two
    // apart.
    for (const Case& c :
         {Case {{Prompt::Yes, Prompt::Yes}, ReplaceAnswer::Fit, 2},
          Case {{Prompt::Yes, Prompt::No}, ReplaceAnswer::NoToConfirm, 2}, Case {{Prompt::No}, ReplaceAnswer::No, 1}}) {
        inst.prompter.clear();
        for (auto a : c.answers)
            inst.prompter.answer(a);
        EXPECT_EQ(AskReplace(Samples::ThreeLoop, 2, "Zone 2 [ " + Samples::SingleLoop + " ]"), c.expected);
        ASSERT_EQ(inst.prompter.shown.size(), c.boxes);
        EXPECT_EQ(inst.prompter.shown[0].text, loopQuestion);
        EXPECT_EQ(inst.prompter.shown[0].title, "Adding A Loop Module");
        if (c.boxes == 2) {
            EXPECT_EQ(inst.prompter.shown[1].text, text("MAIN53"));
            EXPECT_EQ(inst.prompter.shown[1].title, Prompt::appTitle());
            EXPECT_EQ(inst.prompter.shown[1].style, Prompt::YesNo | Prompt::DefaultButton2);
        }
    }
}

// The value of one field of record 13 of a made-up module: records 7 and 12
// stand before it, record 20 after it. "FAIL" when the drop fails.
struct EvalCase {
    DriverField field;
    QString expression;
    QString rec7Default = QStringLiteral("1");
    // With 1 here, record 7's default of 1 becomes 1.0 in its descriptor while the file still
    // reads 1, which lets a case tell the two sources apart.
    QString rec7Decimals = QStringLiteral("0");
    QString expected;
    QString rec12Maximum = QStringLiteral("100");
};

// Writes a 20-record module with the expression in record 13, fits it in slot 1 and reads the same
// field back. One installation serves many cases, so the live set and the slot's type are put back
// to empty before each fit. A module that does not load gives NOT LOADED, which no case expects,
// so it cannot pass for the FAIL of a thrown Failure.
QString evaluate(SystemInstallation& inst, const EvalCase& c)
{
    QString dp = "0", def = "5", max = "100", min = "0";
    switch (c.field) {
    case DriverField::Decimal_Points: dp = c.expression; break;
    case DriverField::Default_Value: def = c.expression; break;
    case DriverField::Maximum_Value: max = c.expression; break;
    case DriverField::Minimum_Value: min = c.expression; break;
    }
    // Records 1 to 20, numbered consecutively.
    QString records;
    // Record 12 is written with one decimal, default 20, maximum 100 unless the case changes it,
    // and minimum -200, so a reference that picks the wrong field shows in the result. Record 20
    // alone among the plain records has default 1, so a condition that finds 1 there must have
    // read that record.
    for (int r = 1; r <= 20; ++r) {
        if (r == 7)
            records += SystemInstallation::record(TestId, 7, c.rec7Decimals, c.rec7Default);
        else if (r == 12)
            records += SystemInstallation::record(TestId, 12, "1", "20", c.rec12Maximum, "-200");
        else if (r == 13)
            records += SystemInstallation::record(TestId, 13, dp, def, max, min);
        else
            records += SystemInstallation::record(TestId, r, "0", r == 20 ? "1" : "0");
    }
    inst.writeModule(TestId, records);
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    Slots().SlotModuleType[1] = "NULL";
    try {
        if (!FitModule(TestId, 1, DriverLoop))
            return "NOT LOADED";
    } catch (const Failure&) {
        return "FAIL";
    }
    const DescriptorPtr d = SlotRecord(1, 13);
    switch (c.field) {
    case DriverField::Decimal_Points: return QString::number(d->decimal_points);
    case DriverField::Default_Value: return d->default_value;
    case DriverField::Maximum_Value: return d->maximum_value;
    case DriverField::Minimum_Value: return d->minimum_value;
    }
    return {};
}

TEST(DropEvaluation, ExpressionTable)
{
    SystemInstallation inst;
    using F = DriverField;
    // Each row gives the field, its expression, record 7's default and decimals, and the expected
    // result. Plain sums: 100-5 is 95, -200/10 is -20, and one decimal plus 1 is 2. In the text
    // comparison 10>9 is false, because the character 1 sorts before 9, so the default comes out
    // empty. The later record 20 may be used in a condition, but taking a value from it fails.
    const EvalCase cases[] = {
        {F::Decimal_Points, "1", "1", "0", "1"},
        {F::Maximum_Value, "100", "1", "0", "100"},
        {F::Maximum_Value, "", "1", "0", ""},
        {F::Default_Value, "", "1", "0", ""},
        {F::Decimal_Points, "#12.Decimal_Points+1", "1", "0", "2"},
        {F::Maximum_Value, "#12.Maximum_Value-5", "1", "0", "95"},
        {F::Maximum_Value, "#12.Default_Value", "1", "0", "100"}, // the field part is not consulted
        {F::Minimum_Value, "#12.Minimum_Value/10", "1", "0", "-20"},
        {F::Minimum_Value, "#12.Minimum_Value*2", "1", "0", "-400"},
        {F::Default_Value, "#IF(7.Default_Value=1)2#IF(7.Default_Value=2)3#", "2", "0", "3"},
        {F::Default_Value, "#IF(7.Default_Value=1)2#IF(7.Default_Value=2)3#", "5", "0", ""},
        {F::Decimal_Points, "#IF(7.Default_Value=1)2#IF(7.Default_Value=1)3#", "1", "0", "2"}, // "=" ends the chain
        {F::Default_Value, "#IF(7.Default_Value=1)2#IF(7.Default_Value=1)3#", "1", "0", "3"},  // the last one wins
        // Record 7 reads 1 in the file and 1.0 in its descriptor.
        {F::Decimal_Points, "#IF(7.Default_Value=1)2#IF(7.Default_Value=1.0)3#", "1", "1", "3"},
        {F::Default_Value, "#IF(7.Default_Value=1)2#IF(7.Default_Value=1.0)3#", "1", "1", "2"},
        {F::Default_Value, "#IF(7.Default_Value>9)1#", "10", "0", ""}, // compared as text
        {F::Maximum_Value, "#IF(7.Default_Value<>1)12.Maximum_Value#", "0", "0", "100"},
        {F::Default_Value, "#IF(7.Default_Value=1)12.Decimal_Points#", "1", "0", "12.Decimal_Points"},
        {F::Maximum_Value, "#IF(20.Default_Value=1)100#", "1", "0", "100"}, // a later record, read in the file
        {F::Default_Value, "#if(7.Default_Value=1)2#", "1", "0", "2"},
        {F::Default_Value, "#IF(7.Default_Value=1)2", "1", "0", "2"},
        {F::Default_Value, "#A.B", "1", "0", ""},
        {F::Decimal_Points, "#A.B", "1", "0", "FAIL"},
        {F::Default_Value, "#20.Default_Value", "1", "0", "FAIL"},
        {F::Maximum_Value, "#IF(7.Default_Value=1)20.Maximum_Value#", "1", "0", "FAIL"},
        {F::Minimum_Value, "#12.Minimum_Value/0", "1", "0", "FAIL"},
        {F::Default_Value, "#IF(7.Default_Value=1)2#x", "1", "0", "FAIL"},
        // A Decimal_Points chain that matches nothing gives 0, as on open.
        {F::Decimal_Points, "#IF(7.Default_Value=9)2#", "1", "0", "0"},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(FieldElementName(c.field)) + " " + c.expression + " rec7 " + c.rec7Default)
                         .toStdString());
        EXPECT_EQ(evaluate(inst, c).toStdString(), c.expected.toStdString());
    }
}

TEST(DropEvaluation, CommaVariantComputesWithTheComma)
{
    SystemInstallation inst(",");
    // Record 12's maximum is 12,5 here, so the result is 12,5-5 = 7,5. The reference is also
    // written with the comma between record and field.
    EvalCase c {DriverField::Maximum_Value, "#12,Maximum_Value-5", "1", "0", "7,5", "12,5"};
    EXPECT_EQ(evaluate(inst, c).toStdString(), "7,5");
    // The one-decimal rule appends the comma and one zero.
    inst.writeModule(
        TestId, SystemInstallation::record(TestId, 1, "2", "5") + SystemInstallation::record(TestId, 2, "1", "5,25")
                    + SystemInstallation::record(TestId, 3, "0", "5") + SystemInstallation::record(TestId, 4, "1", ""));
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ASSERT_TRUE(FitModule(TestId, 2, DriverLoop));
    // Record 1 asks for two places yet gets a single zero, since the rule adds the separator and
    // one 0 whatever the count. In record 2, 5,25 has a separator already and stays; record 3 has
    // no decimals and stays 5; the empty default of record 4 still gets the ending and becomes ,0.
    EXPECT_EQ(SlotRecord(2, 1)->default_value, "5,0");
    EXPECT_EQ(SlotRecord(2, 1)->raw_Value, "5,0");
    EXPECT_EQ(SlotRecord(2, 2)->default_value, "5,25");
    EXPECT_EQ(SlotRecord(2, 3)->default_value, "5");
    EXPECT_EQ(SlotRecord(2, 4)->default_value, ",0");
}

// Two records refer to the same minimum. If working out record 2 wrote its -200+50 back into
// record 1, record 3 would start from -150 and get -140; the expected -190 shows that it started
// from -200.
TEST(DropEvaluation, MinimumReferenceLeavesTheReferredRecordAlone)
{
    SystemInstallation inst;
    inst.writeModule(TestId, SystemInstallation::record(TestId, 1, "0", "5", "100", "-200")
                                 + SystemInstallation::record(TestId, 2, "0", "5", "100", "#1.Minimum_Value+50")
                                 + SystemInstallation::record(TestId, 3, "0", "5", "100", "#1.Minimum_Value+10"));
    ASSERT_TRUE(FitModule(TestId, 1, DriverLoop));
    EXPECT_EQ(SlotRecord(1, 1)->minimum_value, "-200");
    EXPECT_EQ(SlotRecord(1, 2)->minimum_value, "-150");
    EXPECT_EQ(SlotRecord(1, 3)->minimum_value, "-190");
}

TEST(DropEvaluation, ListCodes)
{
    SystemInstallation inst;
    // Texts and codes are parallel lists paired by position, each closed by #. Record 2 has two
    // list records, and the search goes on into the second: D stands second there, so its code is
    // 21. On stands twice in record 1's list, with codes 1 and 2, and gives 1.
    const QString lists = SystemInstallation::valueList(TestId, 1, "Off;On;On;#", "0;1;2;#")
                          + SystemInstallation::valueList(TestId, 2, "A;B;#", "10;11;#")
                          + SystemInstallation::valueList(TestId, 2, "C;D;#", "20;21;#")
                          + SystemInstallation::valueList(TestId, 4, "Low;High;#", "3;4;#");
    inst.writeModule(TestId,
                     SystemInstallation::record(TestId, 1, "0", "On", "1", "0", "COMBO")          // first match counts
                         + SystemInstallation::record(TestId, 2, "0", "D", "1", "0", "COMBO")     // second list record
                         + SystemInstallation::record(TestId, 3, "0", "Nope", "1", "0", "COMBO")  // no list at all
                         + SystemInstallation::record(TestId, 4, "1", "High", "1", "0", "COMBO"), // one decimal
                     lists);
    ASSERT_TRUE(FitModule(TestId, 1, DriverLoop));
    EXPECT_EQ(SlotRecord(1, 1)->raw_Value, "1");
    EXPECT_EQ(SlotRecord(1, 2)->raw_Value, "21");
    EXPECT_EQ(SlotRecord(1, 3)->raw_Value, "");
    // The one-decimal rule leaves a list parameter alone.
    EXPECT_EQ(SlotRecord(1, 4)->default_value, "High");
    EXPECT_EQ(SlotRecord(1, 4)->raw_Value, "4");
}

// The shown text and the device code of each record straight after a drop
// and after the driver load of an open, in both variants: a list parameter
// shows its list's text whatever its decimal places; a number default
// without a separator gets one decimal, as stored files expect.
TEST(DropAgainstOpen, ListParametersKeepTheirTextWhateverTheirDecimals)
{
    struct Row {
        const char* dp;
        const char* def;
        const char* control;
        const char* shownEn; // also the raw value where raw is null
        const char* shownEu;
        const char* raw = nullptr; // a list's code, the same in both variants
    };
    // Each row becomes one record, numbered from 1, and every record gets the same list Off;On;5
    // with the codes 0;1;7. The third row's 5 would turn into 5.0 if it were taken for a number;
    // as a list entry it keeps its text and has the code 7. The 25 rows are TEXT, so the list is
    // not used and the raw value equals the shown text.
    const Row rows[] = {
        {"1", "Off", "COMBO", "Off", "Off", "0"}, {"2", "On", "COMBO", "On", "On", "1"},
        {"1", "5", "COMBO", "5", "5", "7"}, // a list entry that reads as a number
        {"0", "On", "COMBO", "On", "On", "1"},    {"1", "25", "TEXT", "25.0", "25,0"},
        {"1", "On", "Combo", "On", "On", "1"}, // a list parameter, whatever the letter case
        {"0", "25", "TEXT", "25", "25"},
    };
    for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")}) {
        for (const bool drop : {true, false}) {
            SystemInstallation inst(sep);
            // The record names follow the variant.
            QString records, lists;
            for (int i = 0; i < int(std::size(rows)); ++i) {
                records +=
                    SystemInstallation::record(TestId, i + 1, rows[i].dp, rows[i].def, "100", "0", rows[i].control);
                lists += SystemInstallation::valueList(TestId, i + 1, "Off;On;5;#", "0;1;7;#");
            }
            inst.writeModule(TestId, records, lists);
            ASSERT_TRUE(drop ? Fit(TestId, 1) : LoadDriverValues(TestId, 1));
            for (int i = 0; i < int(std::size(rows)); ++i) {
                const Row& r = rows[i];
                SCOPED_TRACE(QStringLiteral("%1 %2, record %3 (%4, %5 places)")
                                 .arg(drop ? "drop" : "load", sep)
                                 .arg(i + 1)
                                 .arg(r.control, r.dp)
                                 .toStdString());
                const QString shown = QString::fromLatin1(sep == "." ? r.shownEn : r.shownEu);
                EXPECT_EQ(SlotRecord(1, i + 1)->default_value, shown);
                EXPECT_EQ(SlotRecord(1, i + 1)->raw_Value, r.raw ? QString::fromLatin1(r.raw) : shown);
            }
        }
    }
}

// A drop of each sample module gives what the open of a saved configuration
// without stored values gives (the driver loader, then the limits again).
TEST(DropAgainstOpen, EverySampleModuleInBothVariants)
{
    for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")}) {
        SystemInstallation inst(sep);
        for (const auto& [id, slot] : {std::pair {Samples::EtherNetIP, 9},
                                       {Samples::Profibus, 9},
                                       {Samples::SingleLoop, 1},
                                       {Samples::ThreeLoop, 2},
                                       {Samples::ThirdOutput, 3}}) {
            SCOPED_TRACE((id + " " + sep).toStdString());
            // Both paths start from an empty live set, so the descriptors of one cannot turn up in
            // the other's result.
            State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
            ASSERT_TRUE(Fit(id, slot));
            const QStringList dropped = SlotDescriptors(slot);
            // Two empty lists would compare equal, so the drop must have made records before the
            // comparison means something.
            ASSERT_FALSE(dropped.isEmpty());

            State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
            ASSERT_TRUE(LoadDriverValues(id, qint16(slot)));
            ASSERT_TRUE(ReloadDriverLimits(id, qint16(slot)));
            EXPECT_EQ(dropped, SlotDescriptors(slot));
            EXPECT_EQ(inst.prompter.boxTexts().join("/").toStdString(), "");
        }
    }
}

// Where the two paths part: "/" and "*" operands apply on a drop only, and a
// leftover "#" inside a value (not at its start) is resolved on open only.
TEST(DropAgainstOpen, NamedDifferences)
{
    SystemInstallation inst;
    // Record 2 gets 100/4 = 25 and -200*2 = -400 on a drop. On the load path the operand has no
    // effect and the bare reference counts, so the same record reads 100 and -200. Both results
    // are held here so that a change to either path shows.
    inst.writeModule(TestId,
                     SystemInstallation::record(TestId, 1, "0", "5", "100", "-200")
                         + SystemInstallation::record(TestId, 2, "0", "5", "#1.Maximum_Value/4", "#1.Minimum_Value*2"));
    ASSERT_TRUE(Fit(TestId, 1));
    EXPECT_EQ(SlotRecord(1, 2)->maximum_value, "25");
    EXPECT_EQ(SlotRecord(1, 2)->minimum_value, "-400");
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ASSERT_TRUE(LoadDriverValues(TestId, 1));
    EXPECT_EQ(SlotRecord(1, 2)->maximum_value, "100");
    EXPECT_EQ(SlotRecord(1, 2)->minimum_value, "-200");
}

TEST(FitModule, NamesTheSlotAndMarksTheConfiguration)
{
    SystemInstallation inst;
    ASSERT_TRUE(Fit(Samples::EtherNetIP, 9));
    EXPECT_EQ(Slots().SlotModuleType[9], Samples::EtherNetIP);
    EXPECT_EQ(Slots().SlotModuleName[9], text("WZ12"));
    EXPECT_EQ(Slots().SlotFirstDescriptor[9], 1);
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(Flags().SystemChanged);
    EXPECT_EQ(State().recordLists.SlotLastRecipeKey[9], 4000);

    // Positions count from 1 across the whole live set, so the slot fitted next begins one past
    // the records already there.
    const qint32 busCount = LiveDescriptors().Count();
    ASSERT_TRUE(Fit(Samples::SingleLoop, 4));
    EXPECT_EQ(Slots().SlotModuleName[4], text("MAIN44") + " 4");
    EXPECT_EQ(Slots().SlotFirstDescriptor[4], busCount + 1);
    EXPECT_EQ(Slots().SlotLastDescriptor[4], LiveDescriptors().Count());
    EXPECT_EQ(State().recordLists.SlotLastRecipeKey[4], 1500);

    // The same driver again: a second full set, the range names the second.
    Slots().SlotModuleName[4] = "Renamed";
    const qint32 before = LiveDescriptors().Count();
    ASSERT_TRUE(Fit(Samples::SingleLoop, 4));
    EXPECT_EQ(Slots().SlotFirstDescriptor[4], before + 1);
    // The difference before - busCount is the size of one loop set. With 10 bus records and 5 loop
    // records, for example, before is 15, the second set starts at 16 and the count ends at 20.
    EXPECT_EQ(LiveDescriptors().Count(), before + (before - busCount));
    EXPECT_EQ(Slots().SlotModuleName[4], text("MAIN44") + " 4");
    // Position busCount + 1 is the first record of the earlier set, still in the live set with its
    // slot number though the slot's range no longer covers it.
    EXPECT_EQ(LiveDescriptors().Item(busCount + 1)->Module, 4); // the old set stays
}

TEST(FitModule, DriverWithoutRecordsGivesAnEmptyRange)
{
    SystemInstallation inst;
    inst.writeModule(TestId, "");
    Slots().SlotModuleType[9] = "GWENETIP";
    ASSERT_TRUE(Fit(TestId, 2));
    EXPECT_EQ(Slots().SlotModuleType[2], TestId);
    // An empty range is written as first one past last, so a loop from first to last runs zero
    // times; the fit still succeeds and names the slot.
    EXPECT_EQ(Slots().SlotFirstDescriptor[2], Slots().SlotLastDescriptor[2] + 1);
}

TEST(FitModule, FilesThatDoNotLoadChangeNothing)
{
    SystemInstallation inst;
    inst.writeModule(TestId, SystemInstallation::record(TestId, 1, "0", "5"));
    // The module is written whole and then one of its files is replaced by text that does not
    // parse, so this id fails on reading and not because files are absent.
    inst.install.write("data/Drivers/" + TestId + "/En/" + TestId + "_prmv_En.xml", "<not xml");
    // One id has no files, one has a broken file and one is a path and not a module id; the three
    // must end alike.
    for (const QString& id : {QStringLiteral("NOSUCH00"), TestId, QStringLiteral("../core")}) {
        inst.prompter.clear();
        EXPECT_FALSE(Fit(id, 1));
        EXPECT_EQ(inst.prompter.boxTexts(), QStringList {"Failed to load xml data from file."});
        EXPECT_EQ(LiveDescriptors().Count(), 0);
        EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

// A failure part-way leaves the slot's range, id, name, the live set, the
// flags and the data-assembly words that name the slot as they were, for an
// empty slot and for a fitted one.
TEST(FitModule, FailurePartWayRestoresTheSlot)
{
    SystemInstallation inst;
    ASSERT_TRUE(Fit(Samples::SingleLoop, 3));
    // A successful fit sets both flags, so they are cleared here; otherwise the checks below could
    // not show whether the failed fit touched them.
    Flags().ConfigurationModified = false;
    Flags().SystemChanged = false;
    DataAssemblyTables& a = Assemblies();
    a.ReadWordKey[1] = a.ReadWordSource[1] = "3_15-Control-0#T-Setpoint-RW_ChangedWord000";
    a.ReadWordKey[2] = a.ReadWordSource[2] = "5_15-Control-0#T-Setpoint-RW_ChangedWord001";
    const QStringList fitted = SlotDescriptors(3);
    const qint32 count = LiveDescriptors().Count();
    // Records 1 and 2 are plain and the third makes the fit throw, so there is work to undo: a
    // failure at the first record would not test the way back.
    inst.writeModule(TestId, SystemInstallation::record(TestId, 1, "0", "5")
                                 + SystemInstallation::record(TestId, 2, "0", "5")
                                 + SystemInstallation::record(TestId, 3, "0", "5", "100", "0", "TEXT", "x"));
    for (int slot : {3, 5}) {
        SCOPED_TRACE(slot);
        const qint16 first = Slots().SlotFirstDescriptor[slot], last = Slots().SlotLastDescriptor[slot];
        const QString type = Slots().SlotModuleType[slot], name = Slots().SlotModuleName[slot];
        EXPECT_THROW(Fit(TestId, slot), Failure);
        EXPECT_EQ(LiveDescriptors().Count(), count);
        EXPECT_EQ(Slots().SlotFirstDescriptor[slot], first);
        EXPECT_EQ(Slots().SlotLastDescriptor[slot], last);
        EXPECT_EQ(Slots().SlotModuleType[slot], type);
        EXPECT_EQ(Slots().SlotModuleName[slot], name);
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_FALSE(Flags().SystemChanged);
    }
    // The count alone would not notice records altered in place, so slot 3's descriptors are
    // compared with the copy taken before.
    EXPECT_EQ(SlotDescriptors(3), fitted);
    EXPECT_EQ(a.ReadWordKey[1], "3_15-Control-0#T-Setpoint-RW_ChangedWord000");
    EXPECT_EQ(a.ReadWordKey[2], "5_15-Control-0#T-Setpoint-RW_ChangedWord001");
}

TEST(FitModule, PositionsBeyondTheSixteenBitRangeFailCleanly)
{
    SystemInstallation inst;
    coll_Descriptor& live = LiveDescriptors();
    // Fills the live set to two places short of the limit. The fillers carry module 8, so they do
    // not belong to slot 1, which the test fits.
    for (int i = 0; i < MaxDescriptorPosition - 2; ++i)
        AddDescriptor(live, {.Module = 8, .Record_number = 1});
    inst.writeModule(TestId, SystemInstallation::record(TestId, 1, "0", "5")
                                 + SystemInstallation::record(TestId, 2, "0", "5")
                                 + SystemInstallation::record(TestId, 3, "0", "5"));
    // Two of the three records fit and the third would need position MaxDescriptorPosition + 1.
    // The two already added must go again, which is why the count is expected back at the limit
    // less 2.
    EXPECT_THROW(Fit(TestId, 1), Failure); // the records take the count past the range
    EXPECT_EQ(live.Count(), MaxDescriptorPosition - 2);
    EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
    // Slot 1 has not been fitted in this test, so its range start must still be 0, with no
    // half-made range left behind.
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], 0);
    // These two take the last free places, so the next fit fails with nothing added, at the other
    // edge of the same rule.
    AddDescriptor(live, {.Module = 8, .Record_number = 1});
    AddDescriptor(live, {.Module = 8, .Record_number = 1});
    EXPECT_THROW(Fit(TestId, 1), Failure); // no room for the first record
    EXPECT_EQ(live.Count(), MaxDescriptorPosition);
}

} // namespace
