// A parse kept for the run serves a later operation only while a reader
// would read the same bytes now; anything else is read afresh, as
// Xml::parsedFile reads it. One parse is kept for a file, whatever names led
// to it.
#include "platform/FileScope.h"
#include "platform/KeptParse.h"
#include "support/TempInstallation.h"
#include "support/TimesOnlyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file of the installation as a link to the sample's; returns its path.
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

// Where the file system keeps no change time of its own, a file written
// again under its old size and modification time looks unchanged by all a
// stat tells; what it holds now is read all the same. A file whose times
// alone changed holds what was parsed.
TEST(KeptParse, AFileWrittenAgainUnderItsOldSizeAndTimesIsParsedAfresh)
{
    TempInstallation install(false);
    const QString path = install.write("data/a.xml", "<first/>");
    ASSERT_TRUE(TimesOnlyFileSystem::ageFile(path));
    const TimesOnlyFileSystem timesOnly;
    const auto first = inAnOperation(path);
    ASSERT_EQ(rootName(*first), "first");
    ASSERT_EQ(inAnOperation(path), first);

    ASSERT_TRUE(TimesOnlyFileSystem::rewriteKeepingTimes(path, "<other/>"));
    const auto other = inAnOperation(path);
    EXPECT_EQ(rootName(*other), "other");
    EXPECT_EQ(rootName(*first), "first") << "a kept parse is never changed";

    ASSERT_TRUE(TimesOnlyFileSystem::ageFile(path));
    EXPECT_EQ(inAnOperation(path), other) << "only the times changed";
}

// Every name that leads to one file (a link, a folder named through "./",
// a name in another letter case where the file system ignores it) shares
// its one kept parse; a file put in place of another under its name (a save
// through a new file renamed over it) takes the old one's place.
TEST(KeptParse, AFileIsKeptOnceWhateverNamesItAndHoweverOftenItIsReplaced)
{
    TempInstallation install(false);
    const QString path = linkedSample(install, list, "data/a.xml");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QFile::link(path, install.path("data/b.xml")));
    const qsizetype before = Xml::keptParseCount();
    const auto first = inAnOperation(path);
    ASSERT_TRUE(first->loaded());
    QString name = install.path("data/b.xml");
    for (int n = 0; n < 40; ++n) {
        EXPECT_TRUE(inAnOperation(name) == first) << name.toStdString();
        name = install.path("data/" + QString("./").repeated(n) + "a.xml");
    }
    EXPECT_LE(Xml::keptParseCount(), before + 1);

    const QString written = install.write("data/c.xml", "<c0/>");
    const qsizetype withWritten = Xml::keptParseCount();
    for (int n = 1; n <= 40; ++n) {
        const QByteArray root = "c" + QByteArray::number(n);
        install.write("data/c.new", "<" + root + "/>");
        ASSERT_TRUE(QFile::remove(written));
        ASSERT_TRUE(QFile::rename(install.path("data/c.new"), written));
        EXPECT_EQ(rootName(*inAnOperation(written)), root);
    }
    EXPECT_LE(Xml::keptParseCount(), withWritten + 1);
}

} // namespace
