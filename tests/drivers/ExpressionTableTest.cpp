// Driver value expressions as the slot loader evaluates them: one row per
// case, in the "En" and the "Eu" variant. Records 1 to 5 stand before the
// record under test (6), which holds the expression in one field.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace {

const QString Module = QStringLiteral("EXPRTEST00");
// Compared as text with a row's expected value; it stands for a thrown Failure, not for a result.
constexpr const char* Fails = "<fails>";

// The field of record 6 that receives the row's text; the other three get plain numbers.
enum Field {
    DP,
    Def,
    Max,
    Min
};

struct Row {
    // Also begins the generated test name, so it may hold only letters, digits and underscores.
    // Any text but exactly "Eu" runs with the point.
    const char* variant; // "En" or "Eu"
    Field field;
    const char* text;
    // Text for every field, decimal points included, where the loaded number is turned into text
    // before the comparison.
    const char* expected; // Fails: the load fails
    const char* why;
};

// Records before the record under test, by variant. Record 2 has one decimal
// place (its live default becomes 3.0 / 3,0), record 4 is a list.
QString baseRecords(bool eu)
{
    // Only record 2 has fractions, so it alone is written differently in the two variants.
    const QString d = eu ? "," : ".";
    using I = DriverInstallation;
    // The values are picked to tell readings apart. Record 3's default 10 sorts before "9" as text
    // but is greater as a number. Record 5 is written "1" with one decimal place, so its live
    // value is "1.0" and a condition shows whether it read the file or the live set. Numbers 7 and
    // 9 are left free for the rows that refer to a record the file lacks.
    return I::record(Module, 1, "0", "2", "200", "-50") + I::record(Module, 2, "1", "12" + d + "5", "12" + d + "5", "0")
           + I::record(Module, 3, "0", "10", "100", "0") + I::record(Module, 4, "0", "On", "1", "0", "COMBO")
           + I::record(Module, 5, "1", "1", "80", "0");
}

