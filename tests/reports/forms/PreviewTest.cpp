// The print preview of the diagnostics log: its preparation, the page and
// zoom commands, and the print of a chosen range into a PDF file, from the
// window and from File > Print on a window that is never shown.
#include "platform/forms/MainHooks.h"
#include "model/ProgramState.h"
#include "reports/PrintState.h"
#include "reports/forms/InstallReports.h"
#include "reports/forms/RichTextPrinting.h"
#include "reports/forms/frmPreview.h"
#include "reports/support/PdfFile.h"
#include "reports/forms/A4Pdf.h"
#include "reports/support/ReportFixtures.h"
#include "support/EscapeDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/TestViewHost.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives frmPreview against a diagnostics log of numbered lines and judges the outcome by its
// widgets, by the shared Printing() state and by reading back the PDF. The Preview fixture puts
// the PDF printer, the printer dialog and the message boxes under the test's control. A test
// writes the log first, since the window has its page count as soon as it is constructed. It then
// scripts the dialog and the box answer, and only then triggers the print, which asks for both
// while it runs. The last two tests enter through Hooks() instead, after InstallReports().
QString numberedLog(int lines)
{
    QString log;
    // Each entry brings its own leading CR LF, so the log opens with an empty line. The number is
    // padded to three digits: i = 5 gives "Line005", which the modal test looks for.
    for (int i = 1; i <= lines; ++i)
        log += QStringLiteral("\r\nLine%1 Sent: 60 03 00 10 00 02").arg(i, 3, 10, QLatin1Char('0'));
    return log;
}

// The members are public because the table of the cancelled prints reaches them through a Preview&
// from lambdas inside a derived test class, where C++ would refuse protected access.
class Preview : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ReportFixtures::setLanguage();
        // With 0 a failed print is silent; with 1 its box reaches the prompter, where a comparison
        // of the box texts notices it.
        Flags().ShowErrorMessages = 1;
        // At 57 twips a millimetre, 20 becomes 1140 twips. The value has to be one
        // PageSetupMarginsTwips() can convert, as wholePrintPage dereferences the result
        // unchecked.
        Printing().MarginLeft = Printing().MarginRight = Printing().MarginTop = Printing().MarginBottom = 20;
        // The lambda reads pdf when a printer is made, not here, so pdf may get its path on the
        // next line.
        PrintSeams().makePrinter = [this] { return a4PdfPrinter(pdf); };
        pdf = dir.filePath(QStringLiteral("printed.pdf"));
    }
    void log(int lines) { State().diagnosticsLog.write(numberedLog(lines)); }
    // The printer dialog answers with a range (or is cancelled).
    void printerDialog(bool accept, int from = 1, int to = 0)
    {
        // The arguments are captured by value because the dialog is asked long after this call has
        // returned. The range is filled in even for a cancel; the returned accept tells the two
        // apart.
        PrintSeams().choosePrinter = [=, this](QPrinter&, int pages, PrinterChoice& choice) {
            offeredPages = pages;
            choice.from = from;
            choice.to = to;
            return accept;
        };
    }
    // The pages of a print of the whole log, for comparison.
    QString wholePrintPage(int page)
    {
        // A file of its own, so that the comparison print never counts as output in pdf, whose
        // existence and page count the tests check.
        const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
        auto printer = PrintSeams().makePrinter();
        printer->setOutputFileName(whole);
        const auto doc = LogDocument(DiagnosticsLogText());
        EXPECT_TRUE(PrintRichText(*doc, *printer, *PageSetupMarginsTwips()));
        printer.reset();
        return PdfFile::text(whole, page);
    }

    QTemporaryDir dir;
    QString pdf;
    ScriptedPrompter prompter;
    TestViewHost host;
    // No page count is -1, so this value left over means the printer dialog was never asked.
    int offeredPages = -1;
};

TEST_F(Preview, PreparedOnPageOneAtLevelFive)
{
    log(150);
    frmPreview preview(host);
    EXPECT_EQ(preview.totalPages(), 3);
    EXPECT_EQ(preview.cboPageNo->count(), 3);
    EXPECT_EQ(preview.cboPageNo->itemText(2), QStringLiteral("3"));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.panel1->text(), QStringLiteral("Page 1"));
    EXPECT_EQ(preview.panel2->text(), QStringLiteral("Total Pages: 3"));
    EXPECT_EQ(preview.zoomLevel(), 5);
    EXPECT_EQ(preview.cboScale->currentText(), QStringLiteral("25"));
    QStringList entries;
    for (int i = 0; i < preview.cboScale->count(); ++i)
        entries << preview.cboScale->itemText(i);
    // Level n is entry n - 1 of this list, which is not sorted: "57" stands between "150" and
    // "75".
    EXPECT_EQ(entries, QStringList({"150", "57", "75", "50", "25"}));
    // Entry 57 is the natural size, so "25" gives 25 / 57, about 0.4386.
    EXPECT_NEAR(preview.PicZ->zoomFactor(), 25.0 / 57.0, 1e-9);
    EXPECT_TRUE(preview.cmdZoomIn->isEnabled());
    EXPECT_FALSE(preview.cmdZoomOut->isEnabled());
    EXPECT_FALSE(preview.cmdPrevPage->isEnabled());
    EXPECT_TRUE(preview.cmdNextPage->isEnabled());
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Preview"));
    EXPECT_FALSE(Printing().PrintFromPreview);
    EXPECT_FALSE(host.isBusy());
}

