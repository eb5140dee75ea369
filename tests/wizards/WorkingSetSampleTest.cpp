// The sample installation's loop modules build their loop-wizard sets in
// both locale variants without a report, and a relation update over every
// record of the built set runs clean: the build from the driver files, and
// the build the wizard's opening makes (a copy of the module's values), on
// the modules as the drivers give them and as the sample configurations
// hold them.
#include "drivers/DriverDocument.h"
#include "drivers/DriverLoader.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "wizards/WorkingSet.h"
#include "wizards/support/WizardFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each module of `ids` loaded into slot 1 from its driver files in both
// locale variants, its loop-wizard set built by `build`: the set holds a
// record per driver record, a relation update over every record runs
// clean, and nothing is reported.
void buildsAndUpdatesClean(std::initializer_list<const char*> ids, const std::function<bool(const char* id)>& build)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    ScriptedPrompter prompter;
    for (const char* separator : {".", ","}) {
        for (const char* id : ids) {
            SCOPED_TRACE(std::string(id) + " with separator " + separator);
            ResetProgramState();
            SetDecimalSeparator(separator);
            Flags().ShowErrorMessages = 1;
            State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
            Slots().SlotModuleType[1] = id;
            ASSERT_TRUE(LoadDriverValues(id, 1));
            State().CurrentSlot = 1;
            ASSERT_TRUE(build(id));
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

TEST(WorkingSetSamples, EveryLoopModuleBuildsAndUpdatesCleanInBothVariants)
{
    buildsAndUpdatesClean({"TCMSGL100000", "TCMTRI300000", "TCMPRO100011", "TCMUNT100001"},
                          [](const char* id) { return LCLoadDriverValues(id); });
}

// Every record of the loop wizard's set for CurrentSlot as the opening built
// it: a copy of each of the slot's live records, values and limits, in
// order, sharing none.
void expectCopyOfSlot(qint16 slot)
{
    const coll_Descriptor& set = *WorkingSetOf(WizardSet::Loop);
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    ASSERT_EQ(set.Count(), Slots().SlotLastDescriptor[slot] - first + 1);
    for (qint32 p = 1; p <= set.Count(); ++p) {
        const clsDescriptor& w = *set.Item(p);
        const DescriptorPtr live = LiveDescriptors().Item(first + p - 1);
        EXPECT_NE(set.Item(p), live);
        EXPECT_EQ(QStringList({QString::number(w.Record_number), w.default_value, w.raw_Value, w.maximum_value,
                               w.minimum_value, QString::number(w.decimal_points)}),
                  QStringList({QString::number(live->Record_number), live->default_value, live->raw_Value,
                               live->maximum_value, live->minimum_value, QString::number(live->decimal_points)}));
    }
}

TEST(WorkingSetSamples, TheWizardsBuildOfEveryLoopModuleUpdatesCleanInBothVariants)
{
    buildsAndUpdatesClean({"TCMSGL100000", "TCMTRI300000", "TCMPRO100011", "TCMUNT100001", "TCMWQD400000"},
                          [](const char*) {
                              const bool built = LoadLoopWizardWorkingSet();
                              expectCopyOfSlot(1);
                              return built;
                          });
}

// The same on every loop module of every sample configuration, opened in
// the variants it opens in.
TEST(WorkingSetSamples, TheWizardsBuildOfEverySampleLoopModuleUpdatesClean)
{
    int modules = 0;
    for (const SampleOpening& sample : SampleOpenings()) {
        TempInstallation install;
        ASSERT_TRUE(install.ok());
        ScriptedPrompter prompter;
        ResetProgramState();
        ASSERT_TRUE(OpenSample(install, sample).opened()) << sample.file.toStdString();
        prompter.clear();
        for (qint16 slot = 1; slot <= 8; ++slot) {
            const QString id = Slots().SlotModuleType[slot];
            if (!id.startsWith(QLatin1String("TCM")))
                continue;
            SCOPED_TRACE(QStringLiteral("%1 (%2) slot %3 %4")
                             .arg(sample.file, sample.separator)
                             .arg(slot)
                             .arg(id)
                             .toStdString());
            State().CurrentSlot = slot;
            ASSERT_TRUE(LoadLoopWizardWorkingSet());
            expectCopyOfSlot(slot);
            for (const DescriptorPtr& d : *WorkingSetOf(WizardSet::Loop))
                EXPECT_TRUE(ReLCLoadDriverValues(slot, QString::number(d->Record_number))) << d->Record_number;
            EXPECT_EQ(prompter.boxTexts(), QStringList());
            prompter.clear();
            ++modules;
        }
    }
    EXPECT_GE(modules, 20);
}

} // namespace
