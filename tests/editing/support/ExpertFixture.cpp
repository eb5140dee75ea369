/*
 * Sets up modules for tests in one of two ways. writeModule produces a module's driver, value-list
 * and text files, which fit then has the driver loader read into a slot, while place skips the
 * files and appends records straight to the live descriptors. Both put the current decimal
 * separator into the number texts through one helper. The program's locale state also selects the
 * folder and file names, so the separator must be settled before anything is written, and still be
 * the same when it is loaded. SlotRecord afterwards finds a record by its number in either case.
 */
#include "ExpertFixture.h"

#include "drivers/DriverLoader.h"
#include "model/ProgramState.h"
#include "support/Descriptors.h"

#include <QFile>

namespace {

// "&" must be replaced first. If it came last, the "&lt;" made from "<" would turn into
// "&amp;lt;".
QString esc(QString s) { return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;"); }

QByteArray document(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\"?>\n<dataroot>\n") + body + QStringLiteral("</dataroot>\n")).toUtf8();
}

// Read afresh at each call, so after a change of separator the next write goes to the other
// locale's folder.
QString variant() { return State().locale.NumberFormatFolder; }

} // namespace

ExpertInstallation::ExpertInstallation(const QString& separator, bool copyData) : install(copyData)
{
    SetDecimalSeparator(separator);
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    // Slots 1 to 9 are marked unused with the text "NULL", which also wipes the modules an earlier
    // test in the same process had fitted.
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
        Slots().SlotModuleName[s] = QStringLiteral("NULL");
    }
}

// Both markers become the current separator, so "1{D}5" is "1.5" or "1,5" and one fixture table
// serves both locales.
QString ExpertInstallation::filled(QString text)
{
    const QString sep = State().locale.DecimalSeparator;
    return text.replace(QLatin1String("{S}"), sep).replace(QLatin1String("{D}"), sep);
}

void ExpertInstallation::writeModule(const QString& moduleId, const QVector<FixtureRecord>& records,
                                     const QVector<FixtureList>& lists) const
{
    const QString v = variant();
    // File and folder names carry the variant as it is, but the element names use it in lower
    // case: "M_drv_En.xml" holds elements named "M_drv_en".
    const QString low = v.toLower();
    QString drv, prmv, pl;
    for (const FixtureRecord& r : records) {
        const QString n = QString::number(r.number);
        // The record is built from two templates, each filled by a single call with nine texts.
        // One call replaces its markers in one pass, so a "%" within an inserted text isn't taken
        // for a marker. A negative address means that the record number is used as the address.
        drv += QStringLiteral("<%1_drv_%2><Record_Number>%3</Record_Number><Class>%4</Class><Instance>%5</Instance>"
                              "<Parameter_Address>%6</Parameter_Address><Module_Name>%7</Module_Name>"
                              "<Version_Major>1</Version_Major><Version_Minor>0</Version_Minor>"
                              "<Module_Type>LCM</Module_Type><Data_Type>%8</Data_Type><Bit_Offset>%9</Bit_Offset>")
                   .arg(moduleId, low, n, QString::number(r.cls), QString::number(r.instance),
                        QString::number(r.address < 0 ? r.number : r.address),
                        esc(r.moduleName.isEmpty() ? moduleId : r.moduleName), r.dataType, QString::number(r.bitOffset))
               + QStringLiteral("<Number_of_Bits>16</Number_of_Bits><Attribute>RW</Attribute>"
                                "<Storage_Location>EEPROM</Storage_Location><Expert_View_Access>%1</Expert_View_Access>"
                                "<Configuration_Wizard_Access>RW</Configuration_Wizard_Access>"
                                "<Data_Assembly_Access>RW</Data_Assembly_Access>"
                                "<Maximum_Value>%2</Maximum_Value><Minimum_Value>%3</Minimum_Value>"
                                "<Default_Value>%4</Default_Value><Decimal_Points>%5</Decimal_Points>"
                                "<Control_Type>%6</Control_Type><Help_Index>1</Help_Index>"
                                "<Relations>%7</Relations></%8_drv_%9>\n")
                     .arg(esc(r.access), esc(filled(r.max)), esc(filled(r.min)), esc(filled(r.def)), esc(filled(r.dp)),
                          r.control, r.relations, moduleId, low);
        // A record without a screen text gets a numbered one, "Parameter 7" for record 7, so that
        // rows can be told apart.
        pl +=
            QStringLiteral("<%1_pl_%2><CM_Record_Number>%3</CM_Record_Number><Param_Screen_Text>%4</Param_Screen_Text>"
                           "<Parameter_Units>%5</Parameter_Units></%1_pl_%2>\n")
                .arg(moduleId, low, n, esc(r.screenText.isEmpty() ? QStringLiteral("Parameter ") + n : r.screenText),
                     esc(r.units));
    }
    // Value lists are tied to records only by their number. The descriptions get the locale's
    // separator, but the codes are written as given.
    for (const FixtureList& l : lists)
        prmv += QStringLiteral(
                    "<%1_prmv_%2><CM_Record_Number>%3</CM_Record_Number><Value_Description>%4</Value_Description>"
                    "<Value_List>%5</Value_List></%1_prmv_%2>\n")
                    .arg(moduleId, low, QString::number(l.number), esc(filled(l.descriptions)), esc(l.codes));
    // All three files are written even when there are no lists, in which case the value-list file
    // holds an empty root element.
    const QString folder = QStringLiteral("data/Drivers/%1/%2/%1").arg(moduleId, v);
    install.write(folder + QStringLiteral("_drv_") + v + QStringLiteral(".xml"), document(drv));
    install.write(folder + QStringLiteral("_prmv_") + v + QStringLiteral(".xml"), document(prmv));
    install.write(folder + QStringLiteral("_pl_") + v + QStringLiteral(".xml"), document(pl));
}