TEST_F(Preview, PageCommands)
{
    log(150);
    frmPreview preview(host);
    preview.cmdPrevPage->click(); // nothing before page 1
    EXPECT_EQ(preview.currentPage(), 1);
    preview.cmdNextPage->click();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(preview.panel1->text(), QStringLiteral("Page 2"));
    EXPECT_TRUE(preview.cmdPrevPage->isEnabled());
    EXPECT_TRUE(preview.cmdNextPage->isEnabled());
    preview.cmdNextPage->click();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_FALSE(preview.cmdNextPage->isEnabled());
    // QAbstractButton::click() ignores a disabled button, so without this line the handler's own
    // check would not be exercised.
    preview.cmdNextPage->setEnabled(true); // even when reached, Next does nothing on the last page
    preview.cmdNextPage->click();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(preview.PicZ->currentPage(), 3);
    // Emits the signal a user's choice would send. The argument is an index from 0, so 0 means
    // page 1.
    preview.cboPageNo->activated(0);
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.PicZ->currentPage(), 1);
}

TEST_F(Preview, ZoomCommandsFollowTheListOrder)
{
    log(10);
    frmPreview preview(host);
    preview.cmdZoomOut->setEnabled(true);
    preview.cmdZoomOut->click(); // nothing beyond level 5
    EXPECT_EQ(preview.zoomLevel(), 5);
    struct Step {
        int level;
        const char* entry;
        double factor;
    };
    // Three of the factors are the entry divided by 57. "150" is the exception: 150 / 57 would be
    // about 2.63, while 1.6222 is expected.
    const Step in[] = {{4, "50", 50.0 / 57}, {3, "75", 75.0 / 57}, {2, "57", 1.0}, {1, "150", 1.6222}};
    for (const Step& s : in) {
        preview.cmdZoomIn->click();
        EXPECT_EQ(preview.zoomLevel(), s.level);
        EXPECT_EQ(preview.cboScale->currentText(), QString::fromLatin1(s.entry));
        EXPECT_NEAR(preview.PicZ->zoomFactor(), s.factor, 1e-4) << s.entry;
    }
    // Zoom In from "75" to "57" made the page smaller; at level 1 it stops.
    EXPECT_FALSE(preview.cmdZoomIn->isEnabled());
    EXPECT_TRUE(preview.cmdZoomOut->isEnabled());
    preview.cmdZoomIn->setEnabled(true);
    preview.cmdZoomIn->click();
    EXPECT_EQ(preview.zoomLevel(), 1);
    // Index 2 is "75", level 3, which lies between both ends, so both zoom buttons must be
    // enabled.
    preview.cboScale->activated(2);
    EXPECT_EQ(preview.zoomLevel(), 3);
    EXPECT_TRUE(preview.cmdZoomIn->isEnabled());
    EXPECT_TRUE(preview.cmdZoomOut->isEnabled());
}

TEST_F(Preview, AnEmptyLogIsOnePageAndPrintsNothing)
{
    frmPreview preview(host);
    EXPECT_EQ(preview.totalPages(), 1);
    EXPECT_EQ(preview.panel2->text(), QStringLiteral("Total Pages: 1"));
    EXPECT_FALSE(preview.cmdPrevPage->isEnabled());
    EXPECT_FALSE(preview.cmdNextPage->isEnabled());
    printerDialog(true);
    // Dialog and box are both set to agree, so the absent file can only come from the empty log.
    prompter.answer(Prompt::Yes);
    preview.cmdPrint_Click();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(Printing().PrintFromPreview);
}

TEST_F(Preview, PrintsTheChosenRangeOnce)
{
    log(300);
    const QString page2 = wholePrintPage(2), page3 = wholePrintPage(3);
    frmPreview preview(host);
    // With at least four pages, the range 2 to 3 leaves out pages at both ends, so a print of
    // everything cannot pass for it.
    ASSERT_GE(preview.totalPages(), 4);
    printerDialog(true, 2, 3);
    prompter.answer(Prompt::Yes);
    preview.show();
    preview.cmdPrint_Click();
    EXPECT_EQ(offeredPages, preview.totalPages());
    EXPECT_EQ(prompter.boxTexts(), QStringList {"Proceed to print"});
    EXPECT_EQ(prompter.shown[0].style, Prompt::YesNo | Prompt::Question);
    EXPECT_EQ(PdfFile::renderedPages(pdf), 2) << "the range, and not the whole log after it";
    EXPECT_EQ(PdfFile::text(pdf, 1), page2);
    EXPECT_EQ(PdfFile::text(pdf, 2), page3);
    EXPECT_TRUE(Printing().PrintFromPreview);
    EXPECT_FALSE(preview.isVisible()) << "the window closes after the print command";
}

