// The resolvers of leftover expressions read the driver file's own texts,
// and the slot's live descriptors where a referenced text is itself an
// expression; a text that never settles stops with a report.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "drivers/Resolvers.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace {

using I = DriverInstallation;
const QString Module = QStringLiteral("RESOLVE00");

// Loads a module of four records into slot 1, then sets live values.
class Resolvers : public ::testing::Test {
protected:
    I env;
    void load(const QString& extra = QString())
    {
        // Record 12 is the fourth record (numbers 9 to 12).
        env.writeModule(Module, I::record(Module, 9, "0", "10", "100") + I::record(Module, 10, "0", "2", "80")
                                    + I::record(Module, 11, "0", "5", "#10.Maximum_Value-5")
                                    + I::record(Module, 12, "0", "7", "200") + extra);
        ASSERT_TRUE(LoadDriverValues(Module, 1));
    }
    DescriptorPtr live(int r) { return SlotView {1}.record(r); }
};

TEST_F(Resolvers, ReferencesReadTheDriverTextOrTheLiveValue)
{
    load();
    live(12)->maximum_value = "180";
    live(11)->maximum_value = "33";
    live(11)->default_value = "44";
    live(11)->minimum_value = "55";
    struct Case {
        QString (*fn)(const QString&, const QString&, qint16);
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {ResolveMaximumExpression, "plain", "plain"},
        {ResolveMaximumExpression, "#12.Maximum_Value+50", "250"}, // driver text, not the live 180
        {ResolveDefaultExpression, "#12.Maximum_Value", "200"},    // the named field is read
        {ResolveMaximumExpression, "#11.Maximum_Value+1", "34"},   // driver text holds "#": live maximum
        {ResolveDefaultExpression, "#11.Maximum_Value", "44"},     // ... live default for the default
        {ResolveMinimumExpression, "#11.Maximum_Value", "55"},
        {ResolveMaximumExpression, "#99.Maximum_Value", ""}, // no such record
        {ResolveMaximumExpression, "#12.Maximum_Value/2", "200"},
        {ResolveMaximumExpression, "#if(10.Default_Value=2)1#if(10.Default_Value=3)2#", ""}, // "=" reads live...
        {ResolveMaximumExpression, "#IF(9.Default_Value>9)1#", ""},                          // "10" < "9" as text
        {ResolveMaximumExpression, "#IF(9.Default_Value<9)1#", "1"},
        {ResolveMaximumExpression, "#IF(9.Default_Value=10)2.5#", "2.5"},
        {ResolveMaximumExpression, "#IF(9.Default_Value<9)12.Maximum_Value#", "200"}, // result: driver text
        {ResolveMaximumExpression, "#IF(9.Default_Value<9)11.Maximum_Value#", "75"},  // ... resolved further
        {ResolveMaximumExpression, "#IF(9.Default_Value<9)1#IF(9.Default_Value<>1)2#", "2"},
    };
    live(10)->default_value = "5";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.fn(c.text, Module, 1), c.expected);
    }
    // "=" compares the live value: record 10 now holds 3.
    live(10)->default_value = "3";
    EXPECT_EQ(ResolveMaximumExpression("#if(10.Default_Value=2)1#if(10.Default_Value=3)2#", Module, 1), "2");
    // The capital "#IF(" is a chain too , also in the reference step.
    EXPECT_EQ(ResolveMaximumExpression("#IF(10.Default_Value=3)2#", Module, 1), "2");
    EXPECT_TRUE(env.prompter.shown.isEmpty());
}

TEST_F(Resolvers, ACycleStopsWithTheTextUnchangedAndOneReport)
{
    load();
    // Records 13 and 14 name each other's maximum as a result: the resolver
    // reads those driver texts again and again.
    env.writeModule(Module, I::record(Module, 9, "0", "10") + I::record(Module, 10, "0", "2")
                                + I::record(Module, 11, "0", "5") + I::record(Module, 12, "0", "7")
                                + I::record(Module, 13, "0", "1", "#IF(9.Default_Value=10)14.Maximum_Value#")
                                + I::record(Module, 14, "0", "1", "#IF(9.Default_Value=10)13.Maximum_Value#"));
    env.prompter.clear();
    const QString cyclic = "#IF(9.Default_Value=10)13.Maximum_Value#";
    EXPECT_EQ(ResolveMaximumExpression(cyclic, Module, 1), cyclic);
    EXPECT_EQ(env.prompter.shown.size(), 1);
    EXPECT_TRUE(env.prompter.shown[0].text.contains(Module));
    // A "#" inside a plain text: also reported, also unchanged.
    env.prompter.clear();
    EXPECT_EQ(ResolveDefaultExpression("A#B", Module, 1), "A#B");
    EXPECT_EQ(env.prompter.shown.size(), 1);
}

TEST_F(Resolvers, AMissingDriverFileGivesTheEmptyTextAfterTheMessage)
{
    EXPECT_EQ(ResolveMaximumExpression("#12.Maximum_Value", "NOSUCH00", 1), "");
    EXPECT_EQ(env.prompter.boxTexts(), QStringList {"Failed to load xml data from file."});
}

TEST_F(Resolvers, MalformedTextsFail)
{
    load();
    EXPECT_THROW(ResolveMaximumExpression("#12Maximum_Value", Module, 1), Failure);
    EXPECT_THROW(ResolveMaximumExpression("#.Maximum_Value", Module, 1), Failure); // empty record part
    EXPECT_THROW(ResolveMaximumExpression("#12.Units", Module, 1), Failure);       // no such element
    EXPECT_THROW(ResolveMaximumExpression("#IF(9.Default_Value<9#", Module, 1), Failure);
}

} // namespace

namespace {

// A "#" inside a live value reaches the resolver from the loader: it does
// not settle, is reported once, and the text stays as it was.
TEST(ResolverFromLoader, ATextThatNeverSettlesIsReportedOnce)
{
    I env;
    const QString id = "RESOLVE01";
    env.writeModule(id, I::record(id, 1, "0", "A#B") + I::record(id, 2, "0", "5")
                            + I::record(id, 3, "0", "#IF(2.Default_Value=5)1.Default_Value#"));
    ASSERT_TRUE(LoadDriverValues(id, 1));
    EXPECT_EQ(SlotView {1}.record(3)->default_value, "A#B");
    EXPECT_EQ(env.prompter.shown.size(), 1);
}

} // namespace
