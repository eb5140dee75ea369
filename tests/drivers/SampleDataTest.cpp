// The sample installation's files agree with each other: module ids follow
// the id rules, classes are named in Class_Lookup.xml, every record has its
// parameter-list entry, relation lists and value lists name real records.
#include "support/DriverFixture.h"

#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace DriverSamples;

namespace {

QString file(const QString& id, const QString& infix)
{
    const QString v = State().locale.NumberFormatFolder;
    return Paths::appFile("\\data\\Drivers\\" + id + "\\" + v + "\\" + id + infix + v + ".xml");
}

QVector<pugi::xml_node> records(const pugi::xml_document& doc, const QString& name)
{
    QVector<pugi::xml_node> out;
    for (const auto& x : doc.select_nodes(("//" + name).toStdString().c_str()))
        out << x.node();
    return out;
}

QString child(const pugi::xml_node& n, const char* name) { return QString::fromUtf8(n.child(name).child_value()); }

class SampleData : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleData, FilesAgreeWithEachOther)
{
    DriverInstallation env(QString::fromLatin1(GetParam()));
    const QString v = State().locale.NumberFormatFolder.toLower();

    pugi::xml_document classes, lookup;
    ASSERT_TRUE(Xml::load(classes,
                          Paths::appFile("\\data\\core\\" + State().locale.NumberFormatFolder + "\\Class_Lookup.xml")));
    ASSERT_TRUE(Xml::load(
        lookup, Paths::appFile("\\data\\core\\" + State().locale.NumberFormatFolder + "\\driver_lookup.xml")));
    QSet<QString> lcm, bcm;
    for (const auto& c : records(classes, "class_lookup")) {
        EXPECT_FALSE(child(c, "Class_Name").contains('-') || child(c, "Class_Name").contains('#'));
        (child(c, "Module_Type") == "LCM" ? lcm : bcm).insert(child(c, "Class_Number"));
    }

