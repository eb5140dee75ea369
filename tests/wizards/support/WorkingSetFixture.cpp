/*
 * Sets up one made-up module twice with different values: as driver files (writeFiles) and as live
 * descriptors in a slot (setLive). Record 103, for example, is 25.5 in the files and 30.5 live, so
 * the values in a working set tell which source it was built from. Texts are written with a
 * decimal point and pass through v(), which puts in the separator the constructor set, so nothing
 * here may run before that. ExpectRecords then compares a built set with rows written in the same
 * form.
 */
#include "WorkingSetFixture.h"

#include "model/ProgramState.h"
#include "support/MadeUpModule.h"
#include "wizards/WorkingSet.h"
#include "support/Descriptors.h"

#include <gtest/gtest.h>
#include <ostream>

const QString WorkingSetFixture::Module = QStringLiteral("WSFIX00");
const QString WorkingSetFixture::OtherModule = QStringLiteral("WSOTHER00");

// The separator comes first because v() and record() read the locale it sets. CurrentSlot is
// pointed at the slot that setLive fills with the fixture module.
WorkingSetFixture::WorkingSetFixture(const QString& separator)
{
    SetDecimalSeparator(separator);
    Flags().ShowErrorMessages = 1;
    State().CurrentSlot = Slot;
}

// Replaces each dot in the text, not only decimal points: with a "," separator "25.5" becomes
// "25,5", and "#103.Default_Value+5" becomes "#103,Default_Value+5". Applying it twice gives the
// same text as applying it once.
QString WorkingSetFixture::v(const QString& enForm)
{
    QString s = enForm;
    return s.replace(QLatin1Char('.'), State().locale.DecimalSeparator);
}

