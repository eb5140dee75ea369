// One engine, many callers: the same expression under each caller's rules.
// Each row is one field text; each column the result under one caller's
// rules, against the same driver file and the same descriptors (standing in
// for the live set and for a working set alike). The two working-set
// relation updates write through as they go: their columns list the values
// written, in order ("a>b"), empty when nothing is written.
#include "drivers/ExpressionEngine.h"
#include "model/ProgramState.h"
#include "support/Descriptors.h"

#include <gtest/gtest.h>
#include <array>

namespace {

// Driver texts differ from the live values on purpose: record 1's driver
// default is 2, its live default 7.
const char* DriverXml = R"(<r>
<T00_drv_en><Record_Number>1</Record_Number><Default_Value>2</Default_Value><Maximum_Value>200</Maximum_Value><Minimum_Value>-50</Minimum_Value></T00_drv_en>
<T00_drv_en><Record_Number>2</Record_Number><Default_Value>#1.Default_Value</Default_Value><Maximum_Value>#1.Maximum_Value</Maximum_Value><Minimum_Value>#1.Minimum_Value</Minimum_Value></T00_drv_en>
<T00_drv_en><Record_Number>3</Record_Number><Default_Value>10</Default_Value><Maximum_Value>100</Maximum_Value><Minimum_Value>0</Minimum_Value></T00_drv_en>
</r>)";

// The order is shared by three places: the columns of Row::expected, the names in the first test
// and the cast from the loop counter. A caller added in the middle shifts every column after it. A
// row left one value short still compiles; its last column is then a null pointer, which compares
// as an empty result.
enum Caller {
    Loader,
    Reload,
    Resolver,
    Drop,
    ReadBack,
    Relation,
    WorkingSet,
    WsRelation,
    OutRelation,
    WsResolver,
    // The number of callers, not a caller: it sizes the result columns and ends the loop, so it
    // has to stay last.
    Callers
};
// Marks a combination that is not evaluated at all, unlike "", which expects an empty result. It
// is compared as text, so no row can expect a lone "-" as a value.
const char* Skip = "-";

// The field counts twice: it is the field being evaluated, and it also selects the caller's rules,
// so the same text may give other results in another field.
struct Row {
    DriverField field;
    const char* text;
    // Indexed by Caller. Eight columns hold the returned value; WsRelation and OutRelation hold
    // the values written on the way, so "2>3" there means two writes, 2 and then 3.
    std::array<const char*, Callers> expected;
    const char* why;
};

