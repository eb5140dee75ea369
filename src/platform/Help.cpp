/*
 * Turns a help file name and a topic into the path of an installed page and hands it to the opener
 * set beforehand. open records the request before the lookup, so lastRequest tells what was asked
 * even when no page was found.
 */
#include "platform/Help.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace Help {
namespace {
std::function<void(const QString&)> g_opener;
Request g_last;
} // namespace

QString pageFor(const QString& helpFile, const QString& topic)
{
    QString file = helpFile;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base = file.section(QLatin1Char('/'), -1);
    if (base.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive))
        base.chop(4);
    // Only the last part of the file name, less its extension, names the folder; ".chm" alone
    // leaves nothing and gives no page.
    if (!Paths::isPlainName(base) || topic.isEmpty())
        return QString();
    QString rel = topic;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return QString();
    }
    const QString page = Paths::appFile(QStringLiteral("/data/help/") + base + QLatin1Char('/') + rel);
    const QFileInfo info(page);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

QString contentsPage() { return pageFor(QStringLiteral("\\QRVManual.chm"), QStringLiteral("index.htm")); }

QString pagesFolder() { return Paths::appFile(QStringLiteral("/data/help")); }

void setOpener(std::function<void(const QString&)> opener) { g_opener = std::move(opener); }

QString open(const QString& helpFile, const QString& topic)
{
    g_last = Request {helpFile, topic, QString()};
    try {
        const QString page = pageFor(helpFile, topic);
        // Recorded before the opener runs: if that throws, the page stays on record although open
        // returns the empty text.
        g_last.page = page;
        if (!page.isEmpty() && g_opener)
            g_opener(page);
        return page;
    } catch (...) {
        return QString();
    }
}

const Request& lastRequest() { return g_last; }

} // namespace Help
