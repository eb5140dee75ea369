// The decimal places the read-back works out for a parameter whose places
// follow another record's list value equal those an open of the same values
// gives: the send scales with the open's places, so a read-back with other
// places shows the value sent tenfold off. No device needed: the slot is
// opened with the list value as stored, and the read-back's evaluation then
// runs on that live set, which holds what the read would have read.
#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/DriverLoader.h"
#include "drivers/ValueLists.h"
#include "assemblies/support/AssemblyFixture.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* module;
    int listRecord;  // a list parameter ("Off", "Low Current", ...)
    int valueRecord; // Decimal_Points: #IF(list=Off)1#IF(list<>Off)2#
};

const Case cases[] = {
    {"TCMPRO100011", 31, 32},
    {"TCMTRI300000", 79, 80},
    {"TCMTRI300000", 82, 83},
    {"TCMUNT100001", 30, 31},
};

const char* listValues[] = {"Off", "Low Current", "High Current", "Both"};

DescriptorPtr Record(qint16 slot, int r)
{
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    return LiveDescriptors().Item(first + r - LiveDescriptors().Item(first)->Record_number);
}

TEST(ReadBackDecimals, EqualThoseOfAnOpenOfTheSameValues)
{
    for (const char* separator : {".", ","}) {
        AssemblyInstallation inst {QString::fromLatin1(separator)};
        for (const Case& c : cases) {
            for (const char* listValue : listValues) {
                SCOPED_TRACE(std::string(c.module) + " record " + std::to_string(c.listRecord) + " = " + listValue
                             + " with \"" + separator + "\"");
                const QString id = QString::fromLatin1(c.module);
                const qint16 slot = 2;
                State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
                Slots().SlotFirstDescriptor[slot] = Slots().SlotLastDescriptor[slot] = 0;
                Slots().SlotModuleType[slot] = id;
                ASSERT_TRUE(LoadDriverValues(id, slot));
                // The value an open stores, as the device holds it after a send.
                const DescriptorPtr list = Record(slot, c.listRecord);
                list->default_value = QString::fromLatin1(listValue);
                list->raw_Value = ValueListIndex::open(id)->codeOf(QString::number(c.listRecord), list->default_value);
                ASSERT_FALSE(list->raw_Value.isEmpty());
                ASSERT_TRUE(ReloadDriverLimits(id, slot));
                const qint16 opened = Record(slot, c.valueRecord)->decimal_points;

                const auto driver = DriverDocument::open(id);
                const pugi::xml_node record = driver->recordsNumbered(QString::number(c.valueRecord)).first();
                const EvaluationOutcome back = EvaluateDriverFieldOutcome(
                    DriverField::Decimal_Points, record, id, slot, *driver, ReadBackRules(DriverField::Decimal_Points));
                EXPECT_EQ(DecimalPointsOf(back, 0), opened);
                EXPECT_EQ(opened, 1) << "the places the sample's values are sent with";
            }
        }
    }
}

} // namespace