using F = DriverField;
// The sources hold different numbers, so a result tells where it was read. For
// "#1.Default_Value+5" in the maximum, 155 is the set's maximum 150 plus 5, 7 the driver's default
// 2 plus 5, 12 the set's default 7 plus 5, and 75 the raw value 70 plus 5. For
// "#2.Default_Value+1" in the minimum, -8, 10 and 100 come from the set's minimum -9, default 9
// and raw value 99. Keep the numbers apart when a record changes.
const Row rows[] = {
    //                                                      Loader   Reload   Resolver Drop    ReadBack Relation
    //                                                      WorkingSet WsRelation OutRelation WsResolver
    {F::Maximum_Value,
     "100",
     {{"100", "100", "100", "100", "100", "", "100", "", "", "100"}},
     "a literal; the relation walks keep the field"},
    {F::Default_Value,
     "Off",
     {{"Off", "Off", "Off", "Off", "Off", "OFF", "Off", "", "", "Off"}},
     "the relation walk starts from the upper-cased text"},
    {F::Decimal_Points,
     "x",
     {{"x", "x", Skip, "x", "x", "", "x", "", "", Skip}},
     "the relation walk takes numbers only"},
    {F::Maximum_Value,
     "#1.Maximum_Value/2",
     {{"150", "150", "200", "75", "200", "150", "150", "150", "150", "200"}},
     "drop divides; resolvers/read-back read the driver text; the relation walk and both working-set updates the named "
     "limit"},
    {F::Maximum_Value,
     "#1.Default_Value+5",
     {{"155", "155", "7", "155", "7", "75", "155", "12", "12", "7"}},
     "the named field matters only where the driver text is read"},
    {F::Minimum_Value,
     "#2.Default_Value+1",
     {{"-8", "-8", "-8", "-8", "-8", "100", "-8", "10", "10", "-8"}},
     "a driver text holding '#' falls back to the set's minimum"},
    {F::Maximum_Value,
     "#IF(1.Default_Value=7)9#",
     {{"", "9", "9", "", "9", "9", "", "9", "9", ""}},
     "'=': driver text 2 or the set's value 7"},
    {F::Default_Value,
     "#IF(1.Default_Value=7)2#IF(1.Default_Value=7)3#",
     {{"", "3", "3", "", "", "2", "", "2>3", "2>3", ""}},
     "the relation walk ends a default chain at '='; the working sets write both; the reload (a value the file "
     "lacks) tests the set's value, the load the driver's"},
    {F::Decimal_Points,
     "#IF(1.Default_Value=7)2#IF(1.Default_Value=7)3#",
     {{"2", "2", Skip, "2", "2", "2", "2", "2", "2", Skip}},
     "decimal places: first '=' on the set's value"},
    {F::Decimal_Points,
     "#IF(1.Default_Value=2)4#IF(1.Default_Value=7)3#",
     {{"3", "3", Skip, "3", "3", "3", "3", "3", "3", Skip}},
     "decimal places: the set's value decides where a clause holds on it"},
    {F::Decimal_Points,
     "#IF(1.Default_Value=2)4#IF(1.Default_Value<>2)5#",
     {{"#IF(1.Default_Value=2)4#IF(1.Default_Value<>2)5#", "#IF(1.Default_Value=2)4#IF(1.Default_Value<>2)5#", Skip,
       "#IF(1.Default_Value=2)4#IF(1.Default_Value<>2)5#", "4", "", "#IF(1.Default_Value=2)4#IF(1.Default_Value<>2)5#",
       "", "", Skip}},
     "decimal places no value satisfies: the read-back takes the chain on the driver's texts (what the load gives, an "
     "open keeps); the others keep the text (0 at a load, the places held at an open)"},
    {F::Decimal_Points,
     "#IF(1.Default_Value=9)4#",
     {{"#IF(1.Default_Value=9)4#", "#IF(1.Default_Value=9)4#", Skip, "#IF(1.Default_Value=9)4#",
       "#IF(1.Default_Value=9)4#", "", "#IF(1.Default_Value=9)4#", "", "", Skip}},
     "decimal places neither the set's value nor the driver's text satisfies: the text stays (0 places)"},
    {F::Default_Value,
     "#IF(3.Default_Value=10)1.Default_Value#",
     {{"7", "7", "2", "7", "2", "7", "7", "7", "7", "2"}},
     "result reference: the set's value or the driver text"},
    {F::Maximum_Value,
     "#IF(3.Default_Value<>1)5#",
     {{"5", "5", "5", "5", "5", "5", "5", "", "5", "5"}},
     "every block tests '<>'; the loop update only holds a '<>' match"},
    {F::Minimum_Value,
     "#IF(3.Default_Value<>1)5#",
     {{"5", "5", "5", "5", "5", "5", "5", "", "5", "5"}},
     "... in the minimum too"},
    {F::Maximum_Value,
     "#IF(3.Default_Value=10)2.Maximum_Value#",
     {{"R:A#B", "R:A#B", "#1.Maximum_Value", "A#B", "R:#1.Maximum_Value", "R:A#B", "A#B", "A#B>R:A#B", "A#B>R:A#B",
       "#1.Maximum_Value"}},
     "leftovers: '#' anywhere or at the start"},
    {F::Maximum_Value,
     "#IF(3.Default_Value=10)2.Maximum_Value#IF(3.Default_Value=10)1.Maximum_Value#",
     {{"150", "150", "200", "150", "200", "150", "150", "A#B>R:A#B>150", "A#B>150", "200"}},
     "the loop update resolves after each clause, the output update once after the chain"},
    {F::Maximum_Value,
     "#IF(3.Default_Value<>1)2.Maximum_Value#",
     {{"R:A#B", "R:A#B", "#1.Maximum_Value", "A#B", "R:#1.Maximum_Value", "R:A#B", "A#B", "R:A#B", "A#B>R:A#B",
       "#1.Maximum_Value"}},
     "a held '<>' result is still resolved and written"},
    {F::Maximum_Value,
     "#If(3.Default_Value=10)1#",
     {{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}},
     "a chain in any letter case"},
    {F::Default_Value,
     "#IF(3.Default_Value=99)5#",
     {{"", "", "", "", "", "#IF(3.DEFAULT_VALUE=99)5#", "", "", "", ""}},
     "no clause holds: the relation walks keep the value and resolve nothing"},
    {F::Maximum_Value,
     "#abc.Maximum_Value",
     {{"", "", Skip, "", Skip, "", "", "", "", ""}},
     "a reference to no record number reads nothing"},
};

