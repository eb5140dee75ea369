// Opening a configuration gives every descriptor (value, raw value, list
// code, limits, decimal places and every other property) and the saved file
// exactly as a plain reference does: the reference below reads every file
// afresh at each use, finds every stored parameter and list code by a walk
// over the records and a record query, and works out the limits of every
// record again after the stored values. It shares only the expression engine
// and the configuration file's opener with the program.
//
// On the sample configurations (both variants, one with every slot filled)
// and on the largest made-up installation written into the build folder.
// Also: a driver file changed on disk between two opens is read afresh.
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "documents/RecipeWriter.h"
#include "documents/support/DocumentFixtures.h"
#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/NumberText.h"
#include "drivers/Resolvers.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"
#include "support/MadeUpModule.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "support/Descriptors.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace DocumentFixtures;

namespace {

// The date written into the saved file is fixed, so the bytes of two captures can be equal even
// when midnight falls between the program's open and the reference's.
const QDate SavedOn(2030, 1, 2);

// ---- what is compared

struct Opened {
    // One line of text per live descriptor, in collection order, as describe() writes it. Keeping
    // text rather than descriptor pointers lets the first capture outlive the program reset that
    // openedBy() makes before the second open.
    QStringList descriptors;
    // One entry per slot, from FirstSlot up to and including BusSlot, holding type, name, first
    // and last descriptor. Entry 0 is therefore FirstSlot's.
    QStringList slotTables;
    QByteArray saved; // the saved file up to the data assemblies
};

// Flattens a descriptor into one string so that a single comparison covers all the listed
// properties and a failure prints both sides whole. A property left out here would go uncompared.
// The labels such as "value=" tell neighbouring numbers apart in a failure message, and one test
// searches for them.
QString describe(const clsDescriptor& d)
{
    return QStringList {d.Key,
                        QString::number(d.Module),
                        QString::number(d.Record_number),
                        QString::number(d.Class),
                        QString::number(d.Instance),
                        QString::number(d.parameter_address),
                        d.module_name,
                        QString::number(d.version_major),
                        QString::number(d.version_minor),
                        d.module_type,
                        d.data_type,
                        QString::number(d.bit_offset),
                        QString::number(d.number_of_bits),
                        d.attrib,
                        d.storage_location,
                        d.expert_view_access,
                        d.configuration_wizard_access,
                        d.data_assembly_access,
                        "max=" + d.maximum_value,
                        "min=" + d.minimum_value,
                        "value=" + d.default_value,
                        "dp=" + QString::number(d.decimal_points),
                        d.control_type,
                        d.balloon_text,
                        d.help_index,
                        "raw=" + d.raw_Value}
        .join('|');
}

// Reads the live program state, so it must run after an open and before the next reset. openedBy()
// calls it as its last step for that reason.
Opened capture()
{
    Opened o;
    for (const auto& d : LiveDescriptors())
        o.descriptors << describe(*d);
    for (int s = FirstSlot; s <= BusSlot; ++s)
        o.slotTables << QString("%1|%2|%3|%4")
                            .arg(Slots().SlotModuleType[s], Slots().SlotModuleName[s])
                            .arg(Slots().SlotFirstDescriptor[s])
                            .arg(Slots().SlotLastDescriptor[s]);
    const QByteArray file = BuildRecipeDocument(SavedOn);
    // The comparison stops ahead of the data assemblies because the reference fills only
    // descriptors and slot tables; it never applies the lists that follow the slots, so those
    // parts would differ by design.
    o.saved = file.left(file.indexOf("<DataAssemblies"));
    return o;
}

// ---- the reference

// The code of `shown` by a record query over the whole value-list file.
QString referenceListCode(const pugi::xml_document& lists, const QString& id, const QString& recordNumber,
                          const QString& shown)
{
    // The record number is pasted into the query text as it stands, so it is checked as an operand
    // before the query is built.
    CheckQueryOperand("CM_Record_Number", recordNumber);
    const std::string query =
        ("descendant::" + ValueListRecordName(id) + "[CM_Record_Number=" + recordNumber + "]").toStdString();
    pugi::xpath_node_set found = lists.document_element().select_nodes(query.c_str());
    // A query's node set is not promised to be in document order. Sorting puts it in file order,
    // so that the first record holding the text wins.
    found.sort();
    for (const pugi::xpath_node& m : found) {
        // A record whose list lacks the shown text is passed over and the next record of the same
        // number is tried. referenceStoredCode() differs here: it decides on the first record of
        // the number.
        QString code;
        if (WalkValueList(RequiredChild(m.node(), "Value_Description"), RequiredChild(m.node(), "Value_List"), shown,
                          code))
            return code;
    }
    return QString();
}

// The device code of a stored list text: the first value-list record of that
// number (exact text), walked.
QString referenceStoredCode(const QVector<pugi::xml_node>& lists, const QString& recordNumber, const QString& text)
{
    for (const pugi::xml_node& r : lists) {
        // The numbers are compared as text, so a record written "04" is not the record "4". The
        // caller passes a number it has already read and written again, without blanks or leading
        // zeros.
        if (RequiredChild(r, "CM_Record_Number") != recordNumber)
            continue;
        QString code;
        // Returns at the first record of the number whether or not its list holds the text. A miss
        // gives an empty code, even if a later record of the same number has the text.
        return WalkValueList(RequiredChild(r, "Value_Description"), RequiredChild(r, "Value_List"), text, code)
                   ? code
                   : QString();
    }
    return QString();
}

// Parses the driver file anew on each call, so the load and the limits of one slot work on
// separate copies. The check is an EXPECT because gtest's ASSERT macros return without a value and
// cannot stand in a function that returns one.
std::shared_ptr<pugi::xml_document> freshDriverXml(const QString& id)
{
    auto xml = std::make_shared<pugi::xml_document>();
    EXPECT_TRUE(Xml::load(*xml, DriverFile(id))) << id.toStdString();
    return xml;
}

EvaluationContext referenceContext(const DriverDocument& driver, const QString& id, int slot)
{
    EvaluationContext c = EvaluationContext::live(driver, qint16(slot));
    // The resolver is stored in the context that is returned and so runs after this function has
    // ended. It therefore captures the id and slot by value; references to the parameters would
    // dangle.
    c.resolve = [id, slot](DriverField f, const QString& leftover) {
        switch (f) {
        case DriverField::Default_Value: return ResolveDefaultExpression(leftover, id, qint16(slot));
        case DriverField::Maximum_Value: return ResolveMaximumExpression(leftover, id, qint16(slot));
        case DriverField::Minimum_Value: return ResolveMinimumExpression(leftover, id, qint16(slot));
        // Decimal places have no resolver in this reference: the case leaves the switch and the
        // leftover text comes back unchanged.
        case DriverField::Decimal_Points: break;
        }
        return leftover;
    };
    return c;
}

// A number record's limits as far as its register reaches: a 16-bit word
// holds the number times ten to its decimal places, unsigned (0 to 65535)
// where both limits are numbers, neither is negative and one lies above
// 32767 once scaled, otherwise signed (-32768 to 32767).
std::pair<QString, QString> referenceRegisterLimits(const QString& maximum, const QString& minimum,
                                                    const pugi::xml_node& r, int decimals)
{
    // Only a TEXT record that is not a single bit is treated as a number in a register; the limits
    // of lists and bits pass through untouched.
    if (RequiredChild(r, "Control_Type") != "TEXT" || RequiredChild(r, "Data_Type") == "BIT")
        return {maximum, minimum};
    // A negative count of decimal places scales by 1, the same as none.
    const double scale = std::pow(10.0, std::max(decimals, 0));
    // Multiplying a decimal fraction can land just beside the whole number meant. Rounding makes
    // 3276.7 at one decimal place compare as exactly 32767.
    const auto scaled = [&](const QString& limit) { return std::nearbyint(ToDouble(limit) * scale); };
    const bool numbers = IsNumber(maximum) && IsNumber(minimum);
    // The signedness is decided from the two limits together, so both are needed before either is
    // cut. With one decimal place, 5000 and 0 scale to 50000 and 0: the word is unsigned and both
    // limits stay. With -1 as the minimum the word is signed, and the maximum is cut to 3276.7.
    const bool unsignedWord = numbers && ToDouble(maximum) >= 0 && ToDouble(minimum) >= 0
                              && std::max(scaled(maximum), scaled(minimum)) > 32767;
    const double lowest = unsignedWord ? 0 : -32768, highest = unsignedWord ? 65535 : 32767;
    const auto kept = [&](const QString& limit) {
        // A limit that is text is kept as it is, but it still makes the word signed for the other
        // one: beside a text minimum, a maximum of 40000 without decimal places becomes 32767.
        if (!IsNumber(limit))
            return limit;
        const double v = scaled(limit);
        if (v >= lowest && v <= highest)
            return limit;
        // The bound is scaled back to shown units before it is written. A maximum of 9999 with one
        // decimal place and a minimum of 0 scales to 99990, is cut to 65535 and comes back as
        // 6553.5.
        return WriteNumber((v < lowest ? lowest : highest) / scale);
    };
    return {kept(maximum), kept(minimum)};
}

// Appends one descriptor per driver record to the live collection and notes the range they fill in
// the slot tables. The stored values and the limits both rely on that range, so this runs first
// for a slot. A failed ASSERT in here leaves only this function, not referenceOpen().
void referenceLoad(const QString& id, int slot)
{
    DriverDocument driver;
    driver.adopt(freshDriverXml(id), id);
    pugi::xml_document lists;
    ASSERT_TRUE(Xml::load(lists, ValueListFile(id)));
    const EvaluationContext context = referenceContext(driver, id, slot);
    coll_Descriptor& live = LiveDescriptors();
    // Positions count from 1. With 6 descriptors already live, this slot starts at 7; a driver
    // without records then ends at 6, which the loops over the range take as empty.
    Slots().SlotFirstDescriptor[slot] = qint16(live.Count() + 1);
    const QString sep = LocaleSeparator();
    auto number = [](const pugi::xml_node& r, const char* name) { return ToInt16(RequiredChild(r, name)); };
    for (const pugi::xml_node& r :
         Xml::elementsNamed(driver.document().document_element(), Xml::utf8(DriverRecordName(id)).c_str(), false)) {
        auto evaluate = [&](DriverField f) {
            return EvaluateExpression(f, RequiredChild(r, FieldElementName(f)), LoaderRules(f), context);
        };
        // The whole outcome is kept, not just its text, because DecimalPointsOf() takes the
        // outcome together with the number to fall back on, here 0.
        const EvaluationOutcome dp = evaluate(DriverField::Decimal_Points);
        QString value = evaluate(DriverField::Default_Value).value;
        const QString maximum = evaluate(DriverField::Maximum_Value).value;
        const QString minimum = evaluate(DriverField::Minimum_Value).value;
        const QString control = RequiredChild(r, "Control_Type");
        const bool list = control == "COMBO";
        // The code of a list is looked up with the evaluated text, before the separator is added
        // below; the lengthened text would no longer match an entry of the list.
        QString raw = list ? referenceListCode(lists, id, RequiredChild(r, "Record_Number"), value) : value;
        const qint16 decimals = DecimalPointsOf(dp, 0);
        // A value without a fraction gets one zero, however many decimal places there are: "5"
        // becomes "5.0" at one place and also at two. The raw value follows for plain numbers,
        // while a list keeps its device code.
        if (decimals > 0 && !value.contains(sep)) {
            value += sep + "0";
            if (!list)
                raw = value;
        }
        AddDescriptor(live, {.Module = qint16(slot),
                             .Record_number = number(r, "Record_Number"),
                             .Class = number(r, "Class"),
                             .Instance = number(r, "Instance"),
                             .parameter_address = number(r, "Parameter_Address"),
                             .module_name = RequiredChild(r, "Module_Name"),
                             .version_major = number(r, "Version_Major"),
                             .version_minor = number(r, "Version_Minor"),
                             .module_type = RequiredChild(r, "Module_Type"),
                             .data_type = RequiredChild(r, "Data_Type"),
                             .bit_offset = number(r, "Bit_Offset"),
                             .number_of_bits = number(r, "Number_of_Bits"),
                             .attrib = RequiredChild(r, "Attribute"),
                             .storage_location = RequiredChild(r, "Storage_Location"),
                             .expert_view_access = RequiredChild(r, "Expert_View_Access"),
                             .configuration_wizard_access = RequiredChild(r, "Configuration_Wizard_Access"),
                             .data_assembly_access = RequiredChild(r, "Data_Assembly_Access"),
                             .maximum_value = referenceRegisterLimits(maximum, minimum, r, decimals).first,
                             .minimum_value = referenceRegisterLimits(maximum, minimum, r, decimals).second,
                             .default_value = value,
                             .decimal_points = decimals,
                             .control_type = control,
                             .help_index = RequiredChild(r, "Help_Index"),
                             .raw_Value = raw});
    }
    Slots().SlotLastDescriptor[slot] = qint16(live.Count());
}

// Puts the values stored in a slot's element over the driver defaults. It searches the descriptor
// range that referenceLoad() wrote for the slot, so it cannot run before it.
void referenceStoredValues(const pugi::xml_node& slotElement, const QString& id, int slot)
{
    pugi::xml_document listFile;
    ASSERT_TRUE(Xml::load(listFile, ValueListFile(id)));
    const auto lists = Xml::elementsNamed(listFile.document_element(), Xml::utf8(ValueListRecordName(id)).c_str());
    for (const pugi::xml_node& p : Xml::elementsNamed(slotElement, "Parameter")) {
        // A Parameter element without a Name attribute is no stored value and is passed over
        // before its record number is looked at.
        if (!p.attribute("Name"))
            continue;
        const pugi::xml_node number = Xml::child(p, "Record_Number");
        bool ok = false;
        const qint64 r = Xml::text(number).trimmed().toLongLong(&ok);
        ASSERT_TRUE(ok);
        DescriptorPtr target;
        // A plain walk that stops at the first descriptor of the number, so a later one of the
        // same number keeps its default. The counter is wider than the 16-bit positions, so it can
        // step past a last position of 32767 and end the loop.
        for (qint32 n = Slots().SlotFirstDescriptor[slot]; n <= Slots().SlotLastDescriptor[slot] && !target; ++n)
            if (LiveDescriptors().Item(n)->Record_number == r)
                target = LiveDescriptors().Item(n);
        // A stored value whose record the driver does not have is dropped without a failure.
        if (!target)
            continue;
        const QString text = Xml::text(Xml::child(p, "Text"));
        // The shown value is set before the test for an empty text. An empty text or a single
        // blank thus replaces what is shown but leaves the raw value that the load worked out.
        target->default_value = text;
        if (text.isEmpty() || text == " ")
            continue;
        target->raw_Value =
            target->control_type == "COMBO" ? referenceStoredCode(lists, QString::number(r), text) : text;
    }
}

// Works out decimal places and limits a second time, under ReloadRules instead of LoaderRules. It
// must follow referenceStoredValues(), since a limit's expression may depend on a value the file
// has just replaced.
void referenceLimits(const QString& id, int slot)
{
    DriverDocument driver;
    driver.adopt(freshDriverXml(id), id);
    const EvaluationContext context = referenceContext(driver, id, slot);
    const DescriptorView view = DescriptorView::live(qint16(slot));
    for (const pugi::xml_node& r :
         Xml::elementsNamed(driver.document().document_element(), Xml::utf8(DriverRecordName(id)).c_str(), false)) {
        auto evaluate = [&](DriverField f) {
            return EvaluateExpression(f, RequiredChild(r, FieldElementName(f)), ReloadRules(f), context);
        };
        const EvaluationOutcome dp = evaluate(DriverField::Decimal_Points);
        const QString maximum = evaluate(DriverField::Maximum_Value).value;
        const QString minimum = evaluate(DriverField::Minimum_Value).value;
        // The descriptor is asked for by the record's number, not by the loop's count. Two records
        // of one number therefore write to the same descriptor, and the later record's limits
        // stand.
        const DescriptorPtr d = view.at(ReadAsNumber(RequiredChild(r, "Record_Number")));
        // The decimal places are stored first because the next line scales the limits by them. The
        // fallback is the number the descriptor already has, where the load falls back on 0.
        d->decimal_points = DecimalPointsOf(dp, d->decimal_points);
        std::tie(d->maximum_value, d->minimum_value) = referenceRegisterLimits(maximum, minimum, r, d->decimal_points);
    }
}

// The open by the reference: the opener, then for every fitted slot the
// load, the stored values and the limits.
void referenceOpen(const QString& path)
{
    // Naming the file as the command-line file lets OpenRecipe() run without a dialog.
    State().file.CommandLineFile = path;
    OpenRecipe();
    ASSERT_TRUE(Documents().OpenSucceeded);
    const pugi::xml_node root = Documents().ConfigurationDocument->document_element();
    pugi::xml_node e = root.first_child();
    for (int s = FirstSlot; s <= BusSlot; ++s, e = e.next_sibling()) {
        // Steps over nodes that are not elements, so elements pair with slots by position alone.
        // The walk has no end test of its own: it relies on the opener having accepted the
        // document, which takes nine slot elements.
        while (e.type() != pugi::node_element)
            e = e.next_sibling();
        // The id is the first attribute whatever its name, as the opener takes it.
        const QString id = QString::fromUtf8(e.first_attribute().value());
        // Two kinds of slot hold nothing to load: one the file marks empty, and one whose module
        // the opener dropped and set to "NULL".
        if (id == "No Module" || Slots().SlotModuleType[s] == "NULL")
            continue;
        referenceLoad(id, s);
        referenceStoredValues(e, id, s);
        referenceLimits(id, s);
    }
}

void programOpen(const QString& path)
{
    const DocumentCommands::OpenResult open =
        DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
    ASSERT_TRUE(open.opened());
    EXPECT_TRUE(open.skipped.isEmpty()) << open.skipped.join(QLatin1Char('\n')).toStdString();
}

// A fresh program (the variant's separator), opened by one of the two.
Opened openedBy(void (*open)(const QString&), const QString& path, const QString& separator)
{
    // Both ways of opening start from the same reset state, so nothing of the first open can reach
    // the second. The order matters: reset, host, language, separator, new configuration, and only
    // then the open, which writes numbers with the separator in force.
    ResetProgramState();
    auto& host = Documents().host;
    host.setStatusText = [](const QString&) {};
    host.loadAllViewSimple = host.showSystemConfiguration = host.rebuildMonitorParameterTree = [] {};
    host.caption = [] { return QString(); };
    host.setCaption = [](const QString&) {};
    setLanguage();
    SetDecimalSeparator(separator);
    newConfiguration();
    open(path);
    return capture();
}

// The sizes are compared first so that the index is valid in both lists. The first differing
// descriptor ends the function, which keeps a fault at the start of a large installation from
// printing thousands of lines. Descriptors are numbered from 1 in the message, like the positions
// in the slot tables.
void expectSame(const Opened& program, const Opened& reference)
{
    ASSERT_EQ(program.descriptors.size(), reference.descriptors.size());
    for (int i = 0; i < program.descriptors.size(); ++i)
        ASSERT_EQ(program.descriptors[i], reference.descriptors[i]) << "descriptor " << i + 1;
    EXPECT_EQ(program.slotTables, reference.slotTables);
    EXPECT_EQ(program.saved, reference.saved);
}

class OpenReference : public ::testing::Test {
protected:
    // gtest builds the fixture anew for each test, so a test may rewrite the files of its
    // installation without another test seeing the change.
    TempInstallation install;
    ScriptedPrompter prompter;
};

// The sample configuration with every empty loop slot filled by a module at
// its driver defaults.
QString everySlotFilled(const TempInstallation& install, const QString& sample)
{
    QByteArray bytes = readFile(install.path("data/" + sample));
    const QStringList loops = {"TCMSGL100000", "TCMTRI300000", "TCMPRO100011"};
    int n = 0;
    while (bytes.contains("<Module Name=\"No Module\"/>")) {
        const QByteArray id = loops[n % loops.size()].toUtf8();
        // The tag replaced is 26 characters long, and the first one left is taken each time, so
        // slots fill in file order. The id is picked before n is raised: the first gets
        // TCMSGL100000 and "Zone 1", the fourth TCMSGL100000 again and "Zone 4". The new element
        // holds no parameters, which leaves the module at its defaults, and no longer contains the
        // tag, so the loop ends.
        bytes.replace(bytes.indexOf("<Module Name=\"No Module\"/>"), 26,
                      "<Module Name=\"" + id + "\" ModName=\"Zone " + QByteArray::number(++n) + "\"></Module>");
    }
    // Without an empty slot in the sample, the copy would equal it and the case would test nothing
    // new.
    EXPECT_GT(n, 0);
    return install.write("data/every-slot-" + sample, bytes);
}

} // namespace

