/*
 * Shows the diagnostics log page by page as laid out for the default printer, and prints it. The
 * constructor does most of the work: it turns the log into a document, counts its pages with
 * PagedText and has the preview widget paint them through paintPages, after which page and zoom
 * choices only move the view. The index of cboPageNo is the record of the current page, zoomLevel_
 * that of the zoom. Printing runs through DocPrintProc, which asks for a printer and counts the
 * pages again for it. The menu prints through a preview that is built but not shown.
 */
#include "reports/forms/frmPreview.h"

#include "model/ErrorReporting.h"
#include "model/HelpTopics.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/forms/ButtonKeys.h"
#include "platform/forms/ViewHost.h"
#include "reports/PrintState.h"
#include "reports/forms/FormText.h"
#include "reports/forms/RichTextPrinting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

using namespace ReportForms;

namespace {

// The order matters: the entry at index i stands for zoom level i + 1, and zoomFactor's cases have
// to follow the same order.
const char* const ZoomEntries[] = {"150", "57", "75", "50", "25"};

// Page count, painting and printing all take their margins from here, so that they break the text
// alike on the same paper.
MarginsTwips previewMargins()
{
    // The margins are at most 35 % of the paper each, so they always fit in
    // 16 bits of twips; a margin that did not would count as none.
    return PageSetupMarginsTwips().value_or(MarginsTwips {});
}

} // namespace

// Factors are relative to 57 %, which is drawn at 1.0: 75 gives 75/57 = 1.32 and 25 gives 0.44.
// Level 1 takes the square root, so 150/57 = 2.63 becomes 1.62. A level outside 1 to 5 gives 0,
// which setZoomLevel keeps away from the widget.
double frmPreview::zoomFactor(int level)
{
    switch (level) {
    case 1: return std::sqrt(150.0 / 57.0);
    case 2: return 1.0;
    case 3: return 75.0 / 57.0;
    case 4: return 50.0 / 57.0;
    case 5: return 25.0 / 57.0;
    default: return 0;
    }
}