// Rules depend on caller and field together, so they are made anew for each cell of the table.
EvaluationRules rulesFor(Caller c, DriverField f)
{
    // Without a default label, a compiler that checks enum switches can point out a caller added
    // to the enum but not here.
    switch (c) {
    case Loader: return LoaderRules(f);
    case Reload: return ReloadRules(f);
    case Resolver: return ResolverRules(f);
    case Drop: return DropRules(f);
    case ReadBack: return ReadBackRules(f);
    case Relation: return RelationRules(f);
    case WorkingSet: return WorkingSetBuildRules(f);
    case WsRelation: return WorkingSetRelationRules(f);
    case OutRelation: return OutputRelationRules(f);
    case WsResolver: return WorkingSetResolverRules(f);
    // Named only to make the switch complete; the loop stops before this value.
    case Callers: break;
    }
    return {};
}

// Record 1 of slot 1 in the live set: 7 at one decimal place (raw 70),
// limits 150 and -40.
void addFirstRecord()
{
    // Only the fields that matter are given, and designated initializers must follow the order in
    // which the struct declares them. All three texts differ from the driver's for the same
    // record: 150 against 200, -40 against -50, 7 against 2.
    AddDescriptor(LiveDescriptors(), {.Module = 1,
                                      .Record_number = 1,
                                      .number_of_bits = 16,
                                      .maximum_value = "150",
                                      .minimum_value = "-40",
                                      .default_value = "7",
                                      .decimal_points = 1,
                                      .control_type = "TEXT",
                                      .raw_Value = "70"});
}

// Runs every row under every caller with one shared context, so between two columns only the rules
// and the write callback change. Since the engine keeps its reading of a text, ten callers in a
// row on the same text also show that nothing of one caller's rules stays in that reading.
TEST(EvaluationRules, TheCallersDifferOnlyInTheirRules)
{
    // The references and conditions in the table write "." between record number and field name.
    SetDecimalSeparator(".");
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    // Taken after the new collection is in place, so that the records below go into that one.
    auto& live = LiveDescriptors();
    addFirstRecord();
    // The maximum "A#B" is no expression but holds a "#", which makes it the leftover that some
    // callers resolve further. The raw value 99 is not the default 9 in another scale; it differs
    // so that a "+1" shows which of the two was read.
    AddDescriptor(live, {.Module = 1,
                         .Record_number = 2,
                         .parameter_address = 1,
                         .number_of_bits = 16,
                         .maximum_value = "A#B",
                         .minimum_value = "-9",
                         .default_value = "9",
                         .control_type = "TEXT",
                         .raw_Value = "99"});
    // Default and limits equal the driver's texts for record 3. A condition on this record
    // therefore comes out the same whichever source a caller tests, and such rows differ only in
    // how the result part is treated.
    AddDescriptor(live, {.Module = 1,
                         .Record_number = 3,
                         .parameter_address = 2,
                         .number_of_bits = 16,
                         .maximum_value = "100",
                         .minimum_value = "0",
                         .default_value = "10",
                         .control_type = "TEXT",
                         .raw_Value = "10"});
    // The slot's range spans the three descriptors just added, counted from 1.
    Slots().SlotFirstDescriptor[1] = 1;
    Slots().SlotLastDescriptor[1] = 3;

    auto doc = std::make_shared<pugi::xml_document>();
    ASSERT_TRUE(doc->load_string(DriverXml));
    DriverDocument driver;
    driver.adopt(doc, "T00");
    EvaluationContext context = EvaluationContext::live(driver, 1);
    // Stands in for the further resolving of a leftover and marks what it was given. "R:A#B" means
    // the set's text was passed on, "R:#1.Maximum_Value" the driver's text, and a bare "A#B" that
    // the caller left it alone.
    context.resolve = [](DriverField, const QString& text) { return "R:" + text; };

    // In the order of Caller; used only to name the column in a failure message.
    const char* names[] = {"Loader",   "Reload",     "Resolver",   "Drop",        "ReadBack",
                           "Relation", "WorkingSet", "WsRelation", "OutRelation", "WsResolver"};
    for (const Row& row : rows) {
        for (int c = 0; c < Callers; ++c) {
            if (QLatin1String(row.expected[c]) == QLatin1String(Skip))
                continue;
            SCOPED_TRACE(std::string(row.text) + " under " + names[c] + ": " + row.why);
            // A new list for each column, so that it holds the writes of this one evaluation.
            QStringList written;
            const bool writesThrough = c == WsRelation || c == OutRelation;
            // The context outlives each pass, so the callback has to be replaced every time, by an
            // empty one for callers that return their value. A callback left from an earlier pass
            // would write into a list that no longer exists.
            context.onValue =
                writesThrough ? [&written](const QString& v) { written << v; } : std::function<void(const QString&)>();
            const auto out = EvaluateExpression(row.field, row.text, rulesFor(Caller(c), row.field), context);
            // An evaluation that writes nothing joins to "", which is how the table states it.
            EXPECT_EQ(writesThrough ? written.join('>') : out.value, QString::fromUtf8(row.expected[c]));
        }
    }
}

