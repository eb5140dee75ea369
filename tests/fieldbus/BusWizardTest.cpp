// The bus-module settings wizards without windows: which member a driver
// lookup names, the address-box and octet checks, the IP halves, the opening
// and Finish on the sample bus modules.
#include "support/BusWizardFixture.h"

#include "drivers/NumberText.h"
#include "fieldbus/BusWizardModel.h"
#include "model/ProgramState.h"
#include "editing/WizardSupport.h"
#include "platform/XmlFile.h"
#include "support/TempInstallation.h"
#include "transfer/ParameterValue.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

QString boxes(const ScriptedPrompter& p) { return p.boxTexts().join(" | "); }

} // namespace

TEST(BusWizards, ItemOrdersAndScreens)
{
    // The order of the opening and of Finish; the port before the watchdog
    // in Modbus TCP, the network node ID second in CANopen.
    struct Row {
        QString form;
        QStringList items;
        int screens;
    } rows[] = {
        {"WizModbus", {"WizMB1", "WizMB2", "WizMB3", "WizMB4"}, 4},
        {"wizCanopen", {"WizCO1", "WizCO4", "WizCO2", "WizCO3"}, 4},
        {"WizDeviceNet", {"WizDN1", "WizDN2", "WizDN3"}, 3},
        {"wizprofibus", {"WizPB1", "WizPB2", "WizPB3"}, 3},
        {"WizEthernetIP", {"WizEIP1", "WizEIP2", "WizEIP3"}, 2},
        {"WizModbusTCP", {"WizMBTCP1", "WizMBTCP2", "WizMBTCP4", "WizMBTCP3"}, 3},
    };
    for (const Row& r : rows) {
        const BusWizardDescription& d = Member(r.form);
        QStringList ids;
        for (const BusItem& i : d.items)
            ids << i.id;
        EXPECT_EQ(ids, r.items) << r.form.toStdString();
        EXPECT_EQ(d.screens.size(), r.screens) << r.form.toStdString();
        // Every screen shows the fields of its items, and the watchdog list
        // is on the last one.
        for (const BusItem& i : d.items) {
            EXPECT_TRUE(d.screens[i.screen - 1].shown.contains(i.control)) << i.id.toStdString();
            if (i.kind == BusItemKind::List && i.control.compare("Watchdog", Qt::CaseInsensitive) == 0)
                EXPECT_EQ(i.screen, d.screens.size()) << i.id.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// The address boxes: one table for the four members that have one.

TEST(BusWizards, AddressCheckTable)
{
    struct Row {
        const char* form;
        const char* sep;
        const char* typed;
        const char* min;
        const char* max;
        const char* shown; // after leaving; "=" the typed text stays, "*" the stored value
        const char* why;
    } rows[] = {
        {"WizModbus", ".", "5", "1", "247", "=", "within the limits"},
        {"WizModbus", ".", "1", "1", "247", "=", "the minimum is allowed"},
        {"WizModbus", ".", "247", "1", "247", "=", "the maximum is allowed"},
        {"WizModbus", ".", "0", "1", "247", "*", "below"},
        {"WizModbus", ".", "248", "1", "247", "*", "above"},
        {"WizModbus", ".", "", "1", "247", "*", "empty reads as 0"},
        {"WizModbus", ".", "", "0", "247", "*", "empty is put back even where 0 is allowed"},
        {"WizModbus", ".", "+5", "1", "247", "=", "a sign stays as typed"},
        {"WizModbus", ".", "005", "1", "247", "=", "leading zeros stay"},
        {"WizModbus", ".", "1.5", "1", "247", "=", "1.5 is compared as 1.5"},
        {"WizModbus", ".", "+", "0", "247", "*", "a sign alone is no number"},
        {"WizModbus", ".", "1-2", "0", "247", "*", "a sign between digits is no number"},
        {"wizCanopen", ".", "9", "1", "127", "=", "within"},
        {"wizCanopen", ".", "128", "1", "127", "*", "above"},
        {"wizCanopen", ".", "0", "1", "127", "*", "below"},
        {"wizCanopen", ".", "+5", "1", "127", "=", "sign"},
        {"wizCanopen", ".", "005", "1", "127", "=", "zeros"},
        {"wizCanopen", ",", "12,5", "1", "127", "=", "12,5 under \",\" is tested as 12"},
        {"wizCanopen", ",", "12,5", "1", "12", "=", "12,5 under \",\" within a maximum of 12"},
        {"wizCanopen", ",", "0", "0,5", "127", "*", "CANopen reads its limits in the locale: 0,5"},
        {"wizCanopen", ".", "5", "1", "many", "*", "a limit that is no number lets nothing pass"},
        {"WizDeviceNet", ".", "63", "0", "63", "=", "maximum"},
        {"WizDeviceNet", ".", "64", "0", "63", "*", "above"},
        {"WizDeviceNet", ".", "-1", "0", "63", "*", "below"},
        {"WizDeviceNet", ".", "1.5", "0", "63", "=", "1.5"},
        {"WizDeviceNet", ",", "12,5", "0", "63", "=", "12,5 under \",\""},
        {"WizDeviceNet", ",", "1.5", "0", "63", "*", "\".\" is no number under \",\""},
        {"wizprofibus", ".", "126", "1", "126", "=", "maximum"},
        {"wizprofibus", ".", "127", "1", "126", "*", "above"},
        {"wizprofibus", ",", "0", "0,5", "126", "=", "Profibus reads its limits' leading number: 0,5 is 0"},
        {"wizprofibus", ",", "126,9", "1", "126", "=", "126,9 is tested as 126"},
        // A blank limit bounds nothing on its side, in either reading.
        {"WizModbus", ".", "-5", "", "247", "=", "a blank minimum is no bound (not 0)"},
        {"WizModbus", ".", "248", "1", "", "=", "a blank maximum is no bound (not 0)"},
        {"WizModbus", ".", "0", "1", " ", "*", "a blank maximum leaves the minimum"},
        {"wizCanopen", ".", "200", "1", "", "=", "a blank maximum in the locale's reading"},
        {"wizCanopen", ",", "-3", " ", "127", "=", "a blank minimum in the locale's reading"},
        {"wizCanopen", ".", "200", "", "127", "*", "a blank minimum leaves the maximum"},
    };
    for (const Row& r : rows) {
        SetDecimalSeparator(QString::fromLatin1(r.sep));
        const BusWizardDescription& d = Member(r.form);
        const QString typed = QString::fromLatin1(r.typed);
        const QString expected = r.shown == QLatin1String("=")   ? typed
                                 : r.shown == QLatin1String("*") ? QStringLiteral("stored")
                                                                 : QString::fromLatin1(r.shown);
        EXPECT_EQ(CheckAddressText(typed, r.min, r.max, "stored", d.addressLimitsInLocale), expected)
            << r.form << " [" << r.typed << "] " << r.why;
    }
}

TEST(BusWizards, OctetTable)
{
    struct Row {
        const char* text;
        bool accepted;
    } rows[] = {
        {"0", true},    {"00", true},   {"000", true},  {"007", true},   {"254", true}, {"+12", true}, {"-0", true},
        {"255", false}, {"256", false}, {"999", false}, {"1000", false}, {"-1", false}, {"", false},   {"+", false},
        {"-", false},   {"1-2", false}, {"+-1", false}, {"1.5", false},  {" 12", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WizardOctetAccepted(r.text), r.accepted) << "[" << r.text << "]";
}

TEST(BusWizards, IpHalvesSplitAndJoin)
{
    struct Row {
        const char* sep;
        const char* stored;
        bool shown;
        const char* first;
        const char* second;
    } rows[] = {
        {".", "192.168", true, "192", "168"},
        {",", "192.168", true, "192", "168"}, // "." splits in every locale
        {".", "10", true, "10", ""},          // no separator: whole into the first box
        {".", "1.2.3", true, "1", "2.3"},     // everything after the first "."
        {",", "192,168", true, "192", "168"}, // the locale's separator when there is no "."
        {".", "192,168", false, "", ""},      // "," is no separator under "."
        {".", ".", true, "", ""},
        {".", "", false, "", ""},
        {".", "abc", false, "", ""},
        {".", "a.b", false, "", ""},
    };
    for (const Row& r : rows) {
        SetDecimalSeparator(QString::fromLatin1(r.sep));
        const std::optional<StoredIpHalf> half = ReadStoredIpHalf(QString::fromLatin1(r.stored));
        ASSERT_EQ(half.has_value(), r.shown) << r.sep << " [" << r.stored << "]";
        if (half) {
            EXPECT_EQ(half->first, r.first) << r.stored;
            EXPECT_EQ(half->second, r.second) << r.stored;
        }
    }
    for (const char* sep : {".", ","}) {
        SetDecimalSeparator(QString::fromLatin1(sep));
        EXPECT_EQ(JoinIpHalf("192", "168"), "192.168");
        EXPECT_EQ(JoinIpHalf("", ""), ".");
    }
}

// ---------------------------------------------------------------------------
// The sample bus interfaces

namespace {

// The installed bus modules whose driver lookup names the member's wizard.
QStringList modulesOpening(const BusWizardDescription& member)
{
    QStringList ids;
    pugi::xml_document doc;
    if (!Xml::load(doc, TempInstallation::sourceData() + "/core/En/driver_lookup.xml"))
        return ids;
    for (const pugi::xml_node& r : Xml::elementsNamed(doc.document_element(), "driver_lookup"))
        if (Xml::childText(r, "Wizard_FileName") == member.wizardFileName)
            ids << Xml::childText(r, "Module_Name");
    return ids;
}

} // namespace

class BusWizardSample : public ::testing::TestWithParam<const char*> {};

// Every bus module of the installation, the gateways included, fills every
// field of its wizard.
TEST_P(BusWizardSample, EveryMemberOpensOnEachOfItsModulesAndFinishesUnchanged)
{
    QStringList served;
    for (const BusWizardDescription& d : BusWizardDescriptions()) {
        const QStringList modules = modulesOpening(d);
        EXPECT_TRUE(modules.contains(SampleModuleOf(d))) << d.form.toStdString();
        served += modules;
        for (const QString& id : modules) {
            SCOPED_TRACE(d.form.toStdString() + " on " + id.toStdString());
            ResetProgramState();
            BusWizardInstallation bus(GetParam(), id);
            ASSERT_TRUE(bus.fitted);
            const QString before = BusWizardInstallation::slotText();
            BusWizardModel model(d);
            ASSERT_TRUE(model.open()) << boxes(bus.inst.prompter).toStdString();
            EXPECT_EQ(model.screen(), 1);
            for (const BusItem& i : d.items) {
                EXPECT_TRUE(model.hasDescriptor(i.id)) << i.id.toStdString();
                EXPECT_FALSE(model.text(i.control).isEmpty()) << i.id.toStdString();
                if (i.kind == BusItemKind::List)
                    EXPECT_TRUE(model.entries(i.control).contains(model.text(i.control)));
                // The sample's IP halves are written with "." in both variants.
                if (i.kind == BusItemKind::IpHalf)
                    EXPECT_TRUE(bus.item(i.id)->default_value.contains('.')
                                && !bus.item(i.id)->default_value.contains(','))
                        << bus.item(i.id)->default_value.toStdString();
            }
            while (model.nextEnabled())
                model.next();
            EXPECT_TRUE(model.finishEnabled());
            const BusFinishOutcome out = model.finish();
            EXPECT_TRUE(out.done) << out.message.toStdString() << boxes(bus.inst.prompter).toStdString();
            EXPECT_EQ(BusWizardInstallation::slotText(), before);
            EXPECT_FALSE(Flags().ConfigurationModified);
            EXPECT_TRUE(bus.inst.prompter.shown.isEmpty()) << boxes(bus.inst.prompter).toStdString();
        }
    }
    EXPECT_TRUE(served.contains("GWENETIP"));
    EXPECT_TRUE(served.contains("GWPROFIB"));
}

INSTANTIATE_TEST_SUITE_P(Variants, BusWizardSample, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

TEST(BusWizardOpening, FieldsFromTheDescriptors)
{
    BusWizardInstallation bus(".", "c5793-mb");
    ASSERT_TRUE(bus.fitted);
    bus.item("WizMB2")->default_value = "57600";
    BusWizardModel model(Member("WizModbus"));
    ASSERT_TRUE(model.open());
    EXPECT_EQ(model.text("modAddress"), "1");
    EXPECT_EQ(model.entries("DataRate"), QStringList({"9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(model.text("DataRate"), "57600");
    EXPECT_EQ(model.text("WatchDog"), "1");
    EXPECT_EQ(model.entries("WatchDog").size(), 6);
}

TEST(BusWizardOpening, FailuresAreReportedWithTheMembersLocationAndTheWizardIsNotShown)
{
    struct Row {
        const char* form;
        const char* itemId; // whose stored value no entry of its list shows
        const char* location;
    } rows[] = {
        // The Modbus RTU wizard has no trap of its own: the launcher's reports.
        {"WizModbus", "WizMB3", "ErrMaintrvWizardsdblClickHandler"},
        {"wizCanopen", "WizCO4", "ErrwizCANopenWizardFormLoad"},
        {"WizDeviceNet", "WizDN3", "ErrwizDeviceNetWizardFormLoad"},
        {"wizprofibus", "WizPB2", "ErrwizProfibusWizardFormLoad"},
        {"WizEthernetIP", "WizEIP3", "ErrwizEthernetIPWizardFormLoad"},
        {"WizModbusTCP", "WizMBTCP3", "ErrWizModbusTCPWizardFormLoad"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.form);
        ResetProgramState();
        const BusWizardDescription& d = Member(r.form);
        BusWizardInstallation bus(".", SampleModuleOf(d));
        bus.item(r.itemId)->default_value = "No such entry";
        BusWizardModel model(d);
        EXPECT_FALSE(model.open());
        EXPECT_EQ(bus.inst.prompter.boxTexts(), QStringList({QStringLiteral("Error In ") + r.location}));
    }
}

TEST(BusWizardOpening, MissingAddressFileAndMalformedList)
{
    {
        BusWizardInstallation bus(".", "c5793-dn");
        QFile::remove(bus.inst.install.path("data/core/En/wizard_address_lookup.xml"));
        BusWizardModel model(Member("WizDeviceNet"));
        EXPECT_FALSE(model.open());
        // The file named with its path, then the opening's own report.
        const QStringList boxes = bus.inst.prompter.boxTexts();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[0].contains(bus.inst.install.path("data/core/En/wizard_address_lookup.xml")))
            << boxes[0].toStdString();
        EXPECT_EQ(boxes[1], "Error In ErrwizDeviceNetWizardFormLoad");
    }
    ResetProgramState();
    {
        // A list that is not closed: its entries up to the fault stay, the
        // failure is reported with the list filler's location, and the opening
        // goes on while the stored value is among those entries.
        BusWizardInstallation bus(".", "c5793-pb");
        ASSERT_TRUE(replaceInFile(bus.inst.install.path("data/Drivers/c5793-pb/En/c5793-pb_prmv_En.xml"),
                                  "Off;0.5;1;2;5;10;#", "Off;0.5;1;2"));
        BusWizardModel model(Member("wizprofibus"));
        EXPECT_TRUE(model.open());
        EXPECT_EQ(model.entries("Watchdog"), QStringList({"Off", "0.5", "1"}));
        EXPECT_EQ(bus.inst.prompter.boxTexts(), QStringList({"Error In ErrProfiBusWizLoadComboHandler"}));
    }
}

TEST(BusWizardOpening, CanopenTrapsItsOwnAddressBufferFailure)
{
    BusWizardInstallation bus(".", "c5793-co");
    // A second pair for an id that is there already, after every pair the
    // wizard needs.
    ASSERT_TRUE(replaceInFile(bus.inst.install.path("data/core/En/wizard_address_lookup.xml"), "</dataroot>",
                              "<wizard_address_lookup><WizItemID>wizco1</WizItemID><Address>9.9.9</Address>"
                              "</wizard_address_lookup></dataroot>"));
    BusWizardModel canopen(Member("wizCanopen"));
    EXPECT_TRUE(canopen.open());
    EXPECT_EQ(canopen.text("NodeAddress"), "5");
    EXPECT_EQ(bus.inst.prompter.boxTexts(), QStringList({"Error In ErrWizCanOpenGet_Address_BufferHandler"}));
    bus.inst.prompter.clear();
    // The other members pass it to their opening.
    BusWizardModel devicenet(Member("WizDeviceNet"));
    EXPECT_FALSE(devicenet.open());
    EXPECT_EQ(bus.inst.prompter.boxTexts(), QStringList({"Error In ErrwizDeviceNetWizardFormLoad"}));
}

TEST(BusWizardOpening, AnItemWithoutDescriptorStaysEmptyAndFinishLeavesItAlone)
{
    // The byte order and the watchdog list moved to addresses the Profibus
    // gateway has no record at.
    BusWizardInstallation bus(".", "GWPROFIB");
    const QString lookup = bus.inst.install.path("data/core/En/wizard_address_lookup.xml");
    ASSERT_TRUE(replaceInFile(lookup, "<WizItemID>WizPB2</WizItemID>\n    <Address>0.0.3</Address>",
                              "<WizItemID>WizPB2</WizItemID>\n    <Address>0.0.30</Address>"));
    ASSERT_TRUE(replaceInFile(lookup, "<WizItemID>WizPB3</WizItemID>\n    <Address>0.0.4</Address>",
                              "<WizItemID>WizPB3</WizItemID>\n    <Address>0.0.40</Address>"));
    BusWizardModel model(Member("wizprofibus"));
    ASSERT_TRUE(model.open());
    EXPECT_EQ(model.text("PBAddress"), "3");
    EXPECT_FALSE(model.hasDescriptor("WizPB2"));
    EXPECT_TRUE(model.entries("ByteOrder").isEmpty());
    EXPECT_TRUE(model.text("Watchdog").isEmpty());
    model.setText("PBAddress", "9");
    model.next();
    model.next();
    EXPECT_TRUE(model.finish().done);
    EXPECT_EQ(bus.item("WizPB1")->default_value, "9");
}

// ---------------------------------------------------------------------------
// Finish

TEST(BusWizardFinish, StoresAsTypedWithListCodesAndMarksTheConfiguration)
{
    BusWizardInstallation bus(",", "c5793-mb");
    BusWizardModel model(Member("WizModbus"));
    ASSERT_TRUE(model.open());
    model.setText("modAddress", model.leaveAddress("modAddress", "005"));
    model.setText("DataRate", "115200");
    model.setText("WatchDog", "0,5");
    const BusFinishOutcome out = model.finish();
    ASSERT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(bus.item("WizMB1")->default_value, "005");
    EXPECT_EQ(bus.item("WizMB1")->raw_Value, "005");
    EXPECT_EQ(bus.item("WizMB2")->default_value, "115200");
    EXPECT_EQ(bus.item("WizMB2")->raw_Value, "4");
    EXPECT_EQ(bus.item("WizMB4")->raw_Value, "5");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

// An address box takes a number with decimals (its check reads the leading
// number), but the record holds none: Finish stores it rounded, halves to
// the even neighbour, as the device gets it. Kept as typed, "12.5" would go
// out as 125. A whole number keeps its form.
TEST(BusWizardFinish, AnAddressWithDecimalsIsStoredAsTheDeviceGetsIt)
{
    struct Case {
        const char* typed; // {D}: the locale's separator
        const char* stored;
        qint64 device;
    };
    const Case cases[] = {{"12{D}5", "12", 12}, {"13{D}5", "14", 14}, {"7{D}0", "7", 7}, {"005", "005", 5}};
    for (const QString sep : {".", ","}) {
        for (const Case& c : cases) {
            const QString typed = QString::fromLatin1(c.typed).replace("{D}", sep);
            SCOPED_TRACE((sep + " " + typed).toStdString());
            BusWizardInstallation bus(sep, "c5793-mb");
            BusWizardModel model(Member("WizModbus"));
            ASSERT_TRUE(model.open());
            ASSERT_EQ(bus.item("WizMB1")->decimal_points, 0);
            model.setText("modAddress", model.leaveAddress("modAddress", typed));
            ASSERT_EQ(model.text("modAddress"), typed) << "the box takes it";
            const BusFinishOutcome out = model.finish();
            ASSERT_TRUE(out.done) << out.message.toStdString();
            const clsDescriptor& d = *bus.item("WizMB1");
            EXPECT_EQ(d.default_value, c.stored);
            EXPECT_EQ(d.raw_Value, c.stored);
            const SendValue sent = WordValue(d, sep);
            EXPECT_TRUE(sent.ok) << sent.problem.toStdString();
            EXPECT_EQ(sent.value, c.device);
        }
    }
}

TEST(BusWizardFinish, TheAddressCheckRunsAgainAtFinish)
{
    // A text that got past no leave check (an empty stored address the user
    // never touched, a text set directly) is checked at Finish: out of range
    // or no number is refused with the field and its range, the stored value
    // back in the box and nothing stored; an empty stored value is refused
    // rather than stored.
    BusWizardInstallation bus(".", "c5793-dn");
    const QString before = BusWizardInstallation::slotText();
    BusWizardModel model(Member("WizDeviceNet"));
    ASSERT_TRUE(model.open());
    model.setText("Macid", "64");
    model.setText("DataRate", model.entries("DataRate").value(1));
    model.next();
    model.next();
    const BusFinishOutcome refused = model.finish();
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.control, "Macid");
    EXPECT_EQ(refused.message, "The MAC ID must be a number from 0 to 63.");
    EXPECT_EQ(model.screen(), 1);
    EXPECT_EQ(model.text("Macid"), "63");
    EXPECT_EQ(BusWizardInstallation::slotText(), before);
    EXPECT_TRUE(model.finish().done) << "the value put back is taken";
    EXPECT_EQ(bus.item("WizDN1")->default_value, "63");

    bus.item("WizDN1")->default_value = "";
    BusWizardModel empty(Member("WizDeviceNet"));
    ASSERT_TRUE(empty.open());
    empty.next();
    empty.next();
    const BusFinishOutcome out = empty.finish();
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.control, "Macid");
    EXPECT_EQ(empty.screen(), 1);
    EXPECT_FALSE(out.message.isEmpty());
    EXPECT_EQ(bus.item("WizDN1")->default_value, "");
}

TEST(BusWizardFinish, OctetsAndPortAreRefusedAndNothingIsStored)
{
    BusWizardInstallation bus(".", "c5793-mt");
    const QString before = BusWizardInstallation::slotText();
    struct Row {
        const char* control;
        const char* text;
        const char* refused; // the field Finish shows
        const char* after;   // the field's text after the refusal
    } rows[] = {
        {"IP2", "", "IP2", ""},
        {"IP4", "255", "IP4", "255"},
        {"IP1", "1-2", "IP1", "1-2"},
        // The port: empty or no whole number gets the opening value back.
        {"PortAddress", "", "PortAddress", "502"},
        {"PortAddress", "50x", "PortAddress", "502"},
        {"PortAddress", "502.5", "PortAddress", "502"},
        // Out of its limits: refused before anything is stored.
        {"PortAddress", "70000", "PortAddress", "502"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.control) + " [" + r.text + "]");
        BusWizardModel model(Member("WizModbusTCP"));
        ASSERT_TRUE(model.open());
        model.setText("IP3", "7");
        model.setText(r.control, r.text);
        model.next();
        model.next();
        const BusFinishOutcome out = model.finish();
        EXPECT_FALSE(out.done);
        EXPECT_EQ(out.control, r.refused);
        EXPECT_FALSE(out.message.isEmpty());
        EXPECT_EQ(model.text(r.control), r.after);
        EXPECT_EQ(model.screen(), Member("WizModbusTCP").itemOfControl(r.refused)->screen);
        EXPECT_EQ(BusWizardInstallation::slotText(), before);
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

// The port's text is read as the grid and every number box read a number
// (blanks around dropped, the locale's separator, places that are all
// zeros), then it must be a whole number within the port record's limits
// (1 to 65535: an unsigned word); a refused port puts the stored one back
// and names them.
TEST(BusWizardFinish, ThePortIsReadAsEveryNumberBoxReadsIt)
{
    struct Row {
        const char* typed;  // {D}: the locale's separator
        const char* stored; // nullptr: refused
    };
    const Row rows[] = {
        {" 5 ", "5"},       {"\t5020", "5020"}, {"+80", "+80"},     {"5{D}0", "5"},         {"32767", "32767"},
        {"32768", "32768"}, {"50000", "50000"}, {"65535", "65535"}, {"50000{D}0", "50000"}, {"1", "1"},
        {"0", nullptr},     {"65536", nullptr}, {"-5", nullptr},    {"5{D}5", nullptr},     {"1e3", nullptr},
        {"5 0", nullptr},   {"0x50", nullptr},  {" ", nullptr},     {"{D}", nullptr},
    };
    for (const QString sep : {".", ","}) {
        for (const Row& r : rows) {
            const QString typed = QString::fromLatin1(r.typed).replace("{D}", sep);
            SCOPED_TRACE(("[" + sep + "] [" + typed + "]").toStdString());
            BusWizardInstallation bus(sep, "c5793-mt");
            BusWizardModel model(Member("WizModbusTCP"));
            ASSERT_TRUE(model.open());
            model.setText("PortAddress", typed);
            model.next();
            model.next();
            const BusFinishOutcome out = model.finish();
            EXPECT_EQ(out.done, r.stored != nullptr) << out.message.toStdString();
            if (r.stored) {
                EXPECT_EQ(bus.item("WizMBTCP4")->default_value, r.stored);
                EXPECT_EQ(bus.item("WizMBTCP4")->raw_Value, r.stored);
            } else {
                EXPECT_EQ(out.control, "PortAddress");
                EXPECT_EQ(out.message, "The TCP port must be a whole number from 1 to 65535.");
                EXPECT_EQ(model.text("PortAddress"), "502");
                EXPECT_EQ(bus.item("WizMBTCP4")->default_value, "502");
            }
        }
    }
}

TEST(BusWizardFinish, IpHalvesJoinWithAPointInEveryLocale)
{
    for (const char* sep : {".", ","}) {
        ResetProgramState();
        BusWizardInstallation bus(sep, "c5793-ei");
        bus.item("WizEIP2")->default_value = "1,20"; // an older file's comma
        BusWizardModel model(Member("WizEthernetIP"));
        ASSERT_TRUE(model.open());
        EXPECT_EQ(model.text("IP1"), "192");
        EXPECT_EQ(model.text("IP2"), "168");
        if (QString(sep) == ",") {
            EXPECT_EQ(model.text("IP3"), "1");
            EXPECT_EQ(model.text("IP4"), "20");
        } else {
            EXPECT_EQ(model.text("IP3"), "");
            model.setText("IP3", "1");
            model.setText("IP4", "20");
        }
        model.setText("IP2", "+12");
        model.next();
        ASSERT_TRUE(model.finish().done);
        EXPECT_EQ(bus.item("WizEIP1")->default_value, "192.+12");
        EXPECT_EQ(bus.item("WizEIP1")->raw_Value, "192.+12");
        EXPECT_EQ(bus.item("WizEIP2")->default_value, "1.20");
    }
}

TEST(BusWizardOctets, RestoreTable)
{
    struct Row {
        const char* form;
        const char* stored; // the first half's and the second half's stored value
        const char* box;
        const char* typed;
        const char* shown;
    } rows[] = {
        {"WizEthernetIP", "192.168", "IP1", "255", "192"}, {"WizEthernetIP", "192.168", "IP2", "999", "168"},
        {"WizEthernetIP", "192.168", "IP1", "254", "254"}, // accepted: stays
        {"WizEthernetIP", "192.168", "IP1", "007", "007"}, {"WizEthernetIP", "192.168", "IP1", "-1", "192"},
        {"WizEthernetIP", "192.168", "IP1", "+", "192"}, // no number: like a refused value
        {"WizEthernetIP", "7", "IP1", "300", "0"},       // no separator: "0" in IP1 of EtherNet/IP
        {"WizModbusTCP", "7", "IP1", "300", "7"},        // the whole value in IP1 of Modbus TCP
        {"WizEthernetIP", "7", "IP3", "300", "7"},         {"WizModbusTCP", "7", "IP3", "300", "7"},
        {"WizEthernetIP", "7", "IP2", "300", "0"},         {"WizModbusTCP", "7", "IP4", "300", "0"},
        {"WizModbusTCP", "", "IP1", "300", "300"},      // nothing stored: the text stays
        {"WizModbusTCP", "300.5", "IP1", "256", "300"}, // the restore is not checked again
        {"WizModbusTCP", "1.2.3", "IP2", "256", "2.3"},
    };
    for (const char* form : {"WizEthernetIP", "WizModbusTCP"}) {
        ResetProgramState();
        const BusWizardDescription& d = Member(form);
        BusWizardInstallation bus(".", SampleModuleOf(d));
        for (const Row& r : rows) {
            if (QLatin1String(r.form) != QLatin1String(form))
                continue;
            SCOPED_TRACE(std::string(r.form) + " " + r.stored + " " + r.box + " [" + r.typed + "]");
            for (const BusItem& i : d.items)
                if (i.kind == BusItemKind::IpHalf)
                    bus.item(i.id)->default_value = r.stored;
            BusWizardModel model(d);
            ASSERT_TRUE(model.open());
            EXPECT_EQ(model.leaveOctet(r.box, r.typed), r.shown);
        }
    }
}

// ---------------------------------------------------------------------------
// CANopen: the network node ID's dependents, recomputed at Finish only

TEST(BusWizardCanopen, FinishRecomputesOnceBetweenTheNetworkNodeIdAndTheDataRate)
{
    BusWizardInstallation bus(".", "c5793-co");
    const DescriptorPtr node = bus.item("WizCO1");
    const DescriptorPtr master = bus.item("WizCO4");
    const DescriptorPtr rate = bus.item("WizCO2");
    const DescriptorPtr beat = SlotRecord(9, master->Record_number + 1);
    ASSERT_EQ(beat->default_value, "1793");
    BusWizardModel model(Member("wizCanopen"));
    ASSERT_TRUE(model.open());
    const QString before = BusWizardInstallation::slotText();
    model.setText("networkNodeID", "3");
    // Choosing another network node ID changes nothing before Finish.
    EXPECT_EQ(BusWizardInstallation::slotText(), before);

    model.setText("NodeAddress", "9");
    model.setText("DataRate", "500 kbit/s");
    for (int k = 0; k < 3; ++k)
        model.next();
    struct Seen {
        qint32 record;
        QString node, master, rate;
    };
    QVector<Seen> walks;
    BusWizardSeams seams;
    seams.beforeRelationWalk = [&](qint32 record) {
        walks.push_back({record, node->default_value, master->default_value, rate->default_value});
    };
    ASSERT_TRUE(model.finish(seams).done);
    int ofMaster = 0;
    for (const Seen& s : walks) {
        if (s.record != master->Record_number)
            continue;
        ++ofMaster;
        // After the node address and the network node ID were stored, before
        // the data rate.
        EXPECT_EQ(s.node, "9");
        EXPECT_EQ(s.master, "3");
        EXPECT_EQ(s.rate, "125 kbit/s");
    }
    EXPECT_EQ(ofMaster, 1);
    EXPECT_EQ(beat->default_value, "1795");
    EXPECT_EQ(rate->raw_Value, "5");
    EXPECT_TRUE(Flags().ConfigurationModified);

    // Unchanged, the network node ID still recomputes once.
    walks.clear();
    beat->default_value = "0";
    BusWizardModel again(Member("wizCanopen"));
    ASSERT_TRUE(again.open());
    for (int k = 0; k < 3; ++k)
        again.next();
    ASSERT_TRUE(again.finish(seams).done);
    ASSERT_EQ(walks.size(), 1);
    EXPECT_EQ(walks[0].record, master->Record_number);
    EXPECT_EQ(beat->default_value, "1795");
}