TEST_F(OpenReference, SampleConfigurationsOpenAsTheReferenceOpensThem)
{
    ASSERT_TRUE(install.ok());
    struct Case {
        QString file;
        QString separator;
    };
    const Case cases[] = {
        {install.path("data/full-system.qrv"), "."},           {install.path("data/full-system-eu.qrv"), ","},
        {install.path("data/empty-system.qrv"), "."},          {everySlotFilled(install, "full-system.qrv"), "."},
        {everySlotFilled(install, "full-system-eu.qrv"), ","},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Opened program = openedBy(programOpen, c.file, c.separator);
        const Opened reference = openedBy(referenceOpen, c.file, c.separator);
        // Two empty captures would compare as equal. Only the empty system may have no
        // descriptors.
        ASSERT_FALSE(program.descriptors.isEmpty() && !c.file.endsWith("empty-system.qrv"));
        expectSame(program, reference);
    }
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join("\n").toStdString();
}

TEST_F(OpenReference, TheLargestMadeUpInstallationOpensAsTheReferenceOpensIt)
{
    const QString folder = TempInstallation::madeUp() + QStringLiteral("/p30000");
    if (!QFileInfo::exists(folder + "/data/system.qrv"))
        GTEST_SKIP() << "no made-up installation in " << folder.toStdString();
    Paths::setAppPathOverride(folder);
    const QString file = Paths::appFile("data/system.qrv");
    const Opened program = openedBy(programOpen, file, ".");
    const Opened reference = openedBy(referenceOpen, file, ".");
    // Both opens need the override; the checks below work on captured text alone, so it can be
    // taken back here.
    Paths::setAppPathOverride(QString());
    // Makes sure that the large case is a large one. Slot tables hold positions as 16-bit numbers,
    // which end at 32767, so this count comes near their range.
    EXPECT_GT(program.descriptors.size(), 29000);
    expectSame(program, reference);
    // Every file of every module loads and every made-up value lies within
    // its limits and register: the open names nothing.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join("\n").toStdString();
}

