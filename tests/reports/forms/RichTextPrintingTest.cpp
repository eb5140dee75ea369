// Rich-text printing into PDF files: the page count, every word inside the
// margins, a chosen span of pages, a text that cannot be laid out, the
// program's printer without an installed printer, and the diagnostics log.
#include "model/ProgramState.h"
#include "reports/PrintState.h"
#include "reports/forms/RichTextPrinting.h"
#include "reports/support/PdfFile.h"
#include "reports/forms/A4Pdf.h"
#include "reports/support/ReportFixtures.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

constexpr qint32 Mm20 = 20 * 57; // twips

// Numbered lines, every tenth one long enough to wrap.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        QString line = QStringLiteral("Line%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i % 10 == 0)
            for (int w = 0; w < 30; ++w)
                line += QStringLiteral(" word%1").arg(w);
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Every word of every page lies inside margins of mm millimetres (half a
// point of slack for the tools' rounding).
void expectWordsInsideMargins(const QString& pdf, double mm)
{
    const QVector<PdfFile::Page> pages = PdfFile::words(pdf);
    ASSERT_FALSE(pages.isEmpty());
    const double m = mm * PdfFile::PointsPerMm - 0.5;
    int words = 0;
    for (const PdfFile::Page& page : pages) {
        const QRectF inside(m, m, page.size.width() - 2 * m, page.size.height() - 2 * m);
        for (const PdfFile::Word& w : page.words) {
            ++words;
            EXPECT_TRUE(inside.contains(w.box))
                << "page " << w.page << " word " << w.text.toStdString() << " at " << w.box.left() << "," << w.box.top()
                << " - " << w.box.right() << "," << w.box.bottom();
        }
    }
    EXPECT_GT(words, 0);
}

class RichTextPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ReportFixtures::setLanguage();
        Flags().ShowErrorMessages = 1;
    }
    QString pdf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    ScriptedPrompter prompter;
};