// Two rows worked out: "#1.Minimum_Value-3+2" takes -50 and the operand -3 and drops the "+2",
// giving -53; "#1.Default_Value+50" in the maximum reads the maximum 200, not the default 2,
// giving 250. A row's position is part of its test name, so a row put in the middle renames all
// those after it.
const Row rows[] = {
    // Literals and references.
    {"En", Def, "100", "100", "a literal stays"},
    {"En", Max, "#1.Maximum_Value+50", "250", "reference plus operand"},
    {"En", Max, "#1.Maximum_Value-0.5", "199.5", "minus a fraction"},
    {"En", Max, "#1.Maximum_Value", "200", "no operand"},
    {"En", Max, "#1.Maximum_Value*2", "200", "'*' changes nothing"},
    {"En", Max, "#1.Maximum_Value/2", "200", "'/' changes nothing"},
    {"En", Max, "#1.Maximum_Value+x", "200", "a non-numeric operand changes nothing"},
    {"En", Max, "#1.Default_Value+50", "250", "the named field is ignored: the maximum is read"},
    {"En", Min, "#1.Minimum_Value-3+2", "-53", "the last split sets the operand (-3)"},
    {"En", DP, "#2.Decimal_Points+1", "2", "decimal points of record 2 plus one"},
    {"En", Def, "#2.Default_Value", "12.5", "a default reads the default"},
    {"En", Def, "#A.Default_Value", "", "a record part that is no number gives nothing"},
    {"En", DP, "#A.Default_Value", Fails, "... and no whole number of decimal points"},
    {"En", Def, "#7.Default_Value", Fails, "a reference to a later record"},
    {"En", Def, "#6.Default_Value", Fails, "a reference to the record itself"},
    {"En", Def, "#1Default_Value", Fails, "no separator"},
    // Chains, compared as text against the driver file.
    {"En", Def, "#IF(3.Default_Value=10)7#IF(3.Default_Value=2)20#", "7", "first clause holds"},
    {"En", Def, "#IF(3.Default_Value=10)7#IF(3.Default_Value=2)20", "7", "the closing '#' may be left out"},
    {"En", Def, "#IF(3.Default_Value=5)1#", "", "no clause holds: empty"},
    {"En", Def, "#if(3.Default_Value=10)7#", "7", "a chain in lower case"},
    {"En", Def, "#If(3.Default_Value=10)7#", "7", "a chain in mixed case"},
    {"En", Def, " #IF(3.Default_Value=10)7#", Fails, "a blank before the chain is a clause of its own"},
    {"En", Def, "#IF(3.Default_Value>9)1#", "", "'10' sorts before '9'"},
    {"En", Def, "#IF(5.Default_Value<9)1#", "1", "driver text '1' is less than '9'"},
    {"En", Def, "#IF(3.Default_Value<>1)7#", "7", "not equal"},
    {"En", Def, "#IF(9.Default_Value<>1)7#", "", "a record the driver file lacks never matches"},
    {"En", Def, "#IF(5.Default_Value=1.0)7#", "", "the driver text '1' is compared, not the live '1.0'"},
    {"En", Max, "#IF(3.Default_Value=10)1#IF(5.Default_Value=1)2#", "2", "the last clause that holds wins"},
    {"En", Def, "#IF(3.Default_Value>1)7=8#", Fails, "'=' in the result of a '>' clause"},
    {"En", Def, "#IF(3.Default_Value=10#", Fails, "a clause without ')'"},
    {"En", Def, "#IF(3Default_Value=10)7#", Fails, "a condition without separator"},
    {"En", Def, "#IF(3.Default_Value=10)7##", Fails, "an empty clause"},
    // Decimal points: "=" reads the current value; the first "=" match decides.
    {"En", DP, "#IF(1.Default_Value=2)3#IF(1.Default_Value=2)4#", "3", "first '=' match ends the chain"},
    {"En", DP, "#IF(3.Default_Value>1)4#IF(1.Default_Value=2)3#", "3", "'>' in clause 1, '=' in clause 2"},
    {"En", DP, "#IF(1.Default_Value=2)3#IF(3.Default_Value>1)4#", "3", "'=' in clause 1, '>' in clause 2"},
    {"En", DP, "#IF(5.Default_Value=1.0)2#", "2", "the live value of record 5 is 1.0"},
    {"En", DP, "#IF(5.Default_Value=1)2#", "0", "no clause holds: 0 decimal points"},
    {"En", DP, "#IF(7.Default_Value=1)2#", Fails, "'=' on a record not loaded yet"},
    {"En", DP, "1", "1", "a literal"},
    // Result references read the live descriptors.
    {"En", Max, "#IF(3.Default_Value=10)1.Maximum_Value#", "200", "result reference"},
    {"En", Max, "#IF(3.Default_Value=10)1.Units#", "1.Units", "an unknown field stays as written"},
    {"En", Max, "#IF(3.Default_Value=10)2.5#", "2.5", "a number is never a result reference"},
    {"En", Max, "#IF(3.Default_Value=10)7.Maximum_Value#", Fails, "a result reference to a later record"},
    {"En", Max, "#IF(3.Default_Value=10)A.Maximum_Value#", Fails, "a result reference without record number"},
    {"En", Def, "#IF(3.Default_Value=10)4.Default_Value#", "On", "a list's shown text"},
    // The same in the "Eu" variant: "," separates, numbers use the comma.
    {"Eu", Def, "100", "100", "a literal stays"},
    {"Eu", Max, "#1,Maximum_Value+50", "250", "reference plus operand"},
    {"Eu", Max, "#1,Maximum_Value+0,5", "200,5", "the operand reads with the comma"},
    {"Eu", Def, "#2,Default_Value+1", "13,5", "12,5 + 1 = 13,5"},
    {"Eu", Max, "#1,Maximum_Value-0,5", "199,5", "minus a fraction"},
    {"Eu", Max, "#1,Maximum_Value+0.5", "200", "'+0.5' is no number in the comma locale"},
    {"Eu", Max, "#1.Maximum_Value+50", Fails, "the '.' is no separator in the comma locale"},
    {"Eu", DP, "#2,Decimal_Points+1", "2", "decimal points plus one"},
    {"Eu", Def, "#IF(3,Default_Value=10)7#IF(3,Default_Value=2)20#", "7", "chain"},
    {"Eu", Def, "#if(3,Default_Value>9)1#", "", "'10' sorts before '9'"},
    {"Eu", DP, "#IF(5,Default_Value=1,0)2#", "2", "the live value 1,0"},
    {"Eu", DP, "#IF(5,Default_Value=1)2#", "0", "no clause holds: 0"},
    {"Eu", Max, "#IF(3,Default_Value=10)1,Maximum_Value#", "200", "result reference"},
    {"Eu", Max, "#IF(3,Default_Value=10)2,5#", "2,5", "a number is never a result reference"},
    {"Eu", Max, "#IF(3,Default_Value=10)2.5#", "2.5", "no separator: a plain text"},
};

