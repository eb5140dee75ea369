// The device description dialog and the PLC product wizard driven offscreen:
// what they show, Save of an edited text (Esc on its replace question
// replaces nothing), Escape, Cancel, and Finish opening the dialog.
#include "devicefiles/forms/WizPLCDetails.h"
#include "support/WizardWalk.h"
#include "devicefiles/forms/frmGSDEdit.h"
#include "devicefiles/support/DeviceFileFixture.h"

#include "platform/forms/MainHooks.h"
#include "model/ProgramState.h"
#include "reports/PrintState.h"
#include "reports/forms/A4Pdf.h"
#include "reports/forms/RichTextPrinting.h"
#include "reports/support/PdfFile.h"
#include "support/EscapeDriver.h"
#include "support/ModalSteps.h"
#include "support/TestViewHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets a new object of this class, so the installation is set up again and answers
// queued in one test don't reach the next.
class DeviceFileWindows : public ::testing::Test {
protected:
    // Sums up the three buttons in one string, so a single comparison checks them all: "-N-" means
    // that only Next is enabled, "B-F" that Back and Finish are.
    static QString buttons(WizPLCDetails& w)
    {
        return QString("%1%2%3").arg(w.cmdCalibPrev->isEnabled() ? "B" : "-", w.cmdCalibNext->isEnabled() ? "N" : "-",
                                     w.cmdCalibFinish->isEnabled() ? "F" : "-");
    }
    static QString frame(WizPLCDetails& w) { return w.screens()->currentWidget()->objectName(); }

    // Members are built in this order and destroyed in reverse, so the installation is there
    // before the view host and outlasts it.
    DeviceFileInstallation fixture;
    TestViewHost host;
};

} // namespace

TEST_F(DeviceFileWindows, DialogShowsTheFileOfTheBusModule)
{
    // Two zeros bring up the warning below; with 0 and 5 the same dialog hides it again.
    DeviceFileInstallation::fitBus("c5793-dn", 0, 0);
    State().PLCProductName = "NW-500 Controller";
    frmGSDEdit dialog(nullptr);
    // The dialog is loaded but not shown. That is why the checks below ask isHidden(): isVisible()
    // is false for every child of a window that isn't shown.
    dialog.Form_Load();
    EXPECT_EQ(dialog.windowTitle(), "5793 (C5793-DN).eds");
    EXPECT_EQ(dialog.cmdSave->text(), LangText("GSD3"));
    EXPECT_EQ(dialog.cmdPrint->text(), LangText("GSD4"));
    EXPECT_EQ(dialog.cmdExit->text(), LangText("GSD5"));
    EXPECT_FALSE(dialog.cmdSave->isHidden());
    EXPECT_FALSE(dialog.lblGSDWarning->isHidden());
    EXPECT_EQ(dialog.lblGSDWarning->text(), LangText("WA3"));
    const QStringList lines = dialog.text().split('\n');
    ASSERT_EQ(lines.size(), 47); // 46 line ends
    EXPECT_EQ(lines[0], "$ 5793 DeviceNet Bus Module Electronic Data Sheet");
    // The product's record.
    EXPECT_EQ(lines[15], "    VendCode    =   612;");
    EXPECT_EQ(lines[16], "    VendName    =   \"Northwind Automation\"; ");

    DeviceFileInstallation::fitBus("c5793-dn", 0, 5);
    // Loading again on the same dialog has to undo what the first load left, here the visible
    // warning.
    dialog.Form_Load();
    EXPECT_TRUE(dialog.lblGSDWarning->isHidden());

    // A bus module without a description file: the caption falls back to a general text, the text
    // is a single blank, and there is nothing to save.
    DeviceFileInstallation::fitBus("c5793-nf", 0, 5);
    dialog.Form_Load();
    EXPECT_EQ(dialog.windowTitle(), LangText("GSD1"));
    EXPECT_EQ(dialog.text(), " ");
    EXPECT_TRUE(dialog.cmdSave->isHidden());
}

