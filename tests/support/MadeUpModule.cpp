/*
 * Builds the XML of invented driver modules as text and stores it in a temporary installation. The
 * record and value-list builders each return one element; a test joins as many as it needs and
 * hands both strings to the writer, which wraps them in a root element and saves them. The
 * builders and the writer read the current locale's folder name from the program state, so the
 * locale has to be set before the first call and stay the same until the files are written.
 */
#include "support/MadeUpModule.h"

#include "model/ProgramState.h"

namespace MadeUpModule {

void write(const TempInstallation& install, const QString& moduleId, const QString& records, const QString& valueLists)
{
    const QString v = State().locale.NumberFormatFolder;
    const QString folder = QStringLiteral("data/Drivers/%1/%2/").arg(moduleId, v);
    const auto document = [](const QString& body) {
        return (QStringLiteral("<?xml version=\"1.0\"?>\n<dataroot>\n") + body + QStringLiteral("</dataroot>\n"))
            .toUtf8();
    };
    // The file name repeats the locale folder as it is spelled, while the element names inside use
    // it in lower case: for module "X" and folder "En", X_drv_En.xml holds X_drv_en elements.
    install.write(folder + moduleId + QStringLiteral("_drv_") + v + QStringLiteral(".xml"), document(records));
    install.write(folder + moduleId + QStringLiteral("_prmv_") + v + QStringLiteral(".xml"), document(valueLists));
    // A parameter list without entries: every file a module reads loads, so
    // the open has nothing to name of it.
    install.write(folder + moduleId + QStringLiteral("_pl_") + v + QStringLiteral(".xml"), document(QString()));
}

QString record(const QString& moduleId, int number, const QString& decimalPoints, const QString& defaultValue,
               const QString& maximum, const QString& minimum, const QString& controlType, const QString& classText,
               const QString& extra)
{
    const QString name = moduleId + QStringLiteral("_drv_") + State().locale.NumberFormatFolder.toLower();
    // The ampersand has to be replaced first. Done last, it would turn the "&lt;" made from "<"
    // into "&amp;lt;", and the reader would get the text "&lt;" back.
    auto esc = [](QString s) { return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;"); };
    // %2 fills both the record number and the parameter address, so record 12 also sits at address
    // 12.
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
                          "<Control_Type>%7</Control_Type><Help_Index>1</Help_Index><Relations>#</Relations>%9</%1>\n")
        .arg(name, QString::number(number), esc(maximum), esc(minimum), esc(defaultValue), esc(decimalPoints),
             controlType, classText, extra);
}

QString valueList(const QString& moduleId, int number, const QString& descriptions, const QString& codes)
{
    const QString name = moduleId + QStringLiteral("_prmv_") + State().locale.NumberFormatFolder.toLower();
    // Descriptions and codes are inserted unescaped, so the caller passes text that is already
    // valid XML.
    return QStringLiteral("<%1><CM_Record_Number>%2</CM_Record_Number><Value_Description>%3</Value_Description>"
                          "<Value_List>%4</Value_List></%1>\n")
        .arg(name, QString::number(number), descriptions, codes);
}

} // namespace MadeUpModule
