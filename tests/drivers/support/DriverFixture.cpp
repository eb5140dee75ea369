/*
 * Prepares the driver tests' starting state: the chosen decimal separator, an empty live set and
 * nine slots without a module. Module and record texts go straight on to MadeUpModule, and a
 * slot's descriptors are found by record number.
 */
#include "DriverFixture.h"

#include "model/Descriptor.h"
#include "support/MadeUpModule.h"

DriverInstallation::DriverInstallation(const QString& separator)
{
    SetDecimalSeparator(separator);
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    // Slots count from 1 to 9; index 0 is not touched.
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
}

void DriverInstallation::writeModule(const QString& moduleId, const QString& records, const QString& valueLists) const
{
    MadeUpModule::write(install, moduleId, records, valueLists);
}

QString DriverInstallation::record(const QString& moduleId, int number, const QString& decimalPoints,
                                   const QString& defaultValue, const QString& maximum, const QString& minimum,
                                   const QString& controlType, const QString& extra)
{
    return MadeUpModule::record(moduleId, number, decimalPoints, defaultValue, maximum, minimum, controlType,
                                QStringLiteral("0"), extra);
}

QString DriverInstallation::valueList(const QString& moduleId, int number, const QString& descriptions,
                                      const QString& codes)
{
    return MadeUpModule::valueList(moduleId, number, descriptions, codes);
}

DescriptorPtr SlotView::record(int r) const
{
    // The record number is turned into a position by its distance from the slot's first record.
    // With the first descriptor at position 11 holding record 1, record 3 is at 11 + 3 - 1 = 13.
    // This holds only while the slot's record numbers run without gaps, and r is not checked
    // against last().
    return LiveDescriptors().Item(static_cast<qint32>(first() + r - LiveDescriptors().Item(first())->Record_number));
}
