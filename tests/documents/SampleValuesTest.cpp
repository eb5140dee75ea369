// Every value of every sample configuration lies within its record's limits
// as the open works them out: a number between its minimum and maximum, a
// list value one of its list's entries with that entry's device code. A
// value outside would come back unchanged from every editor and go out to
// the device with the next send.
#include "support/SampleLimits.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleValues, EveryValueOfEverySampleLiesWithinItsLimits)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    int checked = 0;
    for (const SampleOpening& sample : SampleOpenings()) {
        SCOPED_TRACE(sample.file.toStdString() + " " + sample.separator.toStdString());
        ResetProgramState();
        ScriptedPrompter prompter;
        ASSERT_TRUE(OpenSample(install, sample).whole());
        const QStringList faults = LimitFaults(&checked);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_GT(checked, 0);
}

} // namespace
