// One parse per file per operation: within a scope every request for a file
// shares the first parse; outside one, and in the next operation, the file
// is read as it is on disk then.
#include "platform/FileScope.h"
#include "platform/WholeFile.h"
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

// A reader fed from memory: within an operation the given bytes are what
// every read of the file gets, a later gift wins, a parse made elsewhere is
// shared; the operation's end gives the file back.
TEST(FileScope, GivenBytesAndHeldParsesStandForTheFileWithinTheOperation)
{
    TempInstallation install(false);
    const QString path = install.write("data/a.xml", "<disk/>");
    const QString other = install.write("data/b.xml", "<other/>");
    auto elsewhere = std::make_shared<XmlFileDocument>();
    ASSERT_TRUE(elsewhere->load(other));

    FileScope::give(path, "<outside/>"); // no operation: nothing given
    QByteArray bytes;
    {
        const FileScope operation;
        FileScope::give(QHash<QString, QByteArray> {{path, "<given/>"}, {other, "<given/>"}});
        FileScope::give(path, "<later/>");
        FileScope::holdAll<XmlFileDocument>({{other, elsewhere}});
        ASSERT_TRUE(WholeFile::read(path, bytes));
        EXPECT_EQ(bytes, "<later/>");
        pugi::xml_document doc;
        ASSERT_TRUE(Xml::load(doc, path));
        EXPECT_STREQ(doc.document_element().name(), "later");
        EXPECT_EQ(rootName(*Xml::parsedFile(path)), "later");
        EXPECT_EQ(Xml::parsedFile(other), elsewhere);
        // Given bytes that are no XML load as a file that is no XML.
        FileScope::give(path, "<unclosed>");
        pugi::xml_document bad;
        EXPECT_FALSE(Xml::load(bad, path));
    }
    ASSERT_TRUE(WholeFile::read(path, bytes));
    EXPECT_EQ(bytes, "<disk/>");
    EXPECT_NE(Xml::parsedFile(other), elsewhere);
}

} // namespace