TEST_F(DeviceFileWindows, SaveWritesTheEditedText)
{
    DeviceFileInstallation::fitBus("c5793-pb", 1, 0);
    State().PLCProductName = "Kestrel KX-20";
    frmGSDEdit dialog(nullptr);
    dialog.Form_Load();
    dialog.show();
    dialog.rtfProfiBusGSD->setFocus();
    // The typed text has to go behind the last line; the check on the end of the file relies on
    // it.
    dialog.rtfProfiBusGSD->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog.rtfProfiBusGSD, "; edited");
    QTest::keyClick(dialog.rtfProfiBusGSD, Qt::Key_Return);
    const QString path = fixture.install.path("edited.gsd");
    // The answer is queued before the click, because the save dialog is asked for within click().
    fixture.prompter.answerFile(path);
    dialog.cmdSave->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Opened without the Text flag, so the line ends arrive as they stand in the file and the
    // checks can tell CR LF from a bare LF.
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("#Profibus_DP\r\n;\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nVendor_Name         = \"Kestrel Systems\"\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\nEndModule\r\n;\r\n; edited\r\n")) << bytes.right(40).toStdString();
    // Each CR LF also counts as one LF, so the two counts differ as soon as a single LF stands
    // without its CR.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_TRUE(dialog.isVisible()); // the dialog stays open
    f.close();

    // Saved again onto that file, with the real boxes: Esc and the close box
    // on the replace question choose nothing; No, then Cancel in the dialog.
    QTest::keyClicks(dialog.rtfProfiBusGSD, "; again");
    RealBoxes boxes;
    // Two answers, because No on the replace question leads back to the file dialog: the first
    // names the existing file, the second, an empty name, cancels and so ends the save.
    boxes.answerFile(path);
    boxes.answerFile(QString());
    ExpectStayedOpen(EscOnEveryBox([&] { dialog.cmdSave->click(); }, {QMessageBox::No}), {LangText("SAVE1")});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The editor now holds "; again" as well, so a replaced file would differ from the bytes read
    // before.
    EXPECT_EQ(f.readAll(), bytes);
    f.close();

    // Enter alone on the replace question keeps the file too.
    boxes.answerFile(path);
    boxes.answerFile(QString());
    // Enter presses the default button, so this holds only while the default is the answer that
    // keeps the file. One box is expected, since the second file answer cancels before another
    // question can come.
    EXPECT_EQ(EnterOnEveryBox([&] { dialog.cmdSave->click(); }).size(), 1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// The save dialog proposes the file name that the dialog's caption shows.
TEST_F(DeviceFileWindows, SaveProposesTheNameInTheCaption)
{
    DeviceFileInstallation::fitBus("c5793-dn", 0, 0);
    State().PLCProductName = "NW-500 Controller";
    frmGSDEdit dialog(nullptr);
    dialog.Form_Load();
    ASSERT_EQ(dialog.windowTitle(), "5793 (C5793-DN).eds");
    fixture.prompter.answerFile(QString()); // cancelled
    dialog.cmdSave->click();
    // The request is logged even though it was cancelled, so the proposed name can be read without
    // a file being written.
    ASSERT_EQ(fixture.prompter.shown.size(), 1);
    EXPECT_EQ(fixture.prompter.shown[0].kind, "save");
    EXPECT_EQ(fixture.prompter.shown[0].dialog.fileName, "5793 (C5793-DN).eds");
}

TEST_F(DeviceFileWindows, EscapeAndExitClose)
{
    DeviceFileInstallation::fitBus("c5793-ei", 3, 7);
    for (const char* how : {"escape", "exit", "close box"}) {
        // Set by the callback. Without it a dialog that didn't open at all would pass, as the
        // checks inside would not run.
        bool seen = false;
        onEveryModal([&] { ShowDeviceDescriptionDialog(host); },
                     [&](QWidget* modal) {
                         auto* dialog = qobject_cast<frmGSDEdit*>(modal);
                         ASSERT_TRUE(dialog);
                         seen = true;
                         // Compared as QLatin1String because == on two char pointers would compare
                         // addresses, not letters.
                         if (QLatin1String(how) == QLatin1String("escape")) {
                             // The key goes to the text editor, where the focus is while a user
                             // types: Escape has to close the dialog from there as well.
                             dialog->rtfProfiBusGSD->setFocus();
                             QTest::keyClick(dialog->rtfProfiBusGSD, Qt::Key_Escape);
                         } else if (QLatin1String(how) == QLatin1String("exit")) {
                             dialog->cmdExit->click();
                         } else {
                             dialog->close();
                         }
                     });
        EXPECT_TRUE(seen) << how;
        EXPECT_FALSE(QApplication::activeModalWidget()) << how;
    }
}

TEST_F(DeviceFileWindows, WizardListsProductsAndShowsTheVendorOfTheBusType)
{
    // Written in mixed case, where other tests use "c5793-pb": the vendor codes expected below
    // have to be found all the same.
    DeviceFileInstallation::fitBus("C5793-Pb", 1, 1);
    WizPLCDetails w(nullptr);
    w.Form_Load();
    w.show();
    EXPECT_EQ(w.title()->text(), LangText("PLC4"));
    EXPECT_EQ(w.lbl1->text(), LangText("PLC2"));
    EXPECT_EQ(w.description()->text(), LangText("PLC3"));
    // Stops the test before items are read by index from a shorter list.
    ASSERT_EQ(w.ProductName->count(), 4);
    EXPECT_EQ(w.ProductName->itemText(0), "NW-500 Controller");
    EXPECT_EQ(w.ProductName->itemText(2), "NW-510 Controller");
    EXPECT_EQ(w.ProductName->currentText(), "Plover PL-7"); // the last one
    EXPECT_EQ(frame(w), "Screen1");
    // The first screen has no way back, and Finish stays disabled until the last screen.
    EXPECT_EQ(buttons(w), "-N-");

    QTest::keyClick(&w, Qt::Key_Return); // Enter presses Next
    EXPECT_EQ(frame(w), "Screen2");
    EXPECT_EQ(w.description()->text(), LangText("PLC8"));
    EXPECT_EQ(w.lblscreen2lbl1->text(), LangText("PLC6"));
    // The code and name belong to the last product of the list, which was selected on loading and
    // not touched.
    EXPECT_EQ(w.VCode->text(), "0x0058");
    EXPECT_EQ(w.VName->text(), "Plover Industrial");
    EXPECT_EQ(buttons(w), "BN-");

    // Back, another product, Next.
    w.cmdCalibPrev->click();
    EXPECT_EQ(frame(w), "Screen1");
    // Screen 2 has already been filled once. Choosing item 2 and pressing Next has to replace
    // 0x0058 with 0x0265 rather than keep the values of the first visit.
    w.ProductName->setCurrentIndex(2);
    w.cmdCalibNext->click();
    EXPECT_EQ(w.VCode->text(), "0x0265");
    EXPECT_EQ(w.VName->text(), "Northwind Automation Ltd");

    w.cmdCalibNext->click();
    EXPECT_EQ(frame(w), "Screen3");
    EXPECT_EQ(w.description()->text(), LangText("PLC9"));
    EXPECT_EQ(buttons(w), "B-F");
}

TEST_F(DeviceFileWindows, WizardCancelKeepsTheProduct)
{
    DeviceFileInstallation::fitBus("c5793-co", 1, 1);
    for (const char* how : {"cancel", "escape"}) {
        // Set again in each round, so that the second way of leaving doesn't depend on what the
        // first left behind.
        State().PLCProductName = "Kestrel KX-20";
        WizPLCDetails w(nullptr);
        w.Form_Load();
        w.show();
        // Item 0 is another product than the stored one, so a choice that was stored despite the
        // cancel would show in the check below.
        w.ProductName->setCurrentIndex(0);
        w.cmdCalibNext->click();
        // The second Next leads to the last screen, where Finish is enabled: cancelling there must
        // still drop the choice.
        w.cmdCalibNext->click();
        if (QLatin1String(how) == QLatin1String("cancel"))
            w.cmdCalibCancel->click();
        else
            QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(w.result(), QDialog::Rejected) << how;
        EXPECT_EQ(State().PLCProductName, "Kestrel KX-20") << how;
    }
}

TEST_F(DeviceFileWindows, FinishStoresTheProductThenOpensTheDialog)
{
    // Comes before the calls through Hooks() below, which are expected to open the wizard and the
    // dialog.
    InstallDeviceFiles();
    DeviceFileInstallation::fitBus("c5793-dn", 10, 6);
    QString dialogTitle, vendorLine;
    // The callback meets two windows in turn, first the wizard and, after its Finish, the
    // description dialog. The casts tell them apart, and each window is closed so that the call
    // can return.
    onEveryModal([&] { Hooks().ShowPLCDetails(host); },
                 [&](QWidget* modal) {
                     if (auto* w = qobject_cast<WizPLCDetails*>(modal)) {
                         w->ProductName->setCurrentIndex(1); // Kestrel KX-20
                         w->cmdCalibNext->click();
                         w->cmdCalibNext->click();
                         w->cmdCalibFinish->click();
                     } else if (auto* d = qobject_cast<frmGSDEdit*>(modal)) {
                         dialogTitle = d->windowTitle();
                         vendorLine = d->text().split('\n').value(15);
                         d->cmdExit->click();
                     }
                 });
    EXPECT_EQ(State().PLCProductName, "Kestrel KX-20");
    EXPECT_EQ(dialogTitle, "5793 (C5793-DN).eds");
    EXPECT_EQ(vendorLine, "    VendCode    =   1033;");
    // Choosing a product is not a change to the configuration.
    EXPECT_FALSE(Flags().ConfigurationModified);

    // The editor's hook opens the dialog directly.
    dialogTitle.clear();
    // The title was cleared just before, so the check below can't pass on the value left by the
    // first dialog.
    onEveryModal([&] { Hooks().ShowGSDEditor(host); },
                 [&](QWidget* modal) {
                     if (auto* d = qobject_cast<frmGSDEdit*>(modal)) {
                         dialogTitle = d->windowTitle();
                         d->reject();
                     }
                 });
    EXPECT_EQ(dialogTitle, "5793 (C5793-DN).eds");
}

TEST_F(DeviceFileWindows, WizardWithoutVendorFile)
{
    DeviceFileInstallation::fitBus("c5793-dn", 1, 1);
    // Removed before Form_Load(), which then reports the file that it can't read.
    QFile::remove(fixture.vendorFile());
    State().PLCProductName = "Kestrel KX-20";
    WizPLCDetails w(nullptr);
    w.Form_Load();
    EXPECT_EQ(
        fixture.prompter.boxTexts(),
        QStringList({"Failed to load xml data from file.\r\n" + fixture.install.path("data/core/En/vender_details.xml")
                     + "\r\nWithout it no PLC product can be chosen and no device description file is made."}));
    // No screen is chosen after the failed load; 0 stands for that, and Next counts up from it to
    // 1.
    EXPECT_EQ(w.screen(), 0);
    EXPECT_EQ(w.ProductName->count(), 0);
    // Next shows screen 1.
    w.cmdCalibNext->click();
    EXPECT_EQ(w.screen(), 1);
    EXPECT_EQ(frame(w), "Screen1");
    // Finish stores the empty product.
    WizPLCDetails w2(nullptr);
    w2.Form_Load();
    // A click on a disabled button does nothing, so without this check a failure below would point
    // to the wrong cause.
    ASSERT_TRUE(w2.cmdCalibFinish->isEnabled());
    w2.cmdCalibFinish->click();
    EXPECT_EQ(w2.result(), QDialog::Accepted);
    // The empty list gives an empty name, and that replaces the product stored before.
    EXPECT_EQ(State().PLCProductName, "");
}

TEST_F(DeviceFileWindows, PrintGoesToThePrinterWithTheMargins)
{
    QTemporaryDir out;
    const QString pdf = out.filePath("gsd.pdf");
    // Puts a printer that writes a PDF in place of the real one, so the printed text can be read
    // back. The lambda refers to the local path, so it may be called only while this test runs.
    PrintSeams().makePrinter = [&] { return a4PdfPrinter(pdf); };
    PrintState& p = Printing();
    p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = 20;
    DeviceFileInstallation::fitBus("c5793-pb", 70, 6);
    frmGSDEdit dialog(nullptr);
    dialog.Form_Load();
    dialog.cmdPrint->click();
    // A print that works shows no box. It also means that the box found after the second print
    // comes from that print alone.
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    // Also false when pdftotext could not be started, so the test needs that tool on the path.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("#Profibus_DP")) << printed.left(200).toStdString();
    EXPECT_TRUE(printed.contains("Module = \"Write Parameters 4\" 0x80, 0x0B")) << printed.right(300).toStdString();
    // trimmed() also takes off the form feed that pdftotext puts after each page.
    EXPECT_TRUE(printed.trimmed().endsWith(";"));

    // A margin beyond 16 bits of twips prints nothing and is reported.
    QFile::remove(pdf);
    // A margin of 20 is 1140 twips in the page count test below, so one unit is 57 twips. 575
    // gives 32775, just past the 32767 that a signed 16-bit number can hold; 574 would give 32718
    // and still fit.
    p.MarginTop = 575;
    dialog.cmdPrint->click();
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList({"Error In ErrGSDEditPrintClickHandler"}));
    // The PDF of the first print was removed, so a file found here could only come from the
    // second.
    EXPECT_FALSE(QFile::exists(pdf));
}

