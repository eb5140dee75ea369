/*
 * Runs the poppler programs pdftoppm and pdftotext on a PDF and turns their pictures and output
 * into page counts, plain text and words with boxes. Each query starts its own process through
 * run, which waits for the end and reports success, and nothing about a PDF is kept between calls.
 * The margin check builds on the word list, so a PDF that can't be read gives it no words and no
 * complaints; callers should make sure of the page count first.
 */
#include "reports/support/PdfFile.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PdfFile {

namespace {

// ok becomes false when the program can't start, takes over 60 seconds, crashes or exits nonzero.
// The output is returned in all cases, so a caller that must tell failure from an empty result has
// to pass ok.
QByteArray run(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    const bool done = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return p.readAllStandardOutput();
}

} // namespace

int renderedPages(const QString& pdf)
{
    // A fresh folder holds only this run's pictures, so counting them counts the pages; it is
    // deleted on return. The low resolution of 10 dpi keeps the pictures tiny, as only their
    // number matters.
    QTemporaryDir dir;
    bool ok = false;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))},
        &ok);
    if (!ok)
        return -1;
    return int(QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files).size());
}

QVector<Page> words(const QString& pdf)
{
    bool ok = false;
    const QString html =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &ok));
    QVector<Page> pages;
    if (!ok)
        return pages;
    static const QRegularExpression pageTag(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordTag(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re"));
    // The piece after the last closing tag has no page tag and is skipped.
    for (const QString& chunk : html.split(QStringLiteral("</page>"))) {
        const auto pm = pageTag.match(chunk);
        if (!pm.hasMatch())
            continue;
        Page page;
        page.size = QSizeF(pm.captured(1).toDouble(), pm.captured(2).toDouble());
        auto it = wordTag.globalMatch(chunk);
        while (it.hasNext()) {
            const auto m = it.next();
            Word w;
            // The page is appended only after its words are read, so the pages finished so far
            // plus one is this page's number.
            w.page = int(pages.size()) + 1;
            w.text = m.captured(5);
            w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            page.words << w;
        }
        pages << page;
    }
    return pages;
}

QString text(const QString& pdf, int page)
{
    QStringList args {QStringLiteral("-layout")};
    // Page 3 becomes -f 3 -l 3, first and last page alike; 0 adds no range and reads the whole
    // document.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args));
}

QStringList wordsOutsideMargins(const QString& pdf, double mm)
{
    QStringList outside;
    // For 20 mm this is 56.69 - 0.5 = 56.19 points. The rectangle is shrunk by it on all four
    // sides, and a word must lie wholly inside, so one that only partly enters a margin is listed
    // too.
    const double m = mm * PointsPerMm - 0.5;
    for (const Page& page : words(pdf)) {
        const QRectF inside(m, m, page.size.width() - 2 * m, page.size.height() - 2 * m);
        for (const Word& w : page.words)
            if (!inside.contains(w.box))
                outside << QStringLiteral("page %1 word %2 at %3,%4 - %5,%6")
                               .arg(w.page)
                               .arg(w.text)
                               .arg(w.box.left())
                               .arg(w.box.top())
                               .arg(w.box.right())
                               .arg(w.box.bottom());
    }
    return outside;
}

} // namespace PdfFile