// GoogleTest finds this through the namespace of Row and prints a failing parameter with it;
// without it the struct would appear as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.variant << " " << r.text << " -> " << r.expected; }

// Gives every field as text, so one comparison serves all rows.
QString read(const DescriptorPtr& d, Field f)
{
    switch (f) {
    case DP: return QString::number(d->decimal_points);
    case Def: return d->default_value;
    case Max: return d->maximum_value;
    case Min: return d->minimum_value;
    }
    return {};
}

// Holds no set-up of its own, since the installation needs the row's separator and is made in the
// test body.
class ExpressionTable : public ::testing::TestWithParam<Row> {};

// Writes a driver file around the row's text, loads it into slot 1 and compares the one field that
// held the text. The whole load runs, so the rows cover the order of records and the failure path
// as well as the evaluation.
TEST_P(ExpressionTable, LoaderEvaluatesTheField)
{
    const Row& row = GetParam();
    const bool eu = QLatin1String(row.variant) == QLatin1String("Eu");
    // The same flag chooses the separator here and the number texts in baseRecords, so file and
    // locale agree; a row with the wrong separator is wrong only in its own text.
    DriverInstallation env(eu ? "," : ".");
    const QString text = QString::fromUtf8(row.text);
    // The three fields not under test get plain numbers, so an expected failure has the row's text
    // as its cause.
    const QString dp = row.field == DP ? text : "0";
    const QString def = row.field == Def ? text : "0";
    const QString max = row.field == Max ? text : "100";
    const QString min = row.field == Min ? text : "0";
    // Record 6 goes last: references to 1 to 5 then meet records already loaded, while 6 and 7 are
    // not there yet and must fail. The list belongs to record 4 and pairs "On" with code 1, so the
    // row that expects "On" shows that the text is read and not the code.
    env.writeModule(Module, baseRecords(eu) + DriverInstallation::record(Module, 6, dp, def, max, min),
                    DriverInstallation::valueList(Module, 4, "Off;On;#", "0;1;#"));
    SCOPED_TRACE(row.why);
    if (QLatin1String(row.expected) == QLatin1String(Fails)) {
        EXPECT_THROW(LoadDriverValues(Module, 1), Failure);
        // Records 1 to 5 are valid and come before the failing one, yet none of them may stay in
        // the live set.
        EXPECT_EQ(LiveDescriptors().Count(), 0);
        return;
    }
    // Asserted, not just expected, because the next line reads record 6 through its pointer.
    ASSERT_TRUE(LoadDriverValues(Module, 1));
    EXPECT_EQ(read(SlotView {1}.record(6), row.field), QString::fromUtf8(row.expected));
    // A load that succeeds must not show the user anything.
    EXPECT_TRUE(env.prompter.shown.isEmpty());
}

