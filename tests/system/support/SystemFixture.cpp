/*
 * Puts the program's shared state back to an empty system for a test, then fits modules into it
 * and reads their descriptors back. The constructor must run first, since the other functions work
 * on the state it resets. Fitting goes through the program's own FitModule; the read-back helpers
 * find a slot's descriptors through its first and last positions in the live list.
 */
#include "SystemFixture.h"

#include "app/Settings.h"
#include "app/Startup.h"
#include "support/MadeUpModule.h"
#include "system/ModuleDrop.h"

SystemInstallation::SystemInstallation(const QString& separator)
{
    SetDecimalSeparator(separator);
    Flags().ShowErrorMessages = 1;
    State().LanguageTexts.clear();
    LoadInitialConfiguratorDriver();
    LoadSecondaryConfiguratorDriver();
    LoadDataFromAccess();
    ReDeclareVars();
    // Slots count from 1, with the bus module in 9. An empty slot holds the text "NULL", not an
    // empty string.
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
        Slots().SlotModuleName[s] = QStringLiteral("NULL");
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    // Cleared last, so a test starts with both false whatever the steps above set.
    Flags().ConfigurationModified = false;
    Flags().SystemChanged = false;
}

void SystemInstallation::writeModule(const QString& moduleId, const QString& records, const QString& valueLists) const
{
    MadeUpModule::write(install, moduleId, records, valueLists);
}

QString SystemInstallation::record(const QString& moduleId, int number, const QString& decimalPoints,
                                   const QString& defaultValue, const QString& maximum, const QString& minimum,
                                   const QString& controlType, const QString& classText)
{
    return MadeUpModule::record(moduleId, number, decimalPoints, defaultValue, maximum, minimum, controlType,
                                classText);
}

QString SystemInstallation::valueList(const QString& moduleId, int number, const QString& descriptions,
                                      const QString& codes)
{
    return MadeUpModule::valueList(moduleId, number, descriptions, codes);
}

QString DescriptorLine(const clsDescriptor& d)
{
    QStringList p;
    p << QString::number(d.Module) << QString::number(d.Record_number) << QString::number(d.Class)
      << QString::number(d.Instance) << QString::number(d.parameter_address) << d.module_name
      << QString::number(d.version_major) << QString::number(d.version_minor) << d.module_type << d.data_type
      << QString::number(d.bit_offset) << QString::number(d.number_of_bits) << d.attrib << d.storage_location
      << d.expert_view_access << d.configuration_wizard_access << d.data_assembly_access << d.maximum_value
      << d.minimum_value << d.default_value << QString::number(d.decimal_points) << d.control_type << d.balloon_text
      << d.help_index << d.raw_Value;
    return p.join(QLatin1Char('|'));
}

// Both ends of the range count: first 5 and last 7 give three lines. A last below the first gives
// an empty list.
QStringList SlotDescriptors(int slot)
{
    QStringList out;
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p)
        out << DescriptorLine(*LiveDescriptors().Item(p));
    return out;
}

// Counts from the first descriptor's own record number: if position 40 holds record 1, record 3 is
// at 42. This needs a fitted slot with consecutive record numbers; r is not checked against the
// slot's last position.
DescriptorPtr SlotRecord(int slot, int r)
{
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    return LiveDescriptors().Item(static_cast<qint32>(first + r - LiveDescriptors().Item(first)->Record_number));
}

// The slot alone picks the kind; moduleId is passed on unchecked.
bool Fit(const QString& moduleId, int slot)
{
    return FitModule(moduleId, slot, slot == BusSlot ? DriverBus : DriverLoop);
}