// A driver whose records are not numbered one after the other (a gap, a
// number twice, one out of order): stored values go to the first record of
// their number, and every limit is worked out again from the stored values.
TEST_F(OpenReference, RecordsNotNumberedOneAfterTheOtherOpenAsTheReferenceOpensThem)
{
    ASSERT_TRUE(install.ok());
    SetDecimalSeparator(".");
    const QString id = "TCMODD000001";
    auto record = [&](int n, const QString& dp, const QString& value, const QString& maximum, const QString& control) {
        return MadeUpModule::record(id, n, dp, value, maximum, "0", control);
    };
    // The limit is 10 while record 1 shows On and 20 while it shows Off. The driver's default is
    // Off and the file stores On, so a limit kept from the load would be 20 and is seen to be
    // stale.
    const QString chain = "#IF(1.Default_Value=On)10#IF(1.Default_Value=Off)20#";
    // The numbers run 1, 2, 4, 4, 3, 6. Record 6 takes its maximum from record 2, whose own
    // maximum depends on record 1. The two lists give On different codes, 1 and 6, so a code taken
    // from the wrong list shows up.
    MadeUpModule::write(install, id,
                        record(1, "0", "Off", "1", "COMBO") + record(2, "#IF(1.Default_Value=On)1#", "5", chain, "TEXT")
                            + record(4, "0", "7", chain, "TEXT") + record(4, "0", "8", "100", "TEXT")
                            + record(3, "0", "Off", "1", "COMBO") + record(6, "1", "2", "#2.Maximum_Value", "TEXT"),
                        MadeUpModule::valueList(id, 1, "Off;On;#", "0;1;#")
                            + MadeUpModule::valueList(id, 3, "Off;On;#", "5;6;#"));
    QByteArray empty;
    for (int s = 2; s <= 9; ++s)
        empty += "<Module Name=\"No Module\"/>";
    auto stored = [](int r, const char* text) {
        return "<Parameter Name=\"p\"><Record_Number>" + QByteArray::number(r) + "</Record_Number><Text>" + text
               + "</Text></Parameter>";
    };
    const QString file = install.write(
        "data/odd.qrv",
        "<!--5793 Kilnyard\nVer: 1.0.6\n-->\n<QRV6827><Module Name=\"" + id.toUtf8() + "\" ModName=\"Odd\">"
            + stored(1, "On") + stored(4, "40") + stored(3, "On") + stored(6, "3") + "</Module>" + empty
            + "<DataAssemblies Name=\"x\"><RDA Name=\"ReadDAssemblies\"/><WDA Name=\"WriteDAssemblies\"/>"
              "</DataAssemblies><MonitorParameters Name=\"x\"/></QRV6827>");
    const Opened program = openedBy(programOpen, file, ".");
    // Stops here on a wrong count, since the next lines index into the list. Entries 2 and 3 are
    // the two records numbered 4: the first takes the stored 40, the second keeps its default 8.
    ASSERT_EQ(program.descriptors.size(), 6);
    EXPECT_TRUE(program.descriptors[2].contains("value=40")) << program.descriptors[2].toStdString();
    EXPECT_TRUE(program.descriptors[3].contains("value=8")) << program.descriptors[3].toStdString();
    expectSame(program, openedBy(referenceOpen, file, "."));
}

