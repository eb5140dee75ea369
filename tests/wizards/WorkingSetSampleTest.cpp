// The sample installation's loop modules build their loop-wizard sets from
// their driver files in both locale variants without a report, and a
// relation update over every record of the built set runs clean.
#include "drivers/DriverDocument.h"
#include "drivers/DriverLoader.h"
#include "model/ProgramState.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "wizards/WorkingSet.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkingSetSamples, EveryLoopModuleBuildsAndUpdatesCleanInBothVariants)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    ScriptedPrompter prompter;
    for (const char* separator : {".", ","}) {
        for (const char* id : {"TCMSGL100000", "TCMTRI300000", "TCMPRO100011", "TCMUNT100001"}) {
            SCOPED_TRACE(std::string(id) + " with separator " + separator);
            ResetProgramState();
            SetDecimalSeparator(separator);
            Flags().ShowErrorMessages = 1;
            State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
            Slots().SlotModuleType[1] = id;
            ASSERT_TRUE(LoadDriverValues(id, 1));
            State().CurrentSlot = 1;
            ASSERT_TRUE(LCLoadDriverValues(id));
            const coll_Descriptor& set = *WorkingSetOf(WizardSet::Loop);
            DriverDocument driver;
            ASSERT_TRUE(driver.load(id));
            EXPECT_EQ(set.Count(), driver.records().size());
            for (const DescriptorPtr& d : set)
                EXPECT_TRUE(ReLCLoadDriverValues(1, QString::number(d->Record_number))) << d->Record_number;
            EXPECT_EQ(prompter.shown.size(), 0);
            prompter.clear();
        }
    }
}

} // namespace