// Builds the XML element of one driver record. The four texts after the number are all strings in
// the order decimals, value, maximum, minimum, so the compiler does not notice two of them
// swapped. Instance and address are derived from the number: record 105 gets instance 105 % 4 = 1
// and address 105 - 100 = 5.
QString WorkingSetFixture::record(const QString& moduleId, int number, const QString& decimals, const QString& value,
                                  const QString& maximum, const QString& minimum, const QString& controlType,
                                  const QString& relations)
{
    // The element name carries the locale's folder in lower case: with the folder "En", module
    // WSFIX00 gives WSFIX00_drv_en.
    const QString name = moduleId + QStringLiteral("_drv_") + State().locale.NumberFormatFolder.toLower();
    // The ampersand has to be escaped first, or the "&" of a fresh "&lt;" would be escaped again.
    // An operator "<>" ends up as "&lt;&gt;".
    auto esc = [](QString s) { return v(s).replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;"); };
    // The nine-argument arg fills %1 to %9 in one pass and leaves %10 to the second call. Control
    // type and relations go in unescaped, so they must hold no markup characters.
    return QStringLiteral("<%1><Record_Number>%2</Record_Number><Class>3</Class><Instance>%3</Instance>"
                          "<Parameter_Address>%4</Parameter_Address><Module_Name>Fixture</Module_Name>"
                          "<Version_Major>2</Version_Major><Version_Minor>1</Version_Minor>"
                          "<Module_Type>LCM</Module_Type><Data_Type>WORD</Data_Type><Bit_Offset>0</Bit_Offset>"
                          "<Number_of_Bits>16</Number_of_Bits><Attribute>RW</Attribute>"
                          "<Storage_Location>EEPROM</Storage_Location><Expert_View_Access>RW</Expert_View_Access>"
                          "<Configuration_Wizard_Access>RW</Configuration_Wizard_Access>"
                          "<Data_Assembly_Access>RW</Data_Assembly_Access>"
                          "<Maximum_Value>%5</Maximum_Value><Minimum_Value>%6</Minimum_Value>"
                          "<Default_Value>%7</Default_Value><Decimal_Points>%8</Decimal_Points>"
                          "<Control_Type>%9</Control_Type><Help_Index>H%2</Help_Index>"
                          "<Relations>%10</Relations></%1>\n")
        .arg(name, QString::number(number), QString::number(number % 4), QString::number(number - 100), esc(maximum),
             esc(minimum), esc(value), esc(decimals), controlType)
        .arg(relations);
}

// Writes the fixture module's records and value lists into the temporary installation.
// extraRecords is appended as it stands, so it has to be finished elements such as record()
// returns. Record 105 names Type K twice in its decimal places, with 2 and then 3, so that the
// outcome shows which of two matching entries counts.
void WorkingSetFixture::writeFiles(const QString& extraRecords) const
{
    const QString& m = Module;
    // 101, 102: lists. 103: plain values with "=" and "<>" chains. 104:
    // references with each operand. 105: decimal places ending at "=", a
    // product operand, ">" and "<", a "<>" result reference. 106: result
    // references to values that still hold an expression (leftovers). 107:
    // a decimal-places chain that matches nothing.
    const QString records =
        record(m, 101, "0", "Type K", "2", "0", "COMBO", "103;104;105;106;#")
        + record(m, 102, "0", "Celsius", "1", "0", "COMBO", "105;#")
        + record(m, 103, "1", "25.5", "#IF(101.Default_Value=Type J)760#IF(101.Default_Value=Type K)1370#",
                 "#IF(101.Default_Value<>Pt100)-200#", "TEXT", "104;#")
        + record(m, 104, "#103.Decimal_Points+1", "#103.Default_Value+5", "#103.Maximum_Value-10",
                 "#103.Minimum_Value/2", "TEXT", "#")
        + record(m, 105, "#IF(101.Default_Value=Type K)2#IF(101.Default_Value=Type K)3#", "#103.Default_Value*2",
                 "#IF(102.Default_Value>Celsius)212#IF(102.Default_Value<Fahrenheit)100#",
                 "#IF(101.Default_Value<>Type K)103.Minimum_Value#IF(102.Default_Value<>Kelvin)103.Minimum_Value#",
                 "TEXT", "#")
        + record(m, 106, "0", "#IF(101.Default_Value=Type K)107.Default_Value#",
                 "#IF(101.Default_Value=Type K)107.Maximum_Value#IF(102.Default_Value=Fahrenheit)500#",
                 "#IF(101.Default_Value<>Pt100)107.Minimum_Value#", "TEXT", "#")
        + record(m, 107, "#IF(101.Default_Value=Nothing)4#", "0", "100", "0", "TEXT", "#") + extraRecords;
    // Texts and numbers pair up by position: Type K is the second entry and has 1, the raw value
    // liveStart gives record 101. The highest number of each list equals the record's maximum, 2
    // for record 101 and 1 for record 102.
    const QString lists = MadeUpModule::valueList(m, 101, "Type J;Type K;Pt100;#", "0;1;2;#")
                          + MadeUpModule::valueList(m, 102, "Celsius;Fahrenheit;#", "0;1;#");
    MadeUpModule::write(install, m, records, lists);
}

// The fixture module's live rows, in the order record, decimals, value, maximum, minimum, raw.
// Some agree with the expressions in the files: the value of 104 is 30.5 + 5 = 35.5 and its
// maximum 1000 - 10 = 990. Others differ on purpose of telling the sources apart, such as the
// maximum of 103, 1000 here where the file's Type K entry says 1370.
std::vector<RecordValues> WorkingSetFixture::liveStart()
{
    std::vector<RecordValues> rows = {
        {101, 0, "Type K", "2", "0", "1"},
        {102, 0, "Celsius", "1", "0", "0"},
        {103, 0, "30.5", "1000", "-100", "30.5"},
        {104, 1, "35.5", "990", "-100", "35.5"},
        {105, 2, "30.5", "100", "-100", "30.5"},
        {106, 0, "25.5", "991", "-5", "25.5"},
        // Values that still hold an expression.
        {107, 0, "#IF(101.Default_Value=Type K)103.Default_Value#", "#104.Maximum_Value+1", "#103.Minimum_Value-1",
         "0"},
    };
    // The rows leave here already in the current separator. ExpectRecords converts again, which
    // changes nothing, so they can be passed to it directly.
    for (RecordValues& r : rows) {
        r.value = v(r.value);
        r.maximum = v(r.maximum);
        r.minimum = v(r.minimum);
        r.raw = v(r.raw);
    }
    return rows;
}

void WorkingSetFixture::setLive() const
{
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    coll_Descriptor& live = LiveDescriptors();
    // First 1 and last 0 make an empty range: a loop from first to last does not run, and last -
    // first + 1 is 0.
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
        Slots().SlotFirstDescriptor[s] = 1;
        Slots().SlotLastDescriptor[s] = 0;
    }
    // Three records of another module come first, so the fixture module does not start at position
    // 1. Their numbers 1 to 3 and their values differ from the fixture's, which makes a lookup in
    // the wrong slot's range show up.
    for (int r = 1; r <= 3; ++r)
        AddDescriptor(live, {.Module = 1,
                             .Record_number = qint16(r),
                             .Class = 1,
                             .parameter_address = qint16(r),
                             .module_name = "Other",
                             .version_major = 1,
                             .module_type = "LCM",
                             .data_type = "WORD",
                             .number_of_bits = 16,
                             .attrib = "RW",
                             .storage_location = "EEPROM",
                             .expert_view_access = "RW",
                             .configuration_wizard_access = "RW",
                             .data_assembly_access = "RW",
                             .maximum_value = "9",
                             .minimum_value = "0",
                             .default_value = "1",
                             .control_type = "TEXT",
                             .raw_Value = "1"});
    Slots().SlotModuleType[1] = OtherModule;
    Slots().SlotFirstDescriptor[1] = 1;
    Slots().SlotLastDescriptor[1] = 3;
    // Class, version, instance, address and control type repeat what record() and writeFiles put
    // in the files, so the two sources differ in the values under test and not in these fields.
    for (const RecordValues& r : liveStart())
        AddDescriptor(live, {.Module = Slot,
                             .Record_number = qint16(r.record),
                             .Class = 3,
                             .Instance = qint16(r.record % 4),
                             .parameter_address = qint16(r.record - 100),
                             .module_name = "Fixture",
                             .version_major = 2,
                             .version_minor = 1,
                             .module_type = "LCM",
                             .data_type = "WORD",
                             .number_of_bits = 16,
                             .attrib = "RW",
                             .storage_location = "EEPROM",
                             .expert_view_access = "RW",
                             .configuration_wizard_access = "RW",
                             .data_assembly_access = "RW",
                             .maximum_value = r.maximum,
                             .minimum_value = r.minimum,
                             .default_value = r.value,
                             .decimal_points = r.decimals,
                             .control_type = r.record <= 102 ? "COMBO" : "TEXT",
                             .help_index = "H",
                             .raw_Value = r.raw});
    Slots().SlotModuleType[Slot] = Module;
    // The range follows the three records above: record 101 stands at position 4 and record 107 at
    // 10, giving 10 - 4 + 1 = 7 records. Slot must not be 1, or this would overwrite the other
    // module's entry.
    Slots().SlotFirstDescriptor[Slot] = 4;
    Slots().SlotLastDescriptor[Slot] = static_cast<qint16>(live.Count());
}

