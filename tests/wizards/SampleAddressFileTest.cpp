// The sample installation's wizard_address_lookup.xml against its drivers:
// every item names a record of the module types whose wizard asks for it.
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"
#include "editing/WizardSupport.h"
#include "wizards/support/WizardFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The installed module types that hold a record at the item's address.
QStringList modulesWith(const QString& itemId)
{
    const WizardAddress a = WizardItemAddress(itemId);
    const QString v = State().locale.NumberFormatFolder;
    QStringList found;
    const QDir drivers(Paths::appFile("\\data\\Drivers"));
    for (const QString& id : drivers.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        pugi::xml_document doc;
        if (!Xml::load(doc, drivers.filePath(id + "/" + v + "/" + id + "_drv_" + v + ".xml")))
            continue;
        const std::string record = (id + "_drv_" + v.toLower()).toStdString();
        for (const pugi::xml_node& r : Xml::elementsNamed(doc.document_element(), record.c_str())) {
            if (Xml::childText(r, "Class").toInt() == a.Class && Xml::childText(r, "Instance").toInt() == a.Instance
                && Xml::childText(r, "Parameter_Address").toInt() == a.parameter_address
                && (!a.bitOffset || Xml::childText(r, "Bit_Offset").toInt() == *a.bitOffset)) {
                found << id;
                break;
            }
        }
    }
    return found;
}

class SampleAddressFile : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleAddressFile, ItemsNameTheRecordsTheirWizardsEdit)
{
    SampleConfiguration sample(GetParam());
    ASSERT_TRUE(LoadWizardAddressBuffer());
    EXPECT_TRUE(sample.prompter.shown.isEmpty());

    // the modules with a heater-current node, and all loop modules
    const QStringList heater = {"TCMPRO100011", "TCMTRI300000", "TCMUNT100001"};
    const QStringList loops = {"TCMPRO100011", "TCMSGL100000", "TCMTRI300000", "TCMUNT100001", "TCMWQD400000"};
    const QStringList interfaces = {"c5793-co", "c5793-dn", "c5793-ei", "c5793-mb", "c5793-mt", "c5793-pb"};
    EXPECT_EQ(modulesWith("DBID"), (QStringList {"GWENETIP", "GWPROFIB"} + loops + interfaces));
    EXPECT_EQ(modulesWith("WizLCB1"), loops);
    for (const char* id : {"WizHC1", "WizHC2", "WizHC3", "WizHC4", "WizHC5", "WizHC12"})
        EXPECT_EQ(modulesWith(id), heater) << id;
    // The second and third alarm sets: only the three-loop module has them.
    for (const char* id : {"WizHC6", "WizHC7", "WizHC8", "WizHC9", "WizHC10", "WizHC11"})
        EXPECT_EQ(modulesWith(id), QStringList {"TCMTRI300000"}) << id;

    // The loop configuration wizard: the four-loop module holds all 28
    // items; among the loop modules the units item is on those with
    // selectable units only.
    for (int n = 1; n <= 28; ++n) {
        const QString id = QStringLiteral("WizLC%1").arg(n);
        EXPECT_TRUE(modulesWith(id).contains("TCMWQD400000")) << id.toStdString();
    }
    QStringList withUnits;
    for (const QString& id : modulesWith("WizLC2"))
        if (loops.contains(id))
            withUnits << id;
    EXPECT_EQ(withUnits, (QStringList {"TCMUNT100001", "TCMWQD400000"}));

    // Whatever other wizards add: no item of the file names nothing.
    pugi::xml_document doc;
    ASSERT_TRUE(Xml::load(doc, WizardAddressLookupFile()));
    for (const pugi::xml_node& id : Xml::elementsNamed(doc.document_element(), "WizItemID"))
        EXPECT_FALSE(modulesWith(Xml::text(id)).isEmpty()) << Xml::text(id).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothVariants, SampleAddressFile, ::testing::Values(".", ","));

} // namespace