// A line longer than the page is wide goes on indented on the next printed
// line, never back at the left margin where it would read as a line of its
// own.
TEST_F(DeviceFileWindows, ALongLineContinuesIndentedInThePrint)
{
    QTemporaryDir out;
    const QString shots = qEnvironmentVariable("CONFIGURATOR_SHOTS");
    // With the variable set, the PDF goes to that folder and can be looked at afterwards;
    // otherwise it disappears with the temporary folder.
    const QString pdf = shots.isEmpty() ? out.filePath("long.pdf") : shots + "/device-file-long-line.pdf";
    PrintSeams().makePrinter = [&] { return a4PdfPrinter(pdf); };
    PrintState& p = Printing();
    p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = 20;
    DeviceFileInstallation::fitBus("c5793-pb", 70, 6);
    frmGSDEdit dialog(nullptr);
    dialog.Form_Load();
    QStringList tokens;
    // Nineteen tokens of four characters and eighteen blanks between them make 76 + 18 = 94
    // characters. Each token is different, so its place on the page can be looked up by its text.
    for (int i = 1; i <= 19; ++i)
        tokens << QString("t%1").arg(i, 3, 10, QChar('0'));
    const QString longLine = tokens.join(' '); // 94 characters
    ASSERT_EQ(longLine.size(), 94);
    dialog.rtfProfiBusGSD->setPlainText("#Profibus_DP\n" + longLine + "\nEndModule\n");
    dialog.cmdPrint->click();
    const QVector<PdfFile::Page> pages = PdfFile::words(pdf);
    ASSERT_FALSE(pages.isEmpty());
    QHash<QString, QRectF> box;
    for (const PdfFile::Word& w : pages[0].words)
        box.insert(w.text, w.box);
    // Checked first because operator[] on a QHash adds an empty rectangle for a missing word, and
    // the measurements below would then be taken from zeros.
    ASSERT_TRUE(box.contains("#Profibus_DP") && box.contains("t001") && box.contains("t019"));
    const double left = box["#Profibus_DP"].left();
    // "t001" has four characters, so a quarter of its width is the width of one.
    const double charWidth = box["t001"].width() / 4;
    EXPECT_NEAR(box["t001"].left(), left, 1.0);
    EXPECT_NEAR(box["EndModule"].left(), left, 1.0);
    // The first token on a printed line of its own after t001's.
    QString continuation;
    // The tokens are in reading order, so the first one that lies lower than t001 begins the
    // continuation. The extra 1 keeps small differences in height on the same line from counting
    // as a new line.
    for (const QString& t : tokens)
        if (box[t].top() > box["t001"].top() + 1) {
            continuation = t;
            break;
        }
    ASSERT_FALSE(continuation.isEmpty()) << "the 94-character line fits the page: no continuation to look at";
    // The indent is four characters. With a tolerance of half a character, an indent of three or
    // five fails, and so does a return to the left margin.
    EXPECT_NEAR(box[continuation].left(), left + 4 * charWidth, charWidth / 2) << continuation.toStdString();
}

