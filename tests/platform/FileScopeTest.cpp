// One parse per file per operation: within a scope every request for a file
// shares the first parse; outside one, and in the next operation, the file
// is read as it is on disk then.
#include "platform/FileScope.h"
#include "platform/XmlFile.h"
#include "support/TempInstallation.h"

#include <gtest/gtest.h>

namespace {

QString rootName(const XmlFileDocument& f) { return QString::fromUtf8(f.doc.document_element().name()); }

TEST(FileScope, AnOperationParsesEachFileOnceAndTheNextReadsItAfresh)
{
    TempInstallation install(false);
    const QString path = install.write("data/a.xml", "<first/>");

    // No operation: every request reads the file.
    EXPECT_NE(Xml::parsedFile(path), Xml::parsedFile(path));
    EXPECT_FALSE(FileScope::active());
    {
        const FileScope operation;
        const auto parsed = Xml::parsedFile(path);
        EXPECT_EQ(rootName(*parsed), "first");
        install.write("data/a.xml", "<second/>");
        {
            // A part of the operation that opens its own scope shares it.
            const FileScope part;
            EXPECT_EQ(Xml::parsedFile(path), parsed);
        }
        EXPECT_TRUE(FileScope::active());
        EXPECT_EQ(Xml::parsedFile(path), parsed);
        // Other files and other kinds of things made from files are kept apart.
        const QString other = install.write("data/b.xml", "<other/>");
        EXPECT_EQ(rootName(*Xml::parsedFile(other)), "other");
        const auto a = FileScope::shared<int>(path, [] { return std::make_shared<int>(1); });
        EXPECT_EQ(FileScope::shared<int>(path, [] { return std::make_shared<int>(2); }), a);
        EXPECT_EQ(*a, 1);
    }
    EXPECT_FALSE(FileScope::active());
    EXPECT_EQ(rootName(*Xml::parsedFile(path)), "second");
    const FileScope next;
    EXPECT_EQ(rootName(*Xml::parsedFile(path)), "second");
}

TEST(FileScope, AFileThatDoesNotLoadIsSharedAsNotLoaded)
{
    TempInstallation install(false);
    const QString broken = install.write("data/broken.xml", "<open>");
    const FileScope operation;
    const auto parsed = Xml::parsedFile(broken);
    EXPECT_FALSE(parsed->loaded());
    EXPECT_FALSE(Xml::parsedFile(install.path("data/missing.xml"))->loaded());
    EXPECT_EQ(Xml::parsedFile(broken), parsed);
}

} // namespace