TEST_F(RichTextPrinting, OneAndThreePagesInsideTwentyMillimetreMargins)
{
    struct Row {
        const char* file;
        int lines;
        int pages;
    };
    for (const Row& r : {Row {"one.pdf", 20, 1}, Row {"three.pdf", 150, 3}}) {
        SCOPED_TRACE(r.file);
        const auto doc = LogDocument(numberedLines(r.lines));
        auto printer = a4PdfPrinter(pdf(r.file));
        EXPECT_EQ(PagedText(*doc, *printer, {Mm20, Mm20, Mm20, Mm20}).pageCount(), r.pages);
        ASSERT_TRUE(PrintRichText(*doc, *printer, {Mm20, Mm20, Mm20, Mm20}));
        printer.reset();
        EXPECT_EQ(PdfFile::renderedPages(pdf(r.file)), r.pages);
        expectWordsInsideMargins(pdf(r.file), 20);
        const QString all = PdfFile::text(pdf(r.file));
        EXPECT_TRUE(all.contains(QStringLiteral("Line001")));
        EXPECT_TRUE(all.contains(QStringLiteral("Line%1").arg(r.lines, 3, 10, QLatin1Char('0'))));
        EXPECT_TRUE(all.contains(QStringLiteral("word29"))) << "the wrapped words are printed too";
        // Each line once: a line at a page's edge is not also on the page before.
        for (int i = 1; i <= r.lines; ++i) {
            const QString line = QStringLiteral("Line%1").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(all.count(line), 1) << line.toStdString();
        }
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(RichTextPrinting, WiderMarginsMoveTheWordsIn)
{
    const auto doc = LogDocument(numberedLines(40));
    auto printer = a4PdfPrinter(pdf("wide.pdf"));
    const qint32 mm45 = 45 * 57;
    ASSERT_TRUE(PrintRichText(*doc, *printer, {mm45, mm45, mm45, mm45}));
    printer.reset();
    expectWordsInsideMargins(pdf("wide.pdf"), 45);
}

TEST_F(RichTextPrinting, ASpanOfPagesPrintsThosePagesOnly)
{
    const auto doc = LogDocument(numberedLines(200));
    auto all = a4PdfPrinter(pdf("all.pdf"));
    ASSERT_TRUE(PrintRichText(*doc, *all, {Mm20, Mm20, Mm20, Mm20}));
    all.reset();
    const int pages = PdfFile::renderedPages(pdf("all.pdf"));
    ASSERT_GE(pages, 4);

    auto some = a4PdfPrinter(pdf("some.pdf"));
    ASSERT_TRUE(PrintRichText(*doc, *some, {Mm20, Mm20, Mm20, Mm20}, PageSpan {2, 3}));
    some.reset();
    EXPECT_EQ(PdfFile::renderedPages(pdf("some.pdf")), 2);
    EXPECT_EQ(PdfFile::text(pdf("some.pdf"), 1), PdfFile::text(pdf("all.pdf"), 2));
    EXPECT_EQ(PdfFile::text(pdf("some.pdf"), 2), PdfFile::text(pdf("all.pdf"), 3));
}

TEST_F(RichTextPrinting, AnEmptyTextPrintsOneBlankPage)
{
    const auto doc = LogDocument(QString());
    auto printer = a4PdfPrinter(pdf("empty.pdf"));
    ASSERT_TRUE(PrintRichText(*doc, *printer, {Mm20, Mm20, Mm20, Mm20}));
    printer.reset();
    EXPECT_EQ(PdfFile::renderedPages(pdf("empty.pdf")), 1);
}

TEST_F(RichTextPrinting, APageThatLaysOutNothingNewEndsWithPrintError)
{
    const auto doc = LogDocument(numberedLines(5));
    struct Row {
        MarginsTwips margins;
        const char* why;
    };
    const Row rows[] = {
        {{Mm20, 8400, Mm20, 8400}, "room for less than one line"},
        {{9000, Mm20, 9000, Mm20}, "the margins overlap"},
    };
    for (const Row& r : rows) {
        prompter.clear();
        auto printer = a4PdfPrinter(pdf("none.pdf"));
        EXPECT_FALSE(PrintRichText(*doc, *printer, r.margins)) << r.why;
        printer.reset();
        EXPECT_EQ(prompter.boxTexts(), QStringList {"Print Error"}) << r.why;
        EXPECT_FALSE(QFile::exists(pdf("none.pdf"))) << r.why << ": no job was begun";
    }
    // Errors not shown: the same failure, silently.
    Flags().ShowErrorMessages = 0;
    prompter.clear();
    auto printer = a4PdfPrinter(pdf("none.pdf"));
    EXPECT_FALSE(PrintRichText(*doc, *printer, {Mm20, 8400, Mm20, 8400}));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(RichTextPrinting, WithoutAnInstalledPrinterThePagesGoToAPdfFileTheUserNames)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed on this machine";
    const auto doc = LogDocument(numberedLines(3));
    prompter.answerFile(pdf("chosen"));
    PrintRichText(*doc, Mm20, Mm20, Mm20, Mm20);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("save"));
    EXPECT_EQ(PdfFile::renderedPages(pdf("chosen.pdf")), 1);
    // Cancel prints nothing and says nothing more.
    prompter.clear();
    PrintRichText(*doc, Mm20, Mm20, Mm20, Mm20);
    EXPECT_EQ(prompter.shown.size(), 1);
}

TEST_F(RichTextPrinting, DiagnosticsLogWithThePageSetupMargins)
{
    State().diagnosticsLog.write(QStringLiteral("\r\n12:00:01 Sent: 60 08 00 00 12 34\r\n12:00:01 Received: 60 08"));
    const QString path = pdf("log.pdf");
    PrintSeams().makePrinter = [&] { return a4PdfPrinter(path); };
    Printing().MarginLeft = Printing().MarginRight = Printing().MarginTop = Printing().MarginBottom = 20;
    ASSERT_EQ(PageSetupMarginsTwips()->left, 1140);
    PrintDiagnostics();
    EXPECT_EQ(Printing().PrintDocumentText, DiagnosticsLogText());
    EXPECT_TRUE(PdfFile::text(path).contains(QStringLiteral("Received: 60 08")));
    expectWordsInsideMargins(path, 20);

    // A margin beyond 16 bits of twips prints nothing.
    QFile::remove(path);
    Printing().MarginTop = 575;
    PrintDiagnostics();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

} // namespace
