// The one report of an open and of a read-back: every line of every kind is
// in the box, however many (the box scrolls), under its kind's heading, and
// the session log gets the same text when the box shows.
#include "documents/ValuesReport.h"
#include "model/ProgramState.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

TEST(ValuesReport, EveryLineIsInTheBoxAndTheSessionLog)
{
    ValuesReport report {ValuesReport::Source::Device};
    QStringList kept, defaulted;
    for (int i = 1; i <= 45; ++i)
        kept << QStringLiteral("Zone 1 (slot 1), record %1: the value \"0\" lies outside the limits 1 to 60").arg(i);
    for (int i = 1; i <= 3; ++i)
        defaulted << QStringLiteral("Zone 2 (slot 2), record %1: it takes its default \"20 s\"").arg(i);
    report.add(ValuesReport::Kind::Withheld, kept);
    report.add(ValuesReport::Kind::Defaulted, defaulted);

    const QString text = report.text();
    EXPECT_EQ(text, report.heading(ValuesReport::Kind::Defaulted) + "\r\n- " + defaulted.join("\r\n- ") + "\r\n\r\n"
                        + report.heading(ValuesReport::Kind::Withheld) + "\r\n- " + kept.join("\r\n- "));
    EXPECT_FALSE(text.contains("more)"));

    ScriptedPrompter prompts;
    State().diagnosticsLog.clearSessionText();
    report.show();
    EXPECT_EQ(prompts.boxTexts(), QStringList {text});
    EXPECT_EQ(State().diagnosticsLog.sessionText(), "\r\n\r\n" + text);

    // Nothing to report: no box, nothing logged.
    prompts.clear();
    State().diagnosticsLog.clearSessionText();
    ValuesReport {ValuesReport::Source::File}.show();
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_TRUE(State().diagnosticsLog.sessionText().isEmpty());
}

} // namespace