frmPreview::frmPreview(ViewHost& host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(caption("FRM6", QStringLiteral("Preview")));
    resize(int(9630 / TwipsPerPixel), int(6450 / TwipsPerPixel));
    setSizeGripEnabled(true);

    auto button = [this](const char* name, const char* key, const QString& designed) {
        auto* b = new QPushButton(caption(key, designed), this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, Return pressed elsewhere in the dialog, such as in a combo box,
        // does not click one of these buttons.
        b->setAutoDefault(false);
        PressedByReturnWhenFocused(b);
        return b;
    };
    cmdPrint = button("cmdPrint", "ME8", QStringLiteral("Print"));
    cmdNextPage = button("cmdNextPage", "PP1", QStringLiteral("Next"));
    cmdPrevPage = button("cmdPrevPage", "PP2", QStringLiteral("Previous"));
    cmdZoomIn = button("cmdZoomIn", "PP3", QStringLiteral("Zoom In"));
    cmdZoomOut = button("cmdZoomOut", "PP4", QStringLiteral("Zoom Out"));
    cmdClose = button("cmdClose", "COMM6", QStringLiteral("Close"));
    cboScale = new QComboBox(this);
    cboScale->setObjectName(QStringLiteral("cboScale"));
    cboPageNo = new QComboBox(this);
    cboPageNo->setObjectName(QStringLiteral("cboPageNo"));

    auto* row = new QHBoxLayout;
    for (QWidget* w :
         {static_cast<QWidget*>(cmdPrint), static_cast<QWidget*>(cmdNextPage), static_cast<QWidget*>(cmdPrevPage),
          static_cast<QWidget*>(cmdZoomIn), static_cast<QWidget*>(cmdZoomOut), static_cast<QWidget*>(cmdClose)})
        row->addWidget(w);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    row->addWidget(cboScale);
    row->addWidget(new QLabel(QStringLiteral("#"), this));
    row->addWidget(cboPageNo);
    row->addStretch();

    // The pages are laid out for the default printer's paper.
    printer_ = DefaultPrinter();
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setFullPage(true);
    PicZ = new QPrintPreviewWidget(printer_.get(), this);
    PicZ->setObjectName(QStringLiteral("PicZ"));
    PicZ->setViewMode(QPrintPreviewWidget::SinglePageView);
    QPalette grey = PicZ->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    PicZ->setPalette(grey);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    panel1 = new QLabel(stBar);
    panel2 = new QLabel(stBar);
    stBar->addWidget(panel1, 1);
    stBar->addWidget(panel2, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 0);
    outer->setSpacing(2);
    row->setContentsMargins(4, 0, 4, 0);
    outer->addLayout(row);
    outer->addWidget(PicZ, 1);
    outer->addWidget(stBar);

    // The preparation: the page count, the page list on page 1, level 5.
    PrepareHeaderAndFooter(PrintingNow);
    Printing().PrintFromPreview = false;
    doc_ = LogDocument(DiagnosticsLogText());
    {
        // The inner block ends the busy state, and frees the trial layout, as soon as the pages
        // are counted.
        BusyGuard busy(host_);
        const PagedText paged(*doc_, *printer_, previewMargins());
        totalPages_ = paged.pageCount();
    }
    panel2->setText(QStringLiteral("Total Pages: ") + QString::number(totalPages_));
    // PagedText counts at least one page, so the list is not empty even for an empty log, and
    // currentPage() starts at 1.
    for (int p = 1; p <= totalPages_; ++p)
        cboPageNo->addItem(QString::number(p));
    cboPageNo->setCurrentIndex(0);
    panel1->setText(QStringLiteral("Page ") + cboPageNo->currentText());
    for (const char* entry : ZoomEntries)
        cboScale->addItem(QString::fromLatin1(entry));
    setZoomLevel(5);
    updatePageButtons();

    // Connected before updatePreview(), which emits paintRequested to get its pages and would
    // otherwise come out blank. previewChanged is connected after it, so that building the preview
    // does not move the chosen page.
    connect(PicZ, &QPrintPreviewWidget::paintRequested, this, &frmPreview::paintPages);
    // The pages are drawn now, once; page and zoom changes only show them.
    PicZ->updatePreview();
    connect(PicZ, &QPrintPreviewWidget::previewChanged, this, &frmPreview::followPreview);
    // activated is emitted for the user's choice only, so the setCurrentIndex calls in pageChosen
    // and setZoomLevel do not come back here.
    connect(cboPageNo, qOverload<int>(&QComboBox::activated), this, &frmPreview::pageChosen);
    connect(cboScale, qOverload<int>(&QComboBox::activated), this, [this](int index) { setZoomLevel(index + 1); });
    // pageChosen takes an index from 0 while currentPage() counts from 1. On page 3, Previous
    // passes 3 - 2 = 1, the index of page 2, and Next passes 3, the index of page 4.
    connect(cmdPrevPage, &QPushButton::clicked, this, [this] {
        if (totalPages_ > 1 && currentPage() > 1)
            pageChosen(currentPage() - 2);
    });
    connect(cmdNextPage, &QPushButton::clicked, this, [this] {
        if (totalPages_ > 1 && currentPage() < totalPages_)
            pageChosen(currentPage());
    });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] {
        if (zoomLevel_ > 1)
            setZoomLevel(zoomLevel_ - 1);
    });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] {
        if (zoomLevel_ < 5)
            setZoomLevel(zoomLevel_ + 1);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPreview::cmdPrint_Click);
}

frmPreview::~frmPreview() = default;

int frmPreview::currentPage() const { return cboPageNo->currentIndex() + 1; }

// Lays the text out again for the printer the widget hands over. Opening the painter begins the
// first page, so newPage() is called only from the second on; calling it for page 1 would put a
// blank sheet in front.
void frmPreview::paintPages(QPrinter* printer)
{
    printer->setFullPage(true);
    const PagedText paged(*doc_, *printer, previewMargins());
    QPainter painter(printer);
    for (int p = 1; p <= paged.pageCount(); ++p) {
        if (p > 1)
            printer->newPage();
        paged.drawPage(painter, p);
    }
}

// Takes an index from 0 and ignores one outside the text. The combo box is set before the view
// moves, so if the move emits previewChanged, followPreview finds the pages equal and stops.
void frmPreview::pageChosen(int index)
{
    if (index < 0 || index >= totalPages_)
        return;
    cboPageNo->setCurrentIndex(index);
    panel1->setText(QStringLiteral("Page ") + cboPageNo->currentText());
    updatePageButtons();
    PicZ->setCurrentPage(index + 1);
}

