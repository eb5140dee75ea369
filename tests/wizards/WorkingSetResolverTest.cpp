// The working-set resolvers: driver texts first, the fall-back set's own
// property where a referenced driver text is itself an expression; "="
// compares driver texts like the other operators; record and field split at
// the locale's separator; a text that never settles is a failure.
#include "support/WorkingSetFixture.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "wizards/WorkingSet.h"
#include "wizards/WorkingSetResolvers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks the three resolvers that turn a driver text into its final value, once with "." and once
// with "," as decimal separator. Each takes the text, a module name and the set to fall back on.
// The fixture writes driver files, fills the live records and builds the loop wizard's set, after
// which the tests make driver and set differ to show which of the two an answer came from. Texts
// go through the fixture's v to get the variant's separator, except where the "." form itself is
// wanted.
class WorkingSetResolvers : public ::testing::TestWithParam<const char*> {
protected:
    // The separator is handed over at construction, so it is in place before SetUp writes any
    // file.
    WorkingSetResolvers() : fixture(QString::fromLatin1(GetParam())) {}
    void SetUp() override
    {
        ASSERT_TRUE(fixture.install.ok());
        fixture.writeFiles();
        fixture.setLive();
        // Comes last because it builds the set from the files and live records prepared above.
        ASSERT_TRUE(LCLoadCurrentValues("2"));
    }
    WorkingSetFixture fixture;
};

// GoogleTest allows no punctuation in a test name, so the separators are shown as "En" and "Eu".
INSTANTIATE_TEST_SUITE_P(Variants, WorkingSetResolvers, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

using Resolver = QString (*)(const QString&, const QString&, const coll_Descriptor&);

TEST_P(WorkingSetResolvers, DriverTextsFirstTheSetWhereATextIsAnExpression)
{
    // The set's 101 differs from the driver's: "=" must not see it.
    WorkingSetItem(WorkingSetFixture::loopSet(), 101)->default_value = "Type J";
    // Text and expected value are both written with "."; the loop below converts them.
    struct Case {
        Resolver resolve;
        const char* text;
        const char* expected;
        const char* why;
    };
    const Resolver Def = ResolveDefaultReference, Max = ResolveMaximumReference, Min = ResolveMinimumReference;
    // The resolver decides which property of the set is used once a driver text holds '#'. For
    // record 104 that gives 990 for the maximum, 35.5 for the value, and -100 for the minimum,
    // which less 1 is -101. Where the driver text is plain, the field named in the text counts:
    // 102's maximum is 1, so +5 gives 6, while "/2" and "*2" leave it at 1.
    const Case cases[] = {
        {Max, "plain", "plain", "a plain text"},
        {Max, "#102.Maximum_Value+5", "6", "the driver text and the operand"},
        {Def, "#102.Maximum_Value", "1", "the named field, whatever the resolver"},
        {Max, "#104.Maximum_Value", "990", "the driver text holds '#': the set's maximum"},
        {Def, "#104.Maximum_Value", "35.5", "... the set's value for the value resolver"},
        {Min, "#104.Maximum_Value-1", "-101", "... the set's minimum, with the operand"},
        {Max, "#999.Maximum_Value", "", "no such record"},
        {Max, "#abc.Maximum_Value", "", "no record number"},
        {Max, "#102.Maximum_Value/2", "1", "a quotient changes nothing"},
        {Max, "#102.Maximum_Value*2", "1", "nor does a product"},
        {Max, "#IF(101.Default_Value=Type K)5#IF(101.Default_Value=Type K)6#", "6", "a later match wins"},
        {Max, "#IF(101.Default_Value=Type J)5#", "", "'=' compares the driver text, not the set"},
        {Min, "#if(101.Default_Value=Type K)5#", "5", "a chain in lower case"},
        {Def, "#IF(101.Default_Value<>Type J)3#", "3", "'<>'"},
        {Max, "#IF(103.Default_Value>9)1#", "", "'25.5' sorts before '9'"},
        {Max, "#IF(103.Default_Value<9)1#", "1", "'<'"},
        {Max, "#IF(101.Default_Value=Type K)102.Maximum_Value#", "1", "a result naming a record: its driver text"},
        {Max, "#IF(101.Default_Value=Type K)104.Maximum_Value#", "990",
         "... resolved further: 103's driver maximum is a chain, so the set's 1000, minus 10"},
        {Max, "#IF(101.Default_Value=Type K)12.5#", "12.5", "a number is no record"},
        {Max, "#IF(101.Default_Value=Pt100)1#", "", "no clause matches"},
    };
    const coll_Descriptor& set = WorkingSetFixture::loopSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.why);
        // Converting the expected value matters as well: a result such as 12.5 has to come back
        // with the variant's own separator.
        EXPECT_EQ(c.resolve(WorkingSetFixture::v(c.text), WorkingSetFixture::Module, set),
                  WorkingSetFixture::v(c.expected));
    }
    // None of the rows shows a box, not even those that name an unknown record; they just give the
    // empty text.
    EXPECT_EQ(fixture.prompter.shown.size(), 0);
    if (State().locale.DecimalSeparator == ",") {
        // The "." form names no record in "Eu".
        EXPECT_THROW(ResolveMaximumReference("#102.Maximum_Value", WorkingSetFixture::Module, set), Failure);
    }
}

TEST_P(WorkingSetResolvers, EachWizardPassesItsOwnSetToFallBackOn)
{
    ASSERT_TRUE(OCLoadCurrentValues("2"));
    // Gives the two sets different maxima for 104, so the answer tells which set was used: 990 + 1
    // = 991 from the loop set, 77 + 1 = 78 from the output set.
    WorkingSetItem(WorkingSetFixture::outputSet(), 104)->maximum_value = "77";
    const QString text = WorkingSetFixture::v("#104.Maximum_Value+1");
    EXPECT_EQ(ResolveMaximumReference(text, WorkingSetFixture::Module, WorkingSetFixture::loopSet()), "991");
    EXPECT_EQ(ResolveMaximumReference(text, WorkingSetFixture::Module, WorkingSetFixture::outputSet()), "78");
}

TEST_P(WorkingSetResolvers, ATextThatNeverSettlesIsAFailureAndAMissingDriverTheEmptyText)
{
    // Record 108's maximum names itself, so following it leads back to the same text. The files
    // are rewritten after the set was built; the resolver has to take 108 from the new driver
    // file.
    fixture.writeFiles(WorkingSetFixture::record(WorkingSetFixture::Module, 108, "0", "1",
                                                 "#IF(101.Default_Value=Type K)108.Maximum_Value#", "0", "TEXT", "#"));
    const coll_Descriptor& set = WorkingSetFixture::loopSet();
    EXPECT_THROW(ResolveMaximumReference(WorkingSetFixture::v("#IF(101.Default_Value=Type K)108.Maximum_Value#"),
                                         WorkingSetFixture::Module, set),
                 Failure);
    // A '#' inside a text is a failure, unlike a well-formed reference to an unknown record, which
    // gives the empty text.
    EXPECT_THROW(ResolveDefaultReference("a#b", WorkingSetFixture::Module, set), Failure);
    EXPECT_EQ(fixture.prompter.shown.size(), 0) << "the caller's trap reports";

    // The text keeps its "." in both variants. With a driver present that would throw under ",",
    // so the empty answer shows that a missing driver ends the resolving first, with one load
    // message and no exception.
    EXPECT_EQ(ResolveMaximumReference("#102.Maximum_Value", "NOSUCH00", set), "");
    EXPECT_EQ(fixture.loadFailures(), 1);
}

} // namespace