// The infix includes its underscores: "_drv_" gives "M_drv_En.xml". The result of the removal is
// dropped, so a file that wasn't there goes unnoticed.
void ExpertInstallation::removeFile(const QString& moduleId, const QString& infix) const
{
    const QString v = variant();
    QFile::remove(install.path(QStringLiteral("data/Drivers/%1/%2/%1%3%2.xml").arg(moduleId, v, infix)));
}

bool ExpertInstallation::fit(qint16 slot, const QString& moduleId, const QString& name) const
{
    // The slot's type and name are entered before the loader runs, and they stay entered if it
    // returns false.
    Slots().SlotModuleType[slot] = moduleId;
    Slots().SlotModuleName[slot] = name.isEmpty() ? moduleId : name;
    return LoadDriverValues(moduleId, slot);
}

void ExpertInstallation::place(qint16 slot, const QString& moduleId, const QVector<FixtureRecord>& records)
{
    coll_Descriptor& live = LiveDescriptors();
    Slots().SlotModuleType[slot] = moduleId;
    Slots().SlotModuleName[slot] = moduleId;
    // Positions are 1-based, so the range starts one past the present count. With three records
    // present, two more occupy 4 to 5. An empty list leaves the first position one above the last.
    Slots().SlotFirstDescriptor[slot] = static_cast<qint16>(live.Count() + 1);
    // The same fallbacks as in writeModule apply to address and module name, which keeps placed
    // records comparable to loaded ones. The default value is also entered as the raw value.
    for (const FixtureRecord& r : records)
        AddDescriptor(live, {.Module = slot,
                             .Record_number = static_cast<qint16>(r.number),
                             .Class = static_cast<qint16>(r.cls),
                             .Instance = static_cast<qint16>(r.instance),
                             .parameter_address = static_cast<qint16>(r.address < 0 ? r.number : r.address),
                             .module_name = r.moduleName.isEmpty() ? moduleId : r.moduleName,
                             .version_major = 1,
                             .module_type = QStringLiteral("LCM"),
                             .data_type = r.dataType,
                             .bit_offset = static_cast<qint16>(r.bitOffset),
                             .number_of_bits = 16,
                             .attrib = QStringLiteral("RW"),
                             .storage_location = QStringLiteral("EEPROM"),
                             .expert_view_access = r.access,
                             .configuration_wizard_access = QStringLiteral("RW"),
                             .data_assembly_access = QStringLiteral("RW"),
                             .maximum_value = filled(r.max),
                             .minimum_value = filled(r.min),
                             .default_value = filled(r.def),
                             .decimal_points = static_cast<qint16>(r.dp.toInt()),
                             .control_type = r.control,
                             .help_index = QStringLiteral("1"),
                             .raw_Value = filled(r.def)});
    Slots().SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
}

void ExpertInstallation::writeClassLookup(const QVector<ClassRow>& rows) const
{
    QString body;
    for (const ClassRow& r : rows)
        body += QStringLiteral("<class_lookup><Module_Type>%1</Module_Type><Class_Number>%2</Class_Number>"
                               "<Class_Name>%3</Class_Name></class_lookup>\n")
                    .arg(QString::fromUtf8(r.type), QString::fromUtf8(r.number), QString::fromUtf8(r.name));
    install.write(QStringLiteral("data/core/%1/Class_Lookup.xml").arg(variant()), document(body));
}

// The file is replaced as a whole, so DBID is the only id a wizard lookup finds after this.
void ExpertInstallation::writeAddressLookup(const QString& dbidAddress) const
{
    const QString body = QStringLiteral("<wizard_address_lookup><WizItemID>DBID</WizItemID><Address>%1</Address>"
                                        "</wizard_address_lookup>\n")
                             .arg(dbidAddress);
    install.write(QStringLiteral("data/core/%1/wizard_address_lookup.xml").arg(variant()), document(body));
}

// The number r is a record number, not a position. The offset is taken from the slot's first
// record, so numbers must run without gaps: if position 4 holds record 10, record 12 is at 4 + 12
// - 10 = 6. The slot must hold at least one record, since the first is read.
DescriptorPtr SlotRecord(qint16 slot, int r)
{
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    return LiveDescriptors().Item(static_cast<qint32>(first + r - LiveDescriptors().Item(first)->Record_number));
}