// A description of several pages whose long lines go on over the page
// breaks: every word printed once, inside the margins, on as many pages as
// the layout counts.
TEST_F(DeviceFileWindows, ALongDescriptionPrintsEveryWordOnceInsideTheMargins)
{
    QTemporaryDir out;
    const QString pdf = out.filePath("pages.pdf");
    PrintSeams().makePrinter = [&] { return a4PdfPrinter(pdf); };
    PrintState& p = Printing();
    p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = 20;
    DeviceFileInstallation::fitBus("c5793-pb", 70, 6);
    frmGSDEdit dialog(nullptr);
    dialog.Form_Load();
    QStringList lines;
    // i % 4 gives 0, 5, 10 or 15 words behind the module name, which makes lines of 10, 55, 100 or
    // 145 characters. The last two are longer than the 94 characters that already need a second
    // printed line in the test above.
    for (int i = 1; i <= 80; ++i) {
        QString line = QString("Module_%1").arg(i, 3, 10, QChar('0'));
        // Line and word number are part of each word, as in "m003_14,", so no two words are equal
        // and a lost or repeated one can be named.
        for (int k = 0; k < 5 * (i % 4); ++k)
            line += QString(" m%1_%2,").arg(i, 3, 10, QChar('0')).arg(k, 2, 10, QChar('0'));
        lines << line;
    }
    dialog.rtfProfiBusGSD->setPlainText(lines.join('\n'));
    dialog.cmdPrint->click();
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());

    const auto doc = LogDocument(dialog.text());
    auto printer = a4PdfPrinter();
    // The same text is laid out a second time, apart from the print, to learn the page count. The
    // four 1140s are the margin of 20 in twips and have to follow the values set above.
    const int pages = PagedText(*doc, *printer, {1140, 1140, 1140, 1140}).pageCount();
    // On a single page no line could go on over a page break, and the test would prove nothing
    // about that.
    ASSERT_GT(pages, 1);
    EXPECT_EQ(PdfFile::renderedPages(pdf), pages);
    const QStringList outside = PdfFile::wordsOutsideMargins(pdf, 20);
    EXPECT_TRUE(outside.isEmpty()) << outside.join('\n').toStdString();
    QStringList printed;
    for (const PdfFile::Page& page : PdfFile::words(pdf))
        for (const PdfFile::Word& w : page.words)
            printed << w.text;
    // Each word of the text takes one copy out of the printed list. A word that wasn't printed
    // fails here, and a second copy stays in the list for the last check. The order of the words
    // is not compared.
    for (const QString& w : dialog.text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        EXPECT_TRUE(printed.removeOne(w)) << "not printed: " << w.toStdString();
    EXPECT_TRUE(printed.isEmpty()) << "printed twice: " << printed.join(' ').toStdString();
}

