#include "reports/forms/frmShowSummary.h"

#include "model/ProgramState.h"
#include "platform/forms/ButtonKeys.h"
#include "platform/forms/ViewHost.h"
#include "reports/SaveCopy.h"
#include "reports/Summary.h"
#include "reports/forms/FormText.h"
#include "reports/forms/RichTextPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

using ReportForms::pixels;

frmShowSummary::frmShowSummary(ViewHost& host, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowSummary"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(pixels(10785), pixels(7800));
    setWindowTitle(LangText(QStringLiteral("GSD1")));

    DAsummary = new QTextBrowser(this);
    DAsummary->setObjectName(QStringLiteral("DAsummary"));
    DAsummary->setGeometry(0, 0, pixels(10815), pixels(7095));
    DAsummary->setOpenLinks(false);
    // Lines break between words only: a narrow column ("Decimal" in the
    // printed page) widens to its longest word instead of splitting it.
    DAsummary->setWordWrapMode(QTextOption::WordWrap);
    cmdSave = new QPushButton(LangText(QStringLiteral("GSD3")), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(pixels(7920), pixels(7320), pixels(850), pixels(375));
    cmdPrint = new QPushButton(LangText(QStringLiteral("GSD4")), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(pixels(8880), pixels(7320), pixels(850), pixels(375));
    cmdExit = new QPushButton(LangText(QStringLiteral("GSD5")), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(pixels(9840), pixels(7320), pixels(850), pixels(375));
    for (QPushButton* b : {cmdSave, cmdPrint, cmdExit}) {
        b->setAutoDefault(false);
        PressedByReturnWhenFocused(b);
    }

    connect(cmdSave, &QPushButton::clicked, this, &frmShowSummary::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmShowSummary::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    BusyGuard busy(host);
    page_ = buildSummaryHtml(SummaryStampOf(PrintingNow()));
    const SummaryWrite written = WriteSummaryFile(page_);
    if (written.ok) {
        pageFile_ = written.path;
    } else {
        const QString where =
            written.path.isEmpty() ? QString() : QStringLiteral(" to ") + QDir::toNativeSeparators(written.path);
        Prompt::msgBox(QStringLiteral("The summary page could not be written%1: %2.\r\nIt is shown from memory; Save "
                                      "and Print work as usual.")
                           .arg(where, written.reason),
                       Prompt::OKOnly | Prompt::Exclamation);
    }
    DAsummary->setHtml(SummaryViewHtml(page_));
}

QString SummaryViewHtml(const QString& page)
{
    // The page view lays a table's height out as a fixed height, which would
    // draw the read table over the lengths table; a web browser takes it as
    // a least height. The page file keeps it.
    QString shown = page;
    shown.replace(QStringLiteral("<table width=\"672\" height=\"70\" border=\"0\">"),
                  QStringLiteral("<table width=\"672\" border=\"0\">"));
    return shown;
}

void frmShowSummary::cmdSave_Click()
{
    // The copy is proposed under the page file's own name.
    SaveGeneratedCopy(SummaryFileBytes(page_), QStringLiteral("htm"), cdlgSavesummaryFile,
                      QFileInfo(QString(SummaryFilePath()).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
}

void frmShowSummary::cmdPrint_Click()
{
    // The page prints as the page view lays it out, inside margins of 20 mm
    // of its own (the page-setup margins play no part), cut into pages as
    // every printed text is.
    constexpr qint32 MarginTwips = 20 * 57;
    std::unique_ptr<QPrinter> printer = DefaultPrinter();
    if (!printer)
        return;
    PrinterChoice choice;
    if (!ChoosePrinter(*printer, 0, choice, this))
        return;
    PrintRichText(*DAsummary->document(), *printer, {MarginTwips, MarginTwips, MarginTwips, MarginTwips});
}

void ShowSummary(ViewHost& host)
{
    frmShowSummary dialog(host, host.window());
    dialog.exec();
}
