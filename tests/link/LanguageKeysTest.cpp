// The language keys the link and its dialog look up are in both language files.
#include "support/TempInstallation.h"

#include <QSet>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Collects the text of every LangItemID element of each language file and looks for the fixed list
// of keys in it. A key the link newly looks up has to be added to the list by hand.
TEST(LinkLanguageKeys, PresentInBothLanguageFiles)
{
    const char* keys[] = {"PRO1",  "PRO2",  "PRO3",   "PRO4",   "PRO5", "PRO6", "PRO7",   "COMM1",
                          "COMM2", "DIAG4", "DIAG13", "DIAG28", "SND3", "SND4", "START19"};
    for (const char* folder : {"En", "Eu"}) {
        SCOPED_TRACE(folder);
        const QString path = TempInstallation::sourceData() + "/core/" + folder + "/config_language.xml";
        pugi::xml_document doc;
        // An unreadable file ends the test here, instead of reporting every key as absent.
        ASSERT_TRUE(doc.load_file(path.toLocal8Bit().constData()));
        QSet<QString> present;
        for (const auto& node : doc.select_nodes("//config_language/LangItemID"))
            present.insert(QString::fromUtf8(node.node().text().get()));
        // An expectation, not an assertion, so one run names all absent keys.
        for (const char* key : keys)
            EXPECT_TRUE(present.contains(key)) << key;
    }
}

} // namespace