// Screenshots under X: the PLC product wizard's three screens, and the
// dialog of each bus type on its sample system (tools/shot-device-files.sh).
class DeviceFileShots : public ::testing::Test {
protected:
    // A skip in SetUp() keeps the test body from running, so an ordinary offscreen run takes no
    // pictures.
    void SetUp() override
    {
        folder = qEnvironmentVariable("CONFIGURATOR_SHOTS");
        if (folder.isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "set CONFIGURATOR_SHOTS and run under X (tools/shot-device-files.sh)";
    }
    void shot(const QString& name)
    {
        // Ten rounds of 30 ms, about 0.3 seconds in all, give the window time to appear and be
        // painted before the screen is grabbed.
        for (int k = 0; k < 10; ++k) {
            QApplication::processEvents();
            QTest::qWait(30);
        }
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        // Only the upper left 800 by 600 of the screen is kept, so a window has to be moved near
        // that corner before its shot. Saving fails, and the test with it, if the folder doesn't
        // exist.
        EXPECT_TRUE(screen.copy(0, 0, 800, 600).save(folder + "/" + name + ".png")) << name.toStdString();
    }
    QString folder;
    DeviceFileInstallation fixture;
};

TEST_F(DeviceFileShots, WizardAndDialogs)
{
    ASSERT_TRUE(fixture.openSample("full-system-co.qrv"));
    {
        WizPLCDetails w(nullptr);
        w.Form_Load();
        w.move(40, 40);
        w.show();
        for (int n = 1; n <= 3; ++n) {
            shot(QString("plc-wizard-%1").arg(n));
            // Pressed after the first and second shot only; the third screen is the last one.
            if (n < 3)
                w.cmdCalibNext->click();
        }
        w.reject();
    }
    for (const char* bus : {"dn", "ei", "pb", "co"}) {
        ASSERT_TRUE(fixture.openSample(QString("full-system-%1.qrv").arg(bus)));
        State().PLCProductName = "NW-500 Controller"; // an open clears it
        // Created after the sample is opened and the product set, because Form_Load() makes the
        // text from the state at that moment.
        frmGSDEdit dialog(nullptr);
        dialog.Form_Load();
        dialog.move(20, 20);
        dialog.show();
        shot(QString("dialog-%1").arg(bus));
        dialog.reject();
    }
    // No data assembly: the warning.
    Assemblies().RDALength = Assemblies().WDALength = 0;
    // The state is still that of the last sample of the loop, the "co" one, with its product; only
    // the two lengths were set to zero.
    frmGSDEdit dialog(nullptr);
    dialog.Form_Load();
    dialog.move(20, 20);
    dialog.show();
    shot("dialog-co-no-data");
    dialog.reject();
}

TEST_F(DeviceFileWindows, WizardLookedAtThenFinishedRecordsTheShownProductOnly)
{
    // Every screen walked by Enter and the mouse, nothing chosen: Finish
    // records the product the list showed, and no stored value changes.
    DeviceFileInstallation::fitBus("C5793-Pb", 1, 1);
    // Emptied so that the name found at the end can only have come from Finish.
    State().PLCProductName.clear();
    Flags().ConfigurationModified = false;
    // Taken before the wizard is created, so a value changed by merely loading it would be noticed
    // too.
    const QStringList before = StoredValues();
    WizPLCDetails w(nullptr);
    w.Form_Load();
    ASSERT_TRUE(ShowActive(w));
    const QStringList seen = WalkAndFinish(w);
    // Three screens forward, two back to the first, and two forward again. The buttons have to be
    // the same each time a screen is reached.
    EXPECT_EQ(seen, QStringList({"Screen1 -N-", "Screen2 BN-", "Screen3 B-F", "Screen2 BN-", "Screen1 -N-",
                                 "Screen2 BN-", "Screen3 B-F"}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.VCode->text(), "0x0058");
    // The last product of the list, which the wizard selects by itself on loading.
    EXPECT_EQ(State().PLCProductName, "Plover PL-7");
    // The product name did change, from empty to "Plover PL-7", so an empty list here means that
    // it doesn't count among the stored values.
    EXPECT_EQ(ChangedValues(before), QStringList());
    EXPECT_FALSE(Flags().ConfigurationModified);
}