// Both clauses hold, as record 1 has the value 7 in the set, and for a maximum the relation rules
// go on to the end of the chain. The field matters: the table has the same rules stop at the first
// "=" match in a default.
TEST(EvaluationRules, WriteThroughCallersSeeEveryValueSet)
{
    SetDecimalSeparator(".");
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    addFirstRecord();
    Slots().SlotFirstDescriptor[1] = 1;
    auto doc = std::make_shared<pugi::xml_document>();
    ASSERT_TRUE(doc->load_string(DriverXml));
    DriverDocument driver;
    driver.adopt(doc, "T00");
    EvaluationContext context = EvaluationContext::live(driver, 1);
    QStringList seen;
    context.onValue = [&](const QString& v) { seen << v; };
    const auto out = EvaluateExpression(F::Maximum_Value, "#IF(1.Default_Value=7)1#IF(1.Default_Value=7)2#",
                                        RelationRules(F::Maximum_Value), context);
    EXPECT_EQ(out.value, "2");
    EXPECT_TRUE(out.chainRan);
    EXPECT_TRUE(out.matched);
    // A callback run once after the chain would leave only "2" here.
    EXPECT_EQ(seen, (QStringList {"1", "2"}));
}

// The engine reads each text once and keeps that reading; what it keeps must
// depend on nothing but the text and the separators. The same text is
// worked out again under another locale separator (which decides whether an
// operand is a number) and against another driver document (whose texts an
// "=" test reads), and each time gives what that locale and that document
// give.
TEST(EvaluationRules, ATextReadOnceFollowsTheLocaleAndTheDocument)
{
    SetDecimalSeparator(".");
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    addFirstRecord();
    Slots().SlotFirstDescriptor[1] = 1;
    Slots().SlotLastDescriptor[1] = 1;
    auto docA = std::make_shared<pugi::xml_document>();
    ASSERT_TRUE(docA->load_string(DriverXml));
    DriverDocument driverA;
    driverA.adopt(docA, "T00");
    auto docB = std::make_shared<pugi::xml_document>();
    QString otherXml = QString::fromUtf8(DriverXml);
    // Changes the default of record 1 alone; record 2 holds a reference there and record 3 a 10,
    // so neither matches the replaced text.
    otherXml.replace("<Default_Value>2</Default_Value>", "<Default_Value>3</Default_Value>");
    ASSERT_TRUE(docB->load_string(otherXml.toUtf8().constData()));
    DriverDocument driverB;
    driverB.adopt(docB, "T00");

    // The separator between record and field is fixed; the operand is read
    // with the locale's.
    EvaluationRules fixed = LoaderRules(F::Maximum_Value);
    // Keeps "1.Maximum_Value" splitting at the "." after the locale has changed to the comma,
    // which leaves the operand as the only part whose reading changes.
    fixed.separator = ".";
    // With "." as the decimal separator "0,5" is no number and the maximum 150 stays as it is;
    // with "," it is a half and gives "150,5".
    const QString withOperand = "#1.Maximum_Value+0,5";
    EXPECT_EQ(EvaluateExpression(F::Maximum_Value, withOperand, fixed, EvaluationContext::live(driverA, 1)).value,
              "150");
    SetDecimalSeparator(",");
    EXPECT_EQ(EvaluateExpression(F::Maximum_Value, withOperand, fixed, EvaluationContext::live(driverA, 1)).value,
              "150,5");
    // Going back matters as much as the change: a kept verdict that the operand is a number would
    // still give "150,5" here.
    SetDecimalSeparator(".");
    EXPECT_EQ(EvaluateExpression(F::Maximum_Value, withOperand, fixed, EvaluationContext::live(driverA, 1)).value,
              "150");

    // The "=" test of a load reads the driver's text of record 1: 2 in one
    // document, 3 in the other.
    const QString chain = "#IF(1.Default_Value=2)5#";
    // The set's value 7 satisfies neither document's chain, so a "5" can come only from the
    // driver's text.
    const EvaluationRules load = LoaderRules(F::Maximum_Value);
    // In the second round document A is asked again after B, so a result kept from either document
    // would show in the next line.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(EvaluateExpression(F::Maximum_Value, chain, load, EvaluationContext::live(driverA, 1)).value, "5");
        EXPECT_EQ(EvaluateExpression(F::Maximum_Value, chain, load, EvaluationContext::live(driverB, 1)).value, "");
    }
}

} // namespace