coll_Descriptor& WorkingSetFixture::loopSet() { return *WorkingSetOf(WizardSet::Loop); }

coll_Descriptor& WorkingSetFixture::outputSet() { return *WorkingSetOf(WizardSet::Output); }

// The location is the handler name within the message: "ErrMainLoadViewWizardsHandler" looks for
// "Error In ErrMainLoadViewWizardsHandler".
int WorkingSetFixture::errorReports(const QString& location) const
{
    return prompter.boxCount(QStringLiteral("Error In ") + location);
}

// Rests on the program's wording of this message; if that changes, the text here has to follow.
int WorkingSetFixture::loadFailures() const
{
    return prompter.boxCount(QStringLiteral("Failed to load xml data from file."));
}

RecordValues ValuesOf(const clsDescriptor& d)
{
    return {d.Record_number, d.decimal_points, d.default_value, d.maximum_value, d.minimum_value, d.raw_Value};
}

// Values and limits are compared as text, so "30.5" and "30.50" count as different.
bool operator==(const RecordValues& a, const RecordValues& b)
{
    return a.record == b.record && a.decimals == b.decimals && a.value == b.value && a.maximum == b.maximum
           && a.minimum == b.minimum && a.raw == b.raw;
}

std::ostream& operator<<(std::ostream& os, const RecordValues& r)
{
    return os << "{" << r.record << ", dp " << r.decimals << ", value \"" << r.value.toStdString() << "\", max \""
              << r.maximum.toStdString() << "\", min \"" << r.minimum.toStdString() << "\", raw \""
              << r.raw.toStdString() << "\"}";
}

// Checks only the records listed; others in the set go unnoticed. Each listed record has to be in
// the set, since its descriptor is dereferenced.
void ExpectRecords(const coll_Descriptor& set, const std::vector<RecordValues>& enForm)
{
    // Taken by copy, because the conversion below changes the row. A mismatch does not end the
    // loop, so one call reports each differing record.
    for (RecordValues want : enForm) {
        want.value = WorkingSetFixture::v(want.value);
        want.maximum = WorkingSetFixture::v(want.maximum);
        want.minimum = WorkingSetFixture::v(want.minimum);
        want.raw = WorkingSetFixture::v(want.raw);
        const DescriptorPtr d = WorkingSetItem(set, want.record);
        EXPECT_EQ(ValuesOf(*d), want) << "record " << want.record;
    }
}