// Each open reads the files as they are on disk then: a driver changed
// between two opens gives the second open its new texts.
TEST_F(OpenReference, ADriverFileChangedBetweenTwoOpensIsReadAfresh)
{
    ASSERT_TRUE(install.ok());
    const QString file = install.path("data/full-system.qrv");
    const QString driver = install.path("data/Drivers/GWENETIP/En/GWENETIP_drv_En.xml");
    // Looks in the live descriptors at the time of the call, so its answer changes with each open.
    // It gives a null pointer when the bus module has no such record.
    auto busRecord = [](int r) {
        for (qint32 n = Slots().SlotFirstDescriptor[BusSlot]; n <= Slots().SlotLastDescriptor[BusSlot]; ++n)
            if (LiveDescriptors().Item(n)->Record_number == r)
                return LiveDescriptors().Item(n);
        return DescriptorPtr();
    };
    const Opened first = openedBy(programOpen, file, ".");
    ASSERT_TRUE(busRecord(10));
    // The two texts are copied before the second open, which replaces the descriptors they come
    // from.
    const QString help = busRecord(10)->help_index;
    const QString maximum = busRecord(10)->maximum_value;

    QByteArray bytes = readFile(driver);
    const QByteArray from = "<Help_Index>" + help.toUtf8() + "</Help_Index>";
    // Without this check, a replace that finds nothing would leave the file as it was, and the
    // test would fail later for a reason hard to see. The same goes for the limit below, which is
    // found only if the file holds it as a plain number.
    ASSERT_TRUE(bytes.contains(from));
    bytes.replace(from, "<Help_Index>4711</Help_Index>");
    const QByteArray limit = "<Maximum_Value>" + maximum.toUtf8() + "</Maximum_Value>";
    ASSERT_TRUE(bytes.contains(limit));
    bytes.replace(limit, "<Maximum_Value>99</Maximum_Value>");
    ASSERT_TRUE(writeFile(driver, bytes));

    const Opened second = openedBy(programOpen, file, ".");
    EXPECT_EQ(busRecord(10)->help_index, "4711");
    EXPECT_EQ(busRecord(10)->maximum_value, "99");
    EXPECT_NE(first.descriptors, second.descriptors);
    // And the reference agrees with what the second open read.
    expectSame(second, openedBy(referenceOpen, file, "."));
}
