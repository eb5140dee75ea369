// A parse kept for the run serves a later operation only while a reader
// would read the same file now; anything else is read afresh, as
// Xml::parsedFile reads it.
#include "platform/FileScope.h"
#include "platform/KeptParse.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file of the installation as a link to the sample's, which has stood
// unchanged long enough for its read to give a stamp; returns its path.
QString linkedSample(const TempInstallation& install, const QString& sample, const QString& as)
{
    const QString path = install.path(as);
    if (!QDir().mkpath(QFileInfo(path).path()) || !QFile::link(TempInstallation::sourceData() + "/" + sample, path))
        return QString();
    return path;
}

const QString list = QStringLiteral("Drivers/TCMSGL100000/En/TCMSGL100000_pl_En.xml");

QString rootName(const XmlFileDocument& f) { return QString::fromUtf8(f.doc.document_element().name()); }

std::shared_ptr<XmlFileDocument> inAnOperation(const QString& path)
{
    const FileScope operation;
    const auto parse = Xml::keptParse(path);
    EXPECT_EQ(Xml::parsedFile(path), parse) << "the operation's one parse";
    return parse;
}

TEST(KeptParse, AnUnchangedFileServesTheNextOperationFromTheRunsParse)
{
    TempInstallation install(false);
    const QString path = linkedSample(install, list, "data/a.xml");
    ASSERT_FALSE(path.isEmpty());
    const auto first = inAnOperation(path);
    ASSERT_TRUE(first->loaded());
    EXPECT_EQ(inAnOperation(path), first);
    // Outside an operation a request reads the file.
    EXPECT_NE(Xml::keptParse(path), first);
    EXPECT_TRUE(Xml::keptParse(path)->loaded());
}

TEST(KeptParse, AFileAReaderWouldReadOtherwiseIsParsedAfresh)
{
    struct Case {
        const char* what;
        std::function<void(const TempInstallation&, const QString& path)> change;
        const char* root; // of the next operation's parse ("": none)
    };
    const Case cases[] = {
        {"written anew",
         [](const TempInstallation& i, const QString& path) {
             ASSERT_TRUE(QFile::remove(path)); // the link, not the sample
             i.write("data/a.xml", "<written/>");
         },
         "written"},
        {"another file in its place",
         [](const TempInstallation& i, const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_FALSE(linkedSample(i, "core/En/config_language.xml", "data/a.xml").isEmpty());
         },
         "config_language"},
        {"a file of the name as written, beside the one in another letter case",
         [](const TempInstallation& i, const QString&) { i.write("data/A.xml", "<exact/>"); }, "exact"},
        {"removed", [](const TempInstallation&, const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempInstallation install(false);
        // The name asked for differs in letter case from the file's.
        ASSERT_FALSE(linkedSample(install, list, "data/a.xml").isEmpty());
        const QString name = install.path("data/A.xml");
        const auto first = inAnOperation(name);
        const QString firstRoot = rootName(*first);
        ASSERT_EQ(inAnOperation(name), first);
        c.change(install, install.path("data/a.xml"));
        const auto next = inAnOperation(name);
        EXPECT_NE(next, first);
        EXPECT_EQ(rootName(*next), c.root);
        EXPECT_EQ(rootName(*first), firstRoot) << "a kept parse is never changed";
    }
}

TEST(KeptParse, GivenBytesAndFilesThatDoNotLoadAreNeverServedFromTheRun)
{
    TempInstallation install(false);
    const QString path = linkedSample(install, list, "data/a.xml");
    const QString picture = linkedSample(install, "core/Toolbar/save.png", "data/b.xml");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_FALSE(picture.isEmpty());
    const auto first = inAnOperation(path);
    {
        const FileScope operation;
        FileScope::give(path, "<given/>");
        const auto parse = Xml::keptParse(path);
        EXPECT_EQ(rootName(*parse), "given");
        EXPECT_EQ(Xml::parsedFile(path), parse);
    }
    EXPECT_EQ(rootName(*inAnOperation(path)), rootName(*first)) << "the disk's file again";

    const auto broken = inAnOperation(picture);
    EXPECT_FALSE(broken->loaded());
    EXPECT_NE(inAnOperation(picture), broken);
}

} // namespace
