#include "SystemFixture.h"

#include "app/Settings.h"
#include "app/Startup.h"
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
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
        Slots().SlotModuleName[s] = QStringLiteral("NULL");
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    Flags().ConfigurationModified = false;
    Flags().SystemChanged = false;
}

void SystemInstallation::writeModule(const QString& moduleId, const QString& records, const QString& valueLists) const
{
    const QString v = State().locale.NumberFormatFolder;
    const QString folder = QStringLiteral("data/Drivers/%1/%2/").arg(moduleId, v);
    install.write(folder + moduleId + QStringLiteral("_drv_") + v + QStringLiteral(".xml"),
                  (QStringLiteral("<?xml version=\"1.0\"?>\n<dataroot>\n") + records + QStringLiteral("</dataroot>\n")).toUtf8());
    install.write(folder + moduleId + QStringLiteral("_prmv_") + v + QStringLiteral(".xml"),
                  (QStringLiteral("<?xml version=\"1.0\"?>\n<dataroot>\n") + valueLists + QStringLiteral("</dataroot>\n")).toUtf8());
}

QString SystemInstallation::record(const QString& moduleId, int number, const QString& decimalPoints,
                                   const QString& defaultValue, const QString& maximum, const QString& minimum,
                                   const QString& controlType, const QString& classText)
{
    const QString name = moduleId + QStringLiteral("_drv_") + State().locale.NumberFormatFolder.toLower();
    auto esc = [](QString s) { return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;"); };
    return QStringLiteral("<%1><Record_Number>%2</Record_Number><Class>%8</Class><Instance>0</Instance>"
                          "<Parameter_Address>%2</Parameter_Address><Module_Name>Test</Module_Name>"
                          "<Version_Major>1</Version_Major><Version_Minor>0</Version_Minor>"
                          "<Module_Type>LCM</Module_Type><Data_Type>WORD</Data_Type><Bit_Offset>0</Bit_Offset>"
                          "<Number_of_Bits>16</Number_of_Bits><Attribute>RW</Attribute>"
                          "<Storage_Location>EEPROM</Storage_Location><Expert_View_Access>RW</Expert_View_Access>"
                          "<Configuration_Wizard_Access>RW</Configuration_Wizard_Access>"
                          "<Data_Assembly_Access>RW</Data_Assembly_Access>"
                          "<Maximum_Value>%3</Maximum_Value><Minimum_Value>%4</Minimum_Value>"
                          "<Default_Value>%5</Default_Value><Decimal_Points>%6</Decimal_Points>"
                          "<Control_Type>%7</Control_Type><Help_Index>1</Help_Index><Relations>#</Relations></%1>\n")
        .arg(name, QString::number(number), esc(maximum), esc(minimum), esc(defaultValue), esc(decimalPoints),
             controlType, classText);
}

QString SystemInstallation::valueList(const QString& moduleId, int number, const QString& descriptions,
                                      const QString& codes)
{
    const QString name = moduleId + QStringLiteral("_prmv_") + State().locale.NumberFormatFolder.toLower();
    return QStringLiteral("<%1><CM_Record_Number>%2</CM_Record_Number><Value_Description>%3</Value_Description>"
                          "<Value_List>%4</Value_List></%1>\n")
        .arg(name, QString::number(number), descriptions, codes);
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

QStringList SlotDescriptors(int slot)
{
    QStringList out;
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p)
        out << DescriptorLine(*LiveDescriptors().Item(p));
    return out;
}

DescriptorPtr SlotRecord(int slot, int r)
{
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    return LiveDescriptors().Item(static_cast<qint32>(first + r - LiveDescriptors().Item(first)->Record_number));
}

bool Fit(const QString& moduleId, int slot)
{
    return FitModule(moduleId, slot, slot == BusSlot ? DriverBus : DriverLoop);
}
