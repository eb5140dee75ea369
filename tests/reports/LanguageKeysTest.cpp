// Every language key the reports look up is in both language files, once.
#include "reports/support/ReportFixtures.h"
#include "support/TempInstallation.h"

#include <QHash>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Tallies the text of each LangItemID element, one language file at a time, then requires a tally
// of exactly 1 for every key from ReportFixtures::usedKeys().
TEST(ReportLanguageKeys, PresentOnceInBothLanguageFiles)
{
    for (const char* folder : {"En", "Eu"}) {
        SCOPED_TRACE(folder);
        const QString path = TempInstallation::sourceData() + "/core/" + folder + "/config_language.xml";
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path.toLocal8Bit().constData()));
        QHash<QString, int> count;
        for (const auto& node : doc.select_nodes("//config_language/LangItemID"))
            ++count[QString::fromUtf8(node.node().text().get())];
        // value() gives 0 for a key the tally lacks, so a missing key and a doubled one both fail
        // this comparison.
        for (const QString& key : ReportFixtures::usedKeys())
            EXPECT_EQ(count.value(key), 1) << key.toStdString();
    }
}

} // namespace
