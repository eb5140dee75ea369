// Every sample module loads into a slot with consistent descriptors, in both
// variants, alone and one slot after another.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "model/Lookups.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace DriverSamples;

namespace {

// Loads driver modules into slots of the shared program state and holds the resulting descriptors
// against the driver XML on disk. recordCount counts a module's records straight from its file,
// and checkSlot compares that count with the slot, then walks the slot's descriptors one by one.
// The tests differ in how slots are filled: one after another, slot 9 over and over after a reset,
// or one module whose values are known. A DriverInstallation has to exist before LoadDriverValues
// is called, as it is built with the decimal separator under test.
int recordCount(const QString& moduleId)
{
    pugi::xml_document doc;
    const QString v = State().locale.NumberFormatFolder;
    // A file that cannot be read gives -1 and not 0, so it cannot pass for a module without
    // records.
    if (!Xml::load(doc,
                   Paths::appFile("\\data\\Drivers\\" + moduleId + "\\" + v + "\\" + moduleId + "_drv_" + v + ".xml")))
        return -1;
    // XPath names are case-sensitive, and only the folder part is lowered: with folder En the file
    // ends in _drv_En.xml while its elements end in _drv_en.
    const std::string name = (moduleId + "_drv_" + v.toLower()).toStdString();
    return static_cast<int>(doc.select_nodes(("//" + name).c_str()).size());
}

// Checks a slot's range, module numbers, record order, list codes and the
// one-decimal rule.
void checkSlot(const QString& moduleId, qint16 slot)
{
    SCOPED_TRACE(moduleId.toStdString() + " in slot " + std::to_string(slot));
    const SlotView s {slot};
    // A fatal assertion leaves only checkSlot, so a caller still goes on to its next module.
    ASSERT_EQ(s.count(), recordCount(moduleId));
    const QString sep = State().locale.DecimalSeparator;
    for (qint32 p = s.first(); p <= s.last(); ++p) {
        const DescriptorPtr d = LiveDescriptors().Item(p);
        SCOPED_TRACE("record " + std::to_string(d->Record_number));
        EXPECT_EQ(d->Module, slot);
        // Record numbers restart at 1 in a slot: if its first descriptor is 11, descriptor 13 must
        // be record 3.
        EXPECT_EQ(d->Record_number, p - s.first() + 1);
        EXPECT_FALSE(d->default_value.contains('#')) << d->default_value.toStdString();
        EXPECT_FALSE(d->maximum_value.contains('#')) << d->maximum_value.toStdString();
        EXPECT_FALSE(d->minimum_value.contains('#')) << d->minimum_value.toStdString();
        if (d->control_type == "COMBO") {
            EXPECT_FALSE(d->raw_Value.isEmpty());
            // A list record keeps the shown text in default_value and its code in raw_Value, so
            // the code is looked up again from the text. Other records hold the same text in both.
            EXPECT_EQ(GetComboRaw(moduleId, QString::number(d->Record_number), d->default_value), d->raw_Value);
        } else {
            EXPECT_EQ(d->raw_Value, d->default_value);
        }
        if (d->decimal_points > 0 && d->control_type != "COMBO") {
            EXPECT_TRUE(d->default_value.contains(sep)) << d->default_value.toStdString();
        }
    }
    // The identity record of every module: class 15, instance 0, parameter 9.
    bool identity = false;
    // The flag stays false when no record matches, so a missing identity record fails too. With
    // several matches the last one decides.
    for (qint32 p = s.first(); p <= s.last(); ++p) {
        const DescriptorPtr d = LiveDescriptors().Item(p);
        if (d->Class == 15 && d->Instance == 0 && d->parameter_address == 9)
            identity = GetModuleNameFromLookup(d->default_value.toShort(), slot == 9) == moduleId;
    }
    EXPECT_TRUE(identity) << "identity record names the module in driver_lookup.xml";
}

class SampleModules : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleModules, EveryModuleLoadsConsistently)
{
    DriverInstallation env(QString::fromLatin1(GetParam()));
    qint16 slot = 1;
    for (const QString& id : loopModules()) {
        ASSERT_TRUE(LoadDriverValues(id, slot));
        checkSlot(id, slot);
        ++slot;
    }
    for (const QString& id : busModules()) {
        // Bus modules all go into slot 9, so they are loaded one at a time from a reset state,
        // unlike the loop modules, which pile up in slots 1, 2, 3 and on.
        ResetProgramState();
        DriverInstallation again(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(LoadDriverValues(id, 9));
        checkSlot(id, 9);
    }
}

TEST_P(SampleModules, SlotsLoadedOneAfterAnotherKeepTheirRanges)
{
    DriverInstallation env(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(LoadDriverValues(ThreeLoop, 1));
    ASSERT_TRUE(LoadDriverValues(SingleLoop, 2));
    ASSERT_TRUE(LoadDriverValues(EtherNetIP, 9));
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], 1);
    // Ranges follow load order without gaps: the unused slots 3 to 8 take no descriptors, so slot
    // 9 starts right after slot 2.
    EXPECT_EQ(Slots().SlotFirstDescriptor[2], Slots().SlotLastDescriptor[1] + 1);
    EXPECT_EQ(Slots().SlotFirstDescriptor[9], Slots().SlotLastDescriptor[2] + 1);
    EXPECT_EQ(LiveDescriptors().Count(), Slots().SlotLastDescriptor[9]);
    // Checked only after all three loads, so a later load that disturbs an earlier slot is
    // noticed.
    checkSlot(ThreeLoop, 1);
    checkSlot(SingleLoop, 2);
    checkSlot(EtherNetIP, 9);
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(Flags().SystemChanged);
    EXPECT_TRUE(env.prompter.shown.isEmpty());
}

// The separator itself cannot be part of a test name, since GoogleTest allows only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Variants, SampleModules, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

// What the sample expressions give with the drivers' own defaults.
TEST(SampleModuleValues, ExpressionsGiveTheExpectedDefaults)
{
    for (const char* sep : {".", ","}) {
        ResetProgramState();
        DriverInstallation env(QString::fromLatin1(sep));
        SCOPED_TRACE(sep);
        ASSERT_TRUE(LoadDriverValues(ThirdOutput, 1));
        const SlotView s {1};
        const QString d = QString::fromLatin1(sep);
        // Records 4.. : sensor, resolution, range high, range low, offset, filter.
        EXPECT_EQ(s.record(4)->default_value, "Type K");
        EXPECT_EQ(s.record(4)->raw_Value, "1");
        EXPECT_EQ(s.record(6)->decimal_points, 0);     // resolution "Whole Degrees"
        EXPECT_EQ(s.record(6)->default_value, "1370"); // by the sensor's driver text
        EXPECT_EQ(s.record(6)->maximum_value, "1370");
        EXPECT_EQ(s.record(6)->minimum_value, "-200");
        // Range low has to stay below range high: 1370 - 1 = 1369.
        EXPECT_EQ(s.record(7)->maximum_value, "1369"); // range high's maximum - 1
        EXPECT_EQ(s.record(9)->default_value, "0" + d + "5");
        EXPECT_EQ(s.record(2)->default_value, "1.0.3"); // firmware version: its points in both variants
    }
}

} // namespace