// Test names may hold only letters, digits and underscores, which rules out the expression text;
// the index keeps them unique, as in "En_0".
INSTANTIATE_TEST_SUITE_P(Cases, ExpressionTable, ::testing::ValuesIn(rows), [](const auto& info) {
    return std::string(info.param.variant) + "_" + std::to_string(info.index);
});

// The one-decimal rule and the raw value of list parameters.
TEST(LoaderValues, OneDecimalRuleAndListCodes)
{
    struct Case {
        const char* sep;
        const char* dp;
        const char* def;
        const char* control;
        const char* expDef;
        // For a text parameter the same as the default after the decimal rule; for a list the code
        // at the position of the matching text, or empty when none matches.
        const char* expRaw;
    };
    // A number with decimal places gets one zero when its text lacks the locale's separator. Under
    // "," the text "25.5" has no comma and becomes "25.5,0", and an empty text under "." becomes
    // ".0". List parameters skip this step: "On" stays "On" and takes code 1 from "Off;On;#" and
    // "0;1;#".
    const Case cases[] = {
        {".", "1", "25", "TEXT", "25.0", "25.0"},
        {".", "2", "25", "TEXT", "25.0", "25.0"}, // one zero, whatever the places
        {".", "1", "25.5", "TEXT", "25.5", "25.5"},
        {".", "0", "25", "TEXT", "25", "25"},
        {",", "1", "25", "TEXT", "25,0", "25,0"},
        {",", "1", "25.5", "TEXT", "25.5,0", "25.5,0"},
        {".", "1", "", "TEXT", ".0", ".0"},
        {".", "0", "On", "COMBO", "On", "1"},
        {".", "0", "on", "COMBO", "on", ""},  // exact text only
        {".", "1", "On", "COMBO", "On", "1"}, // a list parameter keeps its text and code
        {".", "1", "On", "Combo", "On", "1"}, // a list parameter, whatever the letter case
    };
    for (const Case& c : cases) {
        // Every case loads slot 1 again within one test, so the state left by the case before is
        // cleared first, ahead of the new installation.
        ResetProgramState();
        DriverInstallation env(c.sep);
        env.writeModule(Module, DriverInstallation::record(Module, 1, c.dp, c.def, "100", "0", c.control),
                        DriverInstallation::valueList(Module, 1, "Off;On;#", "0;1;#"));
        SCOPED_TRACE(std::string(c.def) + " / " + c.dp + " / " + c.control);
        ASSERT_TRUE(LoadDriverValues(Module, 1));
        EXPECT_EQ(SlotView {1}.record(1)->default_value, c.expDef);
        EXPECT_EQ(SlotView {1}.record(1)->raw_Value, c.expRaw);
    }
}

// A missing list does not fail the load; it leaves the raw value empty. With two lists of one
// number the search goes on past a list that lacks the text: "B" is not in "A;#", is second in
// "A;B;#", and so gets 6, the second of "5;6;#".
TEST(LoaderValues, ListWithoutRecordOrWithDuplicateNumbersUsesTheFirstMatch)
{
    DriverInstallation env;
    env.writeModule(Module,
                    DriverInstallation::record(Module, 1, "0", "On", "1", "0", "COMBO")
                        + DriverInstallation::record(Module, 2, "0", "B", "1", "0", "COMBO"),
                    DriverInstallation::valueList(Module, 2, "A;#", "0;#")
                        + DriverInstallation::valueList(Module, 2, "A;B;#", "5;6;#"));
    ASSERT_TRUE(LoadDriverValues(Module, 1));
    EXPECT_EQ(SlotView {1}.record(1)->raw_Value, "");  // no list for record 1
    EXPECT_EQ(SlotView {1}.record(2)->raw_Value, "6"); // found in the second list of that number
}

} // namespace
