// The summary dialog: the page written into the bus module's driver folder
// and shown; a page file that cannot be written reported while the page is
// still shown, saved and printed; Save through the prompts; Print into a PDF
// that holds the rows; Esc and Exit close it; toolbar button 14's hook.
#include "platform/forms/MainHooks.h"
#include "model/ProgramState.h"
#include "reports/Summary.h"
#include "reports/forms/InstallReports.h"
#include "reports/forms/RichTextPrinting.h"
#include "reports/forms/frmShowSummary.h"
#include "reports/support/PdfFile.h"
#include "reports/forms/A4Pdf.h"
#include "reports/support/ReportFixtures.h"
#include "support/EscapeDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "support/TestViewHost.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as empty, so a missing file fails a comparison with expected
// bytes instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh installation, output folder, prompter and host. The dialog is built
// inside the test, not here, because its constructor already writes the page: tables and texts
// have to be changed before that.
class SummaryDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.ok());
        ASSERT_TRUE(out.isValid());
        ReportFixtures::fillSmallFixture();
        // Must follow fillSmallFixture, which sets slot 9 to "gw-dn". The module type is also the
        // driver folder's name in pageFile() below.
        Slots().SlotModuleType[9] = QStringLiteral("GWENETIP");
        // A fixed clock lets a test work out the same stamp again after the dialog has used it.
        PrintSeams().now = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 31)); };
        // Every print of a test lands in the same summary.pdf, where the test reads it back. The
        // choosePrinter seam below accepts at once, so no printer dialog waits for a person.
        PrintSeams().makePrinter = [this] { return a4PdfPrinter(out.filePath(QStringLiteral("summary.pdf"))); };
        PrintSeams().choosePrinter = [](QPrinter&, int, PrinterChoice&) { return true; };
    }
    QString pageFile() const { return inst.path("data/Drivers/GWENETIP/En/Summary.htm"); }

    TempInstallation inst;
    QTemporaryDir out;
    ScriptedPrompter prompter;
    TestViewHost host;
};

TEST_F(SummaryDialog, WritesThePageFileAndShowsIt)
{
    frmShowSummary dialog(host);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Document"));
    EXPECT_EQ(dialog.cmdSave->text(), QStringLiteral("Save"));
    EXPECT_EQ(dialog.pageFile(), pageFile());
    const QByteArray file = readFile(pageFile());
    // The file is compared with the dialog's own text passed through SummaryFileBytes, so this
    // checks the writing, while the lines below check the content.
    EXPECT_EQ(file, SummaryFileBytes(dialog.pageText()));
    EXPECT_TRUE(file.startsWith(" \r\n<!DOCTYPE"));
    EXPECT_TRUE(file.contains(SummaryFileBytes(SummaryStampOf(PrintSeams().now()).time)));
    const QString shown = dialog.DAsummary->toPlainText();
    // The plain text shows the ampersand and angle brackets as characters, which proves the page
    // escaped them: a raw <Limit> would have been taken for a tag and dropped.
    EXPECT_TRUE(shown.contains(QStringLiteral("Hi & Lo <Limit>"))) << shown.toStdString();
    // Word offset 4, bit 12: the fixture's "Reset" entry. The 0x0719 below is 0x0700 plus 25, the
    // offset of the last write word.
    EXPECT_TRUE(shown.contains(QStringLiteral("+4.12")));
    EXPECT_TRUE(shown.contains(QStringLiteral("0x0719")));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_FALSE(host.isBusy());
}

