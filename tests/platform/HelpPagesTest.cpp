// Every help topic the program asks for has a page in the sample
// installation, so F1 and the help buttons never open nothing.
#include "platform/Help.h"
#include "platform/Paths.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(HelpPages, EveryTopicInTheSourceHasAnInstalledPage)
{
    // Topics are string literals such as "Views\\ExpertView.html".
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[A-Za-z0-9_]+\\\\)*[A-Za-z0-9_]+\.html?)")re"));
    const QString src = QDir(TempInstallation::sourceData() + QStringLiteral("/../src")).canonicalPath();
    ASSERT_FALSE(src.isEmpty());
    QSet<QString> topics;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto m = literal.globalMatch(QString::fromUtf8(f.readAll()));
        while (m.hasNext())
            topics.insert(m.next().captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("\\")));
    }
    EXPECT_TRUE(topics.contains(QStringLiteral("Views\\SystemConfiguration.html")));
    EXPECT_TRUE(topics.contains(QStringLiteral("General\\Startup.html")));

    TempInstallation install; // a copy of the sample installation
    ASSERT_TRUE(install.ok());
    for (const QString& topic : topics) {
        const bool installed =
            !Help::pageFor(Paths::appPath() + QStringLiteral("\\KSDManual.chm"), topic).isEmpty()
            || !Help::pageFor(Paths::appPath() + QStringLiteral("\\data\\core\\QRVManual.chm"), topic).isEmpty();
        EXPECT_TRUE(installed) << topic.toStdString();
    }
}

} // namespace