// The page the user scrolled to becomes the chosen page.
void frmPreview::followPreview()
{
    const int page = PicZ->currentPage();
    if (page < 1 || page > totalPages_ || page == currentPage())
        return;
    cboPageNo->setCurrentIndex(page - 1);
    panel1->setText(QStringLiteral("Page ") + cboPageNo->currentText());
    updatePageButtons();
}

// Keeps the level, the combo box, the two buttons and the view in step. Level 1 is the end for
// zooming in and level 5 for zooming out, where the matching button is disabled.
void frmPreview::setZoomLevel(int level)
{
    if (level < 1 || level > 5)
        return;
    zoomLevel_ = level;
    cboScale->setCurrentIndex(level - 1);
    cmdZoomIn->setEnabled(level != 1);
    cmdZoomOut->setEnabled(level != 5);
    PicZ->setZoomFactor(zoomFactor(level));
}

// Has to run after each change of cboPageNo, as it reads the page from there. Of three pages, page
// 1 disables Previous and page 3 disables Next; a single page disables both.
void frmPreview::updatePageButtons()
{
    const int p = currentPage(), n = totalPages_;
    cmdPrevPage->setEnabled(n != 1 && p != 1);
    cmdNextPage->setEnabled(n != 1 && p != n);
}

// Closes the preview whatever came of the print, cancelled or not. PrintLogFromMenu calls it
// directly on a dialog that was not shown.
void frmPreview::cmdPrint_Click()
{
    Printing().PrintFromPreview = true;
    DocPrintProc();
    close();
}

// Asks for the printer, then for confirmation, and prints the chosen pages. The flag is cleared on
// entry and set again only after PrintRichText succeeds, so each early return leaves it false.
void frmPreview::DocPrintProc()
{
    Printing().PrintFromPreview = false;
    // A printer of its own for the job: what the user changes in the printer dialog does not touch
    // printer_, which the preview is laid out on.
    std::unique_ptr<QPrinter> printer = DefaultPrinter();
    if (!printer)
        return;
    PrinterChoice choice;
    // Called from the menu, the preview is not visible, so the main window serves as the dialog's
    // parent instead.
    if (!ChoosePrinter(*printer, totalPages_, choice, isVisible() ? this : host_.window()))
        return;
    const QWidget* main = host_.window();
    if (main && main->isMinimized()) {
        Prompt::msgBox(QStringLiteral("Cannot proceed with minimized screen"), Prompt::OKOnly);
        return;
    }
    if (Prompt::msgBox(QStringLiteral("Proceed to print"), Prompt::YesNo | Prompt::Question) != Prompt::Yes)
        return;
    // An empty log leaves nothing to print once the pass would start.
    if (doc_->isEmpty())
        return;
    // Set after the dialog and before the layout, since the margins are measured from the paper's
    // edges and not from the printable area.
    printer->setFullPage(true);
    const MarginsTwips margins = previewMargins();
    // The chosen printer may have other paper than the preview's, so totalPages_ may not hold for
    // it; the span is worked out from a fresh count.
    const int pages = PagedText(*doc_, *printer, margins).pageCount();
    const PageSpan span = PagesToPrint(choice.from, choice.to, pages);
    if (span.empty())
        return;
    if (PrintRichText(*doc_, *printer, margins, span))
        Printing().PrintFromPreview = true;
}

void frmPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpKeyDown(KeyF1, QStringLiteral("index.htm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Checks for a usable printer before the preview is built. Without one it returns, showing the two
// boxes only while ShowErrorMessages is 1.
void pPreview(ViewHost& host)
{
    PrepareHeaderAndFooter(PrintingNow);
    const std::unique_ptr<QPrinter> printer = DefaultPrinter();
    if (!printer || !printer->isValid()) {
        if (Flags().ShowErrorMessages == 1) {
            Prompt::msgBox(QStringLiteral("Error In PrintPreviewpPreviewHandler"), Prompt::OKOnly);
            Prompt::msgBox(caption("PP6", QStringLiteral("No printer is available.")),
                           Prompt::OKOnly | Prompt::Critical);
        }
        return;
    }
    frmPreview preview(host, host.window());
    preview.exec();
}

// Building the preview prepares the document and the page count that cmdPrint_Click needs. exec()
// is not called, so only the printing dialogs appear.
void PrintLogFromMenu(ViewHost& host)
{
    frmPreview preview(host, host.window());
    preview.cmdPrint_Click();
}
