// The sample installation's vendor file and texts for the device
// description files, in both locale variants.
#include "devicefiles/VendorDetails.h"

#include "platform/XmlFile.h"
#include "support/TempInstallation.h"

#include <QSet>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// A load that fails is recorded without stopping the test, because EXPECT cannot return from a
// function with a result. The caller then works on whatever was parsed, which for a missing file
// is an empty document.
pugi::xml_document load(const QString& path)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.toLocal8Bit().constData())) << path.toStdString();
    return doc;
}

} // namespace

TEST(DeviceFileSampleData, VendorFileInBothVariants)
{
    for (const char* folder : {"En", "Eu"}) {
        SCOPED_TRACE(folder);
        const pugi::xml_document doc = load(TempInstallation::sourceData() + "/core/" + folder + "/vender_details.xml");
        const QStringList products = VendorProductNames(doc.root());
        // With an empty document the test stops here, before loops that would pass by having
        // nothing to check.
        ASSERT_GE(products.size(), 3);
        // The product wizard lists products by name alone: every name stands
        // once, so each one chosen finds its own record.
        EXPECT_EQ(QSet<QString>(products.begin(), products.end()).size(), products.size())
            << products.join(", ").toStdString();
        const auto all = Xml::elementsNamed(doc.root(), "vender_details");
        // One name per record, so that the loop over the records covers the same products as the
        // loop over the names.
        ASSERT_EQ(qsizetype(all.size()), products.size());
        for (const pugi::xml_node& r : all) {
            const QString product = Xml::childText(r, "ProductName");
            for (const char* bus : {"c5793-dn", "c5793-ei", "c5793-pb", "c5793-co"}) {
                // The lookup by name and bus is compared with the elements read straight from the
                // same record. With a name used twice it could return the other record, and the
                // comparison would be wrong.
                const auto record = FindVendorRecord(doc.root(), product, bus);
                ASSERT_TRUE(record) << bus;
                EXPECT_EQ(record->VenderName, Xml::childText(r, "VenderName")) << product.toStdString();
                // The element that holds the code depends on the bus, so one record is checked for
                // four codes.
                EXPECT_EQ(record->VenderCode, Xml::childText(r, Xml::utf8(VendorCodeElement(bus)).c_str()))
                    << product.toStdString() << " " << bus;
            }
        }
        // Every record has every element.
        for (const QString& p : products)
            for (const char* bus : {"c5793-dn", "c5793-ei", "c5793-pb", "c5793-co"})
                EXPECT_NO_THROW(FindVendorRecord(doc.root(), p, bus)) << p.toStdString() << " " << bus;
    }
}

TEST(DeviceFileSampleData, LanguageKeysInBothFiles)
{
    const char* keys[] = {"GSD1", "GSD3", "GSD4", "GSD5", "WA3",  "SAVE1", "SAVE2", "SAVE3", "PLC2",   "PLC3",  "PLC4",
                          "PLC5", "PLC6", "PLC7", "PLC8", "PLC9", "COMM2", "COMM4", "COMM5", "COMM10", "COMM15"};
    for (const char* folder : {"En", "Eu"}) {
        SCOPED_TRACE(folder);
        const pugi::xml_document doc =
            load(TempInstallation::sourceData() + "/core/" + folder + "/config_language.xml");
        // A set, since neither the order of the keys nor a repeated one matters here.
        QSet<QString> present;
        for (const auto& node : doc.select_nodes("//config_language/LangItemID"))
            present.insert(QString::fromUtf8(node.node().text().get()));
        for (const char* key : keys)
            EXPECT_TRUE(present.contains(key)) << key;
    }
}