TEST_F(Preview, RangesOfThePrinterDialog)
{
    log(150);
    struct Row {
        int from, to, pages;
        const char* why;
    };
    const Row rows[] = {
        {1, 0, 3, "all pages"},
        {2, 9, 2, "to beyond the last: to the end"},
        {0, 2, 0, "from 0: nothing"},
        {4, 4, 0, "from beyond the last: nothing"},
    };
    for (const Row& r : rows) {
        // The last two rows write no file, so the PDF of an earlier row would be counted as
        // theirs.
        QFile::remove(pdf);
        prompter.clear();
        frmPreview preview(host);
        printerDialog(true, r.from, r.to);
        prompter.answer(Prompt::Yes);
        preview.cmdPrint_Click();
        EXPECT_EQ(QFile::exists(pdf) ? PdfFile::renderedPages(pdf) : 0, r.pages) << r.why;
        // The second row leaves the flag true, so the false expected of the third also shows that
        // it is cleared again.
        EXPECT_EQ(Printing().PrintFromPreview, r.pages > 0) << r.why;
    }
}

TEST_F(Preview, ACancelledRefusedOrMinimizedPrintPrintsNothingAndCloses)
{
    log(30);
    struct Row {
        const char* why;
        std::function<void(Preview&)> arrange;
        QStringList boxes;
    };
    // The expected boxes also fix the order: a cancelled dialog means the question is never put,
    // and a minimized main window gives its message in place of the question.
    const Row rows[] = {
        {"the printer dialog cancelled", [](Preview& t) { t.printerDialog(false); }, {}},
        {"No to \"Proceed to print\"",
         [](Preview& t) {
             t.printerDialog(true);
             t.prompter.answer(Prompt::No);
         },
         {"Proceed to print"}},
        {"the main window minimized",
         [](Preview& t) {
             t.printerDialog(true);
             t.host.showMinimized();
         },
         {"Cannot proceed with minimized screen"}},
    };
    for (const Row& r : rows) {
        prompter.clear();
        // Undoes a minimized host, so a row does not depend on the one before it.
        host.showNormal();
        frmPreview preview(host);
        preview.show();
        r.arrange(*this);
        preview.cmdPrint_Click();
        EXPECT_FALSE(QFile::exists(pdf)) << r.why;
        EXPECT_FALSE(Printing().PrintFromPreview) << r.why;
        EXPECT_EQ(prompter.boxTexts(), r.boxes) << r.why;
        EXPECT_FALSE(preview.isVisible()) << r.why;
    }
    host.showNormal();
}

TEST_F(Preview, EscOnProceedToPrintPrintsNothing)
{
    log(30);
    frmPreview preview(host);
    preview.show();
    printerDialog(true);
    RealBoxes boxes;
    // The click is handed over as a callback because a modal box blocks its caller until it is
    // closed.
    ExpectStayedOpen(EscOnEveryBox([&] { preview.cmdPrint_Click(); }, {QMessageBox::No}), {"Proceed to print"});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(Printing().PrintFromPreview);
}

TEST_F(Preview, FilePrintRunsThePrintOnAWindowNeverShown)
{
    log(150);
    InstallReports();
    printerDialog(true, 1, 0);
    prompter.answer(Prompt::Yes);
    int shown = 0;
    QTimer watch;
    // A zero timer fires on each pass of the event loop. A modal window runs such a loop, so one
    // opened during the print would be counted.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget())
            ++shown;
    });
    watch.start(0);
    Hooks().PrintLog(host);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(PdfFile::renderedPages(pdf), 3);
    // topLevelWidgets() lists hidden windows too, so a preview that was never shown but still
    // exists would be found.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmPreview*>(w), nullptr) << "the window is released";
}

TEST_F(Preview, ThePreviewCommandShowsTheWindowModally)
{
    log(5);
    InstallReports();
    Printing().PrintHeader = QStringLiteral("Log ^T");
    bool seen = false;
    // Queued beforehand because ShowPrintPreview does not return while the window is open. The
    // timer fires inside the modal loop, and Esc closes the window so that the test can go on.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
        seen = preview != nullptr;
        if (preview)
            QTest::keyClick(preview, Qt::Key_Escape);
    });
    Hooks().ShowPrintPreview(host);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Printing().PrintHeaderLine.startsWith(QStringLiteral("Log ")));
    EXPECT_TRUE(Printing().PrintDocumentText.contains(QStringLiteral("Line005")));
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