    // The installed driver folders are exactly the modules of driver_lookup.xml.
    QStringList folders = QDir(Paths::appFile("\\data\\Drivers")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList listed;
    for (const auto& r : records(lookup, "driver_lookup"))
        listed << child(r, "Module_Name");
    folders.sort();
    listed.sort();
    EXPECT_EQ(folders, listed);

    for (const QString& id : loopModules() + busModules()) {
        SCOPED_TRACE(id.toStdString());
        const bool loop = loopModules().contains(id);
        // A loop-module id ends in two digits; its sixth character from the
        // right is the loop count, the second tells a third output, the
        // last heater-break alarms.
        bool twoDigits = false;
        id.right(2).toInt(&twoDigits);
        EXPECT_EQ(twoDigits, loop);
        int loops = 0, outputs = 0;
        bool heaterBreak = false;
        if (loop) {
            loops = id.at(id.size() - 6).digitValue();
            outputs = loops == 1 ? (id.at(id.size() - 2).digitValue() != 0 ? 3 : 2) : 6;
            heaterBreak = loops == 1 ? id.at(id.size() - 1).digitValue() > 0 : loops == 3;
        }

        pugi::xml_document drv, prmv, pl;
        ASSERT_TRUE(Xml::load(drv, file(id, "_drv_")));
        ASSERT_TRUE(Xml::load(prmv, file(id, "_prmv_")));
        ASSERT_TRUE(Xml::load(pl, file(id, "_pl_")));
        const auto recs = records(drv, id + "_drv_" + v);
        QSet<QString> numbers;
        QMap<QString, QSet<int>> instances;
        for (int i = 0; i < recs.size(); ++i) {
            const QString n = child(recs[i], "Record_Number");
            EXPECT_EQ(n, QString::number(i + 1)) << "records numbered consecutively";
            numbers.insert(n);
            const QString cls = child(recs[i], "Class");
            EXPECT_TRUE((loop ? lcm : bcm).contains(cls)) << "class " << cls.toStdString();
            instances[cls].insert(child(recs[i], "Instance").toInt());
        }
        for (const auto& r : recs) {
            const QString rel = child(r, "Relations");
            ASSERT_TRUE(rel.endsWith('#'));
            for (const QString& n : rel.chopped(1).split(';', Qt::SkipEmptyParts))
                EXPECT_TRUE(numbers.contains(n)) << "relation " << n.toStdString();
        }
        QSet<QString> texts;
        for (const auto& r : records(pl, id + "_pl_" + v)) {
            texts.insert(child(r, "CM_Record_Number"));
            EXPECT_FALSE(child(r, "Param_Screen_Text").contains('-') || child(r, "Param_Screen_Text").contains('#'));
        }
        EXPECT_EQ(texts, numbers) << "one parameter-list entry per record";
        for (const auto& r : records(prmv, id + "_prmv_" + v))
            EXPECT_TRUE(numbers.contains(child(r, "CM_Record_Number")));
        EXPECT_EQ(instances["15"], QSet<int> {0});
        if (loop) {
            EXPECT_EQ(instances["0"].size(), loops);
            EXPECT_EQ(instances["1"].size(), outputs);
            EXPECT_EQ(instances["4"].size(), 2 * loops);
            EXPECT_EQ(instances.contains("6"), heaterBreak);
        }
    }
}

// The first screen of a bus module's settings wizard tells the range of the
// address the module takes ("from 1 to 125"): the range of the address
// record of every bus driver that the wizard serves.
TEST_P(SampleData, WizardAddressTextsTellTheirDriversLimits)
{
    DriverInstallation env(QString::fromLatin1(GetParam()));
    const QString folder = State().locale.NumberFormatFolder;
    const QString v = folder.toLower();
    pugi::xml_document language, lookup, addresses;
    ASSERT_TRUE(Xml::load(language, Paths::appFile("\\data\\core\\" + folder + "\\config_language.xml")));
    ASSERT_TRUE(Xml::load(lookup, Paths::appFile("\\data\\core\\" + folder + "\\driver_lookup.xml")));
    ASSERT_TRUE(Xml::load(addresses, Paths::appFile("\\data\\core\\" + folder + "\\wizard_address_lookup.xml")));
    const struct {
        const char* wizard; // Wizard_FileName of the driver lookup
        const char* text;   // the language key of the address screen's text
        const char* item;   // the wizard item of the address
    } wizards[] = {
        {"wizModbus", "WZMB2", "WizMB1"},
        {"wizCanopen", "WZCO2", "WizCO1"},
        {"wizDevicenet", "WZDN2", "WizDN1"},
        {"wizProfibus", "WZPB2", "WizPB1"},
    };
    static const QRegularExpression range(QStringLiteral("from (-?\\d+) to (-?\\d+)"));
    for (const auto& w : wizards) {
        SCOPED_TRACE(w.wizard);
        QString text, address;
        for (pugi::xml_node n = language.document_element().child("LangItemID"); n; n = n.next_sibling("LangItemID"))
            if (QString::fromUtf8(n.child_value()) == QLatin1String(w.text))
                text = QString::fromUtf8(n.next_sibling("LangText").child_value());
        for (const auto& r : records(addresses, "wizard_address_lookup"))
            if (child(r, "WizItemID") == QLatin1String(w.item))
                address = child(r, "Address");
        const auto told = range.match(text);
        ASSERT_TRUE(told.hasMatch()) << text.toStdString();
        ASSERT_FALSE(address.isEmpty());
        int served = 0;
        for (const auto& m : records(lookup, "driver_lookup")) {
            if (child(m, "Wizard_FileName") != QLatin1String(w.wizard))
                continue;
            const QString id = child(m, "Module_Name");
            pugi::xml_document drv;
            ASSERT_TRUE(Xml::load(drv, file(id, "_drv_")));
            bool found = false;
            for (const auto& r : records(drv, id + "_drv_" + v)) {
                if (child(r, "Class") + '.' + child(r, "Instance") + '.' + child(r, "Parameter_Address") != address)
                    continue;
                found = true;
                EXPECT_EQ((child(r, "Minimum_Value") + " to " + child(r, "Maximum_Value")).toStdString(),
                          (told.captured(1) + " to " + told.captured(2)).toStdString())
                    << id.toStdString();
            }
            EXPECT_TRUE(found) << id.toStdString();
            ++served;
        }
        EXPECT_GT(served, 0);
    }
}

// The expert grid's unit rule and the loop wizard find a loop's range
// records next to its units record: for every loop of every loop module,
// input type (parameter 0), units (6), range high (2) and range low (3) of
// input class 0 stand at consecutive records, and whatever a record refers
// to in its decimal places stands before it (the load works them out in
// record order).
TEST_P(SampleData, EveryLoopsInputBlockStandsTogether)
{
    DriverInstallation env(QString::fromLatin1(GetParam()));
    const QString v = State().locale.NumberFormatFolder.toLower();
    static const QRegularExpression reference(QStringLiteral("(\\d+)[.,]Default_Value"));
    for (const QString& id : loopModules()) {
        SCOPED_TRACE(id.toStdString());
        pugi::xml_document drv;
        ASSERT_TRUE(Xml::load(drv, file(id, "_drv_")));
        QMap<QString, int> at; // "class.instance.parameter" -> record number
        for (const auto& r : records(drv, id + "_drv_" + v)) {
            const int n = child(r, "Record_Number").toInt();
            at.insert(child(r, "Class") + '.' + child(r, "Instance") + '.' + child(r, "Parameter_Address"), n);
            auto refs = reference.globalMatch(child(r, "Decimal_Points"));
            while (refs.hasNext())
                EXPECT_LT(refs.next().captured(1).toInt(), n) << "decimal places of record " << n;
        }
        const int loops = id.at(id.size() - 6).digitValue();
        for (int i = 0; i < loops; ++i) {
            SCOPED_TRACE(i);
            const QString in = QStringLiteral("0.%1.").arg(i);
            ASSERT_TRUE(at.contains(in + "6")) << "a units record";
            const int units = at[in + "6"];
            EXPECT_EQ(at.value(in + "0"), units - 1) << "input type";
            EXPECT_EQ(at.value(in + "2"), units + 1) << "range high";
            EXPECT_EQ(at.value(in + "3"), units + 2) << "range low";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SampleData, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

} // namespace