TEST_F(SummaryDialog, APageFileThatCannotBeWrittenIsReportedAndThePageStillWorks)
{
    // "NULL" marks an empty slot, so there is no driver folder to write to. It is set before the
    // dialog is built, and the box is expected as soon as the constructor returns.
    Slots().SlotModuleType[9] = QStringLiteral("NULL");
    frmShowSummary dialog(host);
    ASSERT_EQ(prompter.boxTexts().size(), 1);
    EXPECT_TRUE(
        prompter.boxTexts()[0].startsWith(QStringLiteral("The summary page could not be written: no bus module")))
        << prompter.boxTexts()[0].toStdString();
    EXPECT_TRUE(dialog.pageFile().isEmpty());
    EXPECT_TRUE(dialog.DAsummary->toPlainText().contains(QStringLiteral("Setpoint")));

    const QString copy = out.filePath(QStringLiteral("copy.htm"));
    // The copy does not exist yet, so one scripted file answer is enough and no replace question
    // is scripted.
    prompter.answerFile(copy);
    dialog.cmdSave->click();
    EXPECT_EQ(readFile(copy), SummaryFileBytes(dialog.pageText()));

    dialog.cmdPrint->click();
    EXPECT_TRUE(PdfFile::text(out.filePath(QStringLiteral("summary.pdf"))).contains(QStringLiteral("Setpoint")));
}

TEST_F(SummaryDialog, PrintsThePageWithItsRows)
{
    State().LanguageTexts.remove("NewSum6");
    State().LanguageTexts.insert("NewSum6", "Decimal"); // the sample's heading of the narrowest column
    ASSERT_EQ(LangText("NewSum6"), "Decimal");
    frmShowSummary dialog(host);
    dialog.cmdPrint->click();
    const QString pdf = out.filePath(QStringLiteral("summary.pdf"));
    // renderedPages gives -1 when the tool fails, so this stops the test before the text of an
    // unreadable PDF is searched.
    ASSERT_GE(PdfFile::renderedPages(pdf), 1);
    const QString text = PdfFile::text(pdf);
    // The numbers belong together: 1540 is 0x0604, the read word at offset 4, and 1817 is 0x0719,
    // the write word at offset 25.
    for (const char* cell : {"Hi & Lo <Limit>", "+4.3", "Reset", "0x0604", "1540", "+25", "1817", "TCMTRI300000"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(cell))) << cell << "\n" << text.toStdString();
    // The headings of the narrow columns are printed whole, never split
    // inside a word.
    QStringList printed;
    // A heading broken inside the word would come back as two pieces, so an exact match in the
    // word list shows that it was printed whole.
    for (const PdfFile::Page& page : PdfFile::words(pdf))
        for (const PdfFile::Word& w : page.words)
            printed << w.text;
    EXPECT_TRUE(printed.contains("Decimal")) << printed.join(' ').toStdString();

    // A cancelled printer dialog prints nothing.
    QFile::remove(pdf);
    PrintSeams().choosePrinter = [](QPrinter&, int, PrinterChoice&) { return false; };
    dialog.cmdPrint->click();
    EXPECT_FALSE(QFile::exists(pdf));
}

