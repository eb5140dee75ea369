// The sample installation's help pages: every topic the program asks for has
// a page in the help file it names, and the links between the pages lead to
// installed pages, all of them reachable from the contents page.
#include "platform/Help.h"
#include "platform/Paths.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty text, the same as an empty file: the source scan
// finds no topics in it, and the page scan reports it as a page without a title.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(HelpPages, EveryTopicInTheSourceHasAPageInTheHelpFileItNames)
{
    // Topics are string literals such as "Views\\ExpertView.html", help files
    // literals such as "\\GNVConfigurator.chm"; a file that calls HelpKeyDown
    // names the manual too. Each topic must be in a help file its source file names.
    static const QRegularExpression topicLiteral(
        QStringLiteral(R"re("((?:[A-Za-z0-9_]+\\\\)*[A-Za-z0-9_]+\.html?)")re"));
    // The capture leaves out the backslashes and the extension, so "\\GNVConfigurator.chm" gives
    // GNVConfigurator; both are put back when the page is looked up.
    static const QRegularExpression fileLiteral(QStringLiteral(R"re(\\\\([A-Za-z0-9_]+)\.chm")re"));
    // canonicalPath() is empty for a folder that does not exist, so the next line stops the test
    // before it scans anything.
    const QString src = QDir(TempInstallation::sourceData() + QStringLiteral("/../src")).canonicalPath();
    ASSERT_FALSE(src.isEmpty());
    QMap<QString, QSet<QString>> topicsOf, filesOf; // by source file
    QSet<QString> allTopics, allFiles;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString text = readAll(path);
        const QString name = QDir(src).relativeFilePath(path);
        for (auto m = topicLiteral.globalMatch(text); m.hasNext();)
            topicsOf[name].insert(m.next().captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("\\")));
        for (auto m = fileLiteral.globalMatch(text); m.hasNext();)
            filesOf[name].insert(m.next().captured(1));
        if (text.contains(QStringLiteral("HelpKeyDown(KeyF1")))
            filesOf[name].insert(QStringLiteral("KSDManual"));
        // value() adds no entry for a file without topics, as operator[] would. The map thus holds
        // only files that name a topic, and the later check for a help file is not made of the
        // others.
        allTopics += topicsOf.value(name);
        allFiles += filesOf.value(name);
    }
    // If a pattern stopped matching, the loop over the topics would have nothing to check and
    // would pass; these known names make that fail.
    for (const char* t : {"Views\\SystemConfiguration.html", "General\\Startup.html", "Sending.html", "index.htm"})
        EXPECT_TRUE(allTopics.contains(QLatin1String(t))) << t;
    for (const char* f : {"KSDManual", "QRVManual", "KSDConfigurator", "GNVConfigurator"})
        EXPECT_TRUE(allFiles.contains(QLatin1String(f))) << f;

    TempInstallation install; // a copy of the sample installation
    ASSERT_TRUE(install.ok());
    for (auto source = topicsOf.cbegin(); source != topicsOf.cend(); ++source) {
        const QSet<QString> files = filesOf.value(source.key());
        EXPECT_FALSE(files.isEmpty()) << source.key().toStdString() << " names a topic but no help file";
        for (const QString& topic : source.value()) {
            // One help file with the page is enough: a source that names two passes when either
            // has the topic.
            bool installed = false;
            for (const QString& file : files)
                installed = installed || !Help::pageFor(Paths::appPath() + "\\" + file + ".chm", topic).isEmpty();
            EXPECT_TRUE(installed) << source.key().toStdString() << ": " << topic.toStdString();
        }
    }
    EXPECT_FALSE(Help::contentsPage().isEmpty());
}

TEST(HelpPages, LinksLeadToInstalledPagesAndTheContentsReachesEveryPage)
{
    static const QRegularExpression href(QStringLiteral(R"re(<a\s[^>]*href="([^"]*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression title(QStringLiteral(R"re(<title>[^<]+</title>)re"));
    const QString folder = QDir(TempInstallation::sourceData() + QStringLiteral("/help")).canonicalPath();
    ASSERT_FALSE(folder.isEmpty());
    QMap<QString, QStringList> linksOf; // page -> the pages it links to
    QDirIterator it(folder, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Pages and link targets are both kept as canonical paths, so the walk below can compare
        // them as plain strings.
        const QString page = QFileInfo(it.next()).canonicalFilePath();
        const QString text = readAll(page);
        const std::string name = QDir(folder).relativeFilePath(page).toStdString();
        EXPECT_TRUE(title.match(text).hasMatch()) << name << " has no title";
        // This makes an entry even for a page without links, so the keys are all the pages found
        // and the last loop checks each of them.
        QStringList& links = linksOf[page];
        for (auto m = href.globalMatch(text); m.hasNext();) {
            const QString link = m.next().captured(1);
            // From help/A/x.html the link ../B/y.html#part resolves to help/B/y.html, as
            // toLocalFile() drops the fragment.
            const QUrl url = QUrl::fromLocalFile(page).resolved(QUrl(link));
            if (link.startsWith(QLatin1Char('#')))
                continue;
            const QString target = QFileInfo(url.toLocalFile()).canonicalFilePath();
            // The added slash keeps a sibling folder such as help2 from counting as inside help. A
            // missing target has an empty canonical path.
            EXPECT_TRUE(QUrl(link).isRelative() && !target.isEmpty() && target.startsWith(folder + QLatin1Char('/')))
                << name << ": " << link.toStdString() << " leads to no installed page";
            if (!target.isEmpty())
                links << target;
        }
    }
    ASSERT_GT(linksOf.size(), 20);

    // Every page can be reached from the contents page by links.
    const QString contents = QFileInfo(folder + QStringLiteral("/QRVManual/index.htm")).canonicalFilePath();
    // A page is marked as reached when it is queued, so it is queued once and pages that link to
    // each other do not keep the walk going. Without a contents page the start is an empty path
    // with no links, and every page is reported.
    QSet<QString> reached {contents};
    QStringList todo {contents};
    while (!todo.isEmpty()) {
        for (const QString& next : linksOf.value(todo.takeFirst())) {
            if (!reached.contains(next)) {
                reached.insert(next);
                todo << next;
            }
        }
    }
    for (auto page = linksOf.cbegin(); page != linksOf.cend(); ++page)
        EXPECT_TRUE(reached.contains(page.key()))
            << QDir(folder).relativeFilePath(page.key()).toStdString() << " cannot be reached from the contents";
}

} // namespace