// A summary of several pages: every row printed once, whole rows of a
// wrapped name on one page or going on over the break, and every word
// inside 20 mm margins, the widest rule of the page included.
TEST_F(SummaryDialog, ALongPagePrintsEveryRowOnceInsideTheMargins)
{
    DataAssemblyTables& a = Assemblies();
    // The length is raised along with the entries. Index i holds offset i - 1: Param001 sits at
    // index 1 with the key ending in ChangedWord000, and Param150 at index 150 with
    // ChangedWord149. The loop also overwrites the fixture's read words at indexes 1 and 5.
    a.RDALength = 150;
    for (int i = 1; i <= 150; ++i) {
        const QString name =
            QStringLiteral("Param%1 with a name long enough to wrap in its column").arg(i, 3, 10, QLatin1Char('0'));
        a.ReadWordKey[i] =
            QStringLiteral("1_6-Input-0#T-%1-RW_ChangedWord%2").arg(name).arg(i - 1, 3, 10, QLatin1Char('0'));
        a.ReadWordValue[i] = name + QStringLiteral("<Furnace Zone 1,Input-1>");
    }
    frmShowSummary dialog(host);
    dialog.cmdPrint->click();
    const QString pdf = out.filePath(QStringLiteral("summary.pdf"));
    // More than one page is required first, since an empty word list would also report nothing
    // outside the margins.
    EXPECT_GT(PdfFile::renderedPages(pdf), 1);
    const QStringList outside = PdfFile::wordsOutsideMargins(pdf, 20);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char('\n')).toStdString();
    QHash<QString, int> count;
    for (const PdfFile::Page& page : PdfFile::words(pdf))
        for (const PdfFile::Word& w : page.words)
            ++count[w.text];
    // Each name's first word is unique, so a count of 0 means a lost row and 2 a row repeated at a
    // page break. The last word, "column", is the same in all names and must add up to 150, which
    // catches wrapped ends that were cut off.
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(count.value(QStringLiteral("Param%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    EXPECT_EQ(count.value(QStringLiteral("column")), 150) << "the wrapped ends of the names, once each";
}

// Three prompts are expected in this order: the file dialog answers old.htm, the replace question
// gets No, and the file dialog comes again and is cancelled by an empty name. The old content must
// survive.
TEST_F(SummaryDialog, SaveAsksBeforeReplacing)
{
    frmShowSummary dialog(host);
    const QString copy = inst.write("data/old.htm", "old");
    prompter.answerFile(copy);
    prompter.answer(Prompt::No);
    prompter.answerFile(QString());
    dialog.cmdSave->click();
    EXPECT_EQ(readFile(copy), QByteArray("old"));
    EXPECT_EQ(prompter.shown.size(), 3);
    EXPECT_EQ(prompter.shown[0].dialog.filter, QStringLiteral("*.htm|*.htm"));
}

TEST_F(SummaryDialog, EscOnTheReplaceQuestionReplacesNothing)
{
    frmShowSummary dialog(host);
    const QString copy = inst.write("data/old.htm", "old");
    // From here RealBoxes takes over from the fixture's prompter, so the replace question opens as
    // a real message box that can receive keys.
    RealBoxes boxes;
    boxes.answerFile(copy);
    boxes.answerFile(QString()); // the dialog again: cancelled
    // Esc and a close request must both leave the box open. The scripted No then ends it, and the
    // empty file answer cancels the dialog that follows.
    ExpectStayedOpen(EscOnEveryBox([&] { dialog.cmdSave->click(); }, {QMessageBox::No}), {LangText("SAVE1")});
    EXPECT_EQ(readFile(copy), QByteArray("old"));

    // Enter alone keeps the file as well.
    boxes.answerFile(copy);
    boxes.answerFile(QString());
    // One box seen means the question did appear, so the unchanged file is due to what Enter chose
    // and not to a save that never asked.
    EXPECT_EQ(EnterOnEveryBox([&] { dialog.cmdSave->click(); }).size(), 1);
    EXPECT_EQ(readFile(copy), QByteArray("old"));
}

TEST_F(SummaryDialog, SaveProposesSummaryHtm)
{
    frmShowSummary dialog(host);
    prompter.answerFile(QString());
    dialog.cmdSave->click();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("save"));
    EXPECT_EQ(prompter.shown[0].dialog.fileName, QStringLiteral("Summary.htm"));
}

TEST_F(SummaryDialog, OpenedByTheToolbarHookAndClosedByEscOrExit)
{
    InstallReports();
    for (const char* how : {"Esc", "Exit"}) {
        bool seen = false;
        // ShowSummary blocks while the dialog is open, so the closing step is queued beforehand
        // and runs in the dialog's own event loop. seen tells a dialog that opened and was closed
        // from one that never appeared.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmShowSummary*>(QApplication::activeModalWidget());
            seen = d != nullptr;
            if (!d)
                return;
            if (QLatin1String(how) == QLatin1String("Esc"))
                QTest::keyClick(d->DAsummary, Qt::Key_Escape);
            else
                d->cmdExit->click();
        });
        Hooks().ShowSummary(host);
        EXPECT_TRUE(seen) << how;
    }
    // Each opening wrote the page file.
    EXPECT_TRUE(QFile::exists(pageFile()));
}

} // namespace
