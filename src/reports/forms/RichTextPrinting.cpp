#include "reports/forms/RichTextPrinting.h"

#include "model/FileOp.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "reports/PageSetup.h"
#include "reports/PrintedPdf.h"
#include "reports/forms/frmPageSetup.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTemporaryFile>

#include <algorithm>
#include <map>

PrintingSeams& PrintSeams() { return LayerState<PrintingSeams>(); }

namespace {
// Block property: a hanging indent of this many characters when printed.
constexpr int HangingIndentCharacters = QTextFormat::UserProperty + 1;

// Two edges this close count as one: a device pixel (the text layout
// measures in 64ths of one).
constexpr double EdgeTolerance = 1.0;

// The top and bottom of a laid-out line, in device pixels from the text's top.
struct LineSpan {
    double top = 0, bottom = 0;
    int block = 0; // the block's number in the text
};

// Every line of the text (table cells too), by their tops.
std::vector<LineSpan> LineSpans(const QTextDocument& doc)
{
    std::vector<LineSpan> lines;
    QAbstractTextDocumentLayout* documentLayout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        if (!layout || !b.isVisible())
            continue;
        // The block's box puts its layout where the text's frames and table
        // cells place it; the lines are measured from there.
        const double origin = documentLayout->blockBoundingRect(b).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.push_back({origin + line.y(), origin + line.y() + line.height(), b.blockNumber()});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const LineSpan& a, const LineSpan& b) { return a.top < b.top; });
    return lines;
}

// Where each page starts when the lines are cut into pages `height` high.
// A page ends at the lowest line top that fits and that no line crosses (in
// a table, where rows of every cell start together); failing that, at the
// first line that does not fit. None when a page would take no line: a line
// taller than the page.
std::optional<std::vector<double>> PageTops(const std::vector<LineSpan>& lines, double height)
{
    const std::size_t n = lines.size();
    // below[i]: the lowest bottom of lines[0 .. i-1]; a top is a clean page
    // edge when nothing above it reaches past it.
    std::vector<double> below(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        below[i + 1] = std::max(below[i], lines[i].bottom);
    const auto cleanEdge = [&](std::size_t i) {
        return (i == 0 || lines[i - 1].top < lines[i].top - EdgeTolerance) && below[i] <= lines[i].top + EdgeTolerance;
    };

    std::vector<double> tops {0.0};
    std::size_t first = 0; // the first line of the page
    while (below[n] > tops.back() + height + EdgeTolerance) {
        const double top = tops.back();
        const double limit = top + height + EdgeTolerance;
        // The last clean edge below the page's first line and within the page.
        std::size_t next = first;
        for (std::size_t i = first + 1; i < n && lines[i].top <= limit; ++i)
            if (cleanEdge(i))
                next = i;
        if (next == first) {
            // None: the page ends at the first line that does not fit.
            while (next < n && lines[next].bottom <= limit)
                ++next;
            if (lines[next].top <= top + EdgeTolerance)
                return std::nullopt;
        }
        tops.push_back(lines[next].top);
        first = next;
    }
    return tops;
}
} // namespace

QDateTime PrintingNow()
{
    const auto& now = PrintSeams().now;
    return now ? now() : QDateTime::currentDateTime();
}

// ------------------------------------------------------------------ layout

PagedText::PagedText(const QTextDocument& text, QPrinter& printer, MarginsTwips m) : doc_(text.clone())
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double dx = printer.resolution() / 1440.0;
    const double dy = printer.resolution() / 1440.0;
    body_ = QRectF(m.left * dx, m.top * dy, paper.width() - (m.left + m.right) * dx,
                   paper.height() - (m.top + m.bottom) * dy);
    if (body_.width() <= 0 || body_.height() <= 0)
        return;
    doc_->documentLayout()->setPaintDevice(&printer);
    doc_->setDocumentMargin(0);
    // A hanging indent asked for in characters, in the printer's units: the
    // first line of a block at the margin, the lines it wraps onto indented.
    const QVariant hangingChars = doc_->begin().blockFormat().property(HangingIndentCharacters);
    if (hangingChars.isValid()) {
        const qreal indent =
            hangingChars.toInt() * QFontMetricsF(doc_->defaultFont(), &printer).horizontalAdvance(QLatin1Char('0'));
        QTextCursor cursor(doc_.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat hanging;
        hanging.setLeftMargin(indent);
        hanging.setTextIndent(-indent);
        cursor.mergeBlockFormat(hanging);
    }
    // The text is laid out as one long page the width of the body and cut
    // into pages here, between lines (the text layout's own pages may leave
    // a line across a page's lower edge).
    doc_->setTextWidth(body_.width());
    // A text wider than the body (a table of fixed width, a word longer than
    // a line) is printed smaller, as wide as the body.
    const double wide = doc_->documentLayout()->documentSize().width();
    if (wide > body_.width() + EdgeTolerance) {
        scale_ = body_.width() / wide;
        doc_->setTextWidth(body_.width() / scale_);
    }
    const std::vector<LineSpan> lines = LineSpans(*doc_);
    std::optional<std::vector<double>> tops = PageTops(lines, body_.height() / scale_);
    fits_ = tops.has_value();
    if (!fits_)
        return;
    pageTops_ = std::move(*tops);
    // The blocks whose lines go on over a page break, with their pages.
    std::map<int, std::pair<int, int>> pagesOf;
    for (const LineSpan& line : lines) {
        const int page = pageOf(line.top);
        const auto [it, added] = pagesOf.try_emplace(line.block, page, page);
        it->second.first = std::min(it->second.first, page);
        it->second.second = std::max(it->second.second, page);
    }
    for (const auto& [block, pages] : pagesOf)
        if (pages.first != pages.second)
            brokenBlocks_.push_back({block, pages.first, pages.second});
}

PagedText::~PagedText() = default;

int PagedText::pageCount() const { return fits_ ? int(pageTops_.size()) : 1; }

int PagedText::pageOf(double y) const
{
    const auto above = std::upper_bound(pageTops_.begin(), pageTops_.end(), y + EdgeTolerance);
    return std::max(1, int(above - pageTops_.begin()));
}

void PagedText::drawPage(QPainter& painter, int page) const
{
    if (!fits_ || page < 1 || page > pageCount())
        return;
    const double top = pageTops_[page - 1];
    const double height = body_.height() / scale_;
    const double bottom = page < pageCount() ? std::min(pageTops_[page], top + height) : top + height;
    const QRectF band(0, top, body_.width() / scale_, bottom - top);
    painter.save();
    painter.translate(body_.left(), body_.top());
    painter.scale(scale_, scale_);
    painter.translate(0, -top);
    painter.setClipRect(band);
    painter.setPen(Qt::black);
    // A block that goes on over a page break is drawn here line by line,
    // each line on its own page; the text layout would draw the whole block
    // on every page it reaches (the painter's clip would hide the lines of
    // the other pages, but their text would still be in the print).
    std::vector<QTextBlock> broken;
    for (const BrokenBlock& b : brokenBlocks_) {
        if (b.firstPage <= page && page <= b.lastPage) {
            broken.push_back(doc_->findBlockByNumber(b.block));
            broken.back().setVisible(false);
        }
    }
    // The other blocks are those inside the band less a pixel at either
    // edge: a block that ends exactly where the page starts, or starts
    // exactly where the next one does, belongs to the other page.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = band.adjusted(0, EdgeTolerance, 0, -EdgeTolerance);
    context.palette.setColor(QPalette::Text, Qt::black);
    doc_->documentLayout()->draw(&painter, context);
    for (QTextBlock& b : broken) {
        // Shown again before it is measured: a hidden block has no box.
        b.setVisible(true);
        const QPointF origin = doc_->documentLayout()->blockBoundingRect(b).topLeft();
        const QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (pageOf(origin.y() + line.y()) == page)
                line.draw(&painter, origin);
        }
    }
    painter.restore();
}

// ------------------------------------------------------------------ printing

namespace {

// "Print Error", and on a line of its own after it the cause where one is
// known; while errors are shown.
bool printError(const QString& cause = QString())
{
    if (Flags().ShowErrorMessages == 1)
        Prompt::msgBox(cause.isEmpty() ? QStringLiteral("Print Error") : QStringLiteral("Print Error\r\n\r\n") + cause,
                       Prompt::OKOnly);
    return false;
}

// The pages of the span drawn on the printer as one job; false when the
// printer refuses it (the error is the caller's to show).
bool printPages(const PagedText& paged, QPrinter& printer, PageSpan span)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int p = span.first; p <= span.last; ++p) {
        if (p > span.first && !printer.newPage()) {
            printer.abort();
            return false;
        }
        paged.drawPage(painter, p);
    }
    return painter.end();
}

// A PDF file that was not written: the file, the reason, and what became of
// a file that was there.
bool pdfFileError(const QString& target, const QString& reason)
{
    QString cause =
        QStringLiteral("The pages were not printed to \"%1\": %2.").arg(QDir::toNativeSeparators(target), reason);
    if (QFileInfo(target).isFile())
        cause += QStringLiteral(" The file keeps its old contents.");
    return printError(cause);
}

// A print to a PDF file: the pages go to a temporary file, which is put in
// place whole or not at all (PlacePrintedPdf). The temporary file is gone
// before a failure is shown.
WholeFile::Outcome printIntoPdfFile(const PagedText& paged, QPrinter& printer, PageSpan span)
{
    const QString target = printer.outputFileName();
    const QString folder = QDir::tempPath();
    QTemporaryFile printed(folder + QStringLiteral("/printing-XXXXXX.pdf"));
    if (!printed.open())
        return {false, QStringLiteral("no temporary file could be made in \"%1\": %2")
                           .arg(QDir::toNativeSeparators(folder), printed.errorString())};
    printed.close();
    printer.setOutputFileName(printed.fileName());
    const bool drawn = printPages(paged, printer, span);
    printer.setOutputFileName(target);
    if (!drawn)
        return {false, QStringLiteral("the pages could not be printed into a temporary file in \"%1\"")
                           .arg(QDir::toNativeSeparators(folder))};
    return PlacePrintedPdf(printed.fileName(), target);
}

} // namespace

bool PrintRichText(const QTextDocument& text, QPrinter& printer, MarginsTwips margins)
{
    return PrintRichText(text, printer, margins, PageSpan {1, std::numeric_limits<int>::max()});
}

bool PrintRichText(const QTextDocument& text, QPrinter& printer, MarginsTwips margins, PageSpan pages)
{
    printer.setFullPage(true);
    const PagedText paged(text, printer, margins);
    if (!paged.fits())
        return printError();
    const PageSpan span {std::max(1, pages.first), std::min(pages.last, paged.pageCount())};
    if (span.empty())
        return true;
    // A print to a file never writes the user's file in place; a printer
    // gets the job as it is drawn.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const WholeFile::Outcome printed = printIntoPdfFile(paged, printer, span);
        return printed.ok || pdfFileError(printer.outputFileName(), printed.reason);
    }
    return printPages(paged, printer, span) || printError();
}

void PrintRichText(const QTextDocument& text, qint32 leftTwips, qint32 topTwips, qint32 rightTwips, qint32 bottomTwips)
{
    std::unique_ptr<QPrinter> printer = ProgramPrinter();
    if (!printer)
        return;
    PrintRichText(text, *printer, MarginsTwips {leftTwips, topTwips, rightTwips, bottomTwips});
}

std::unique_ptr<QTextDocument> LogDocument(const QString& text)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    doc->setPlainText(text);
    // A line longer than the page is wide goes on indented by four
    // characters, so its continuation never reads as a line of its own. The
    // indent is measured on the printer when the pages are laid out.
    QTextCursor cursor(doc.get());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat hanging;
    hanging.setProperty(HangingIndentCharacters, 4);
    cursor.mergeBlockFormat(hanging);
    return doc;
}

std::optional<MarginsTwips> PageSetupMarginsTwips()
{
    TakePendingPageSetupMargins();
    const PrintState& p = Printing();
    const auto l = MarginTwips(p.MarginLeft), t = MarginTwips(p.MarginTop), r = MarginTwips(p.MarginRight),
               b = MarginTwips(p.MarginBottom);
    if (!l || !t || !r || !b)
        return std::nullopt;
    return MarginsTwips {*l, *t, *r, *b};
}

void PrintDiagnostics()
{
    Printing().PrintDocumentText = DiagnosticsLogText();
    const auto margins = PageSetupMarginsTwips();
    if (!margins)
        return;
    const auto doc = LogDocument(Printing().PrintDocumentText);
    PrintRichText(*doc, margins->left, margins->top, margins->right, margins->bottom);
}

// ------------------------------------------------------------------ the printer

std::unique_ptr<QPrinter> DefaultPrinter()
{
    // The orientation below is the page setup's.
    TakePendingPageSetupMargins();
    std::unique_ptr<QPrinter> printer;
    if (PrintSeams().makePrinter) {
        printer = PrintSeams().makePrinter();
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
    }
    if (!printer)
        return printer;
    printer->setFullPage(true);
    const qint32 orientation = Printing().PageOrientation;
    if (orientation == 1 || orientation == 2)
        printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printer;
}

std::unique_ptr<QPrinter> ProgramPrinter()
{
    std::unique_ptr<QPrinter> printer = DefaultPrinter();
    if (!printer || printer->outputFormat() != QPrinter::PdfFormat || !printer->outputFileName().isEmpty())
        return printer;
    // No printer is installed: the pages go to a PDF file the user names.
    for (;;) {
        Prompt::FileDialog dialog;
        dialog.title = QStringLiteral("Print to PDF");
        dialog.initialFolder = Paths::appPath() + QStringLiteral("\\Data\\");
        dialog.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
        dialog.overwritePrompt = true;
        Prompt::current().showSave(dialog);
        if (dialog.fileName.isEmpty())
            return nullptr;
        QString path = dialog.fileName;
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            // The dialog asked about the name as typed; the file written is
            // another one, which is replaced only after Yes (No asks again).
            path += QStringLiteral(".pdf");
            if (QFileInfo::exists(path) && !AskReplaceFile(path))
                continue;
        }
        printer->setOutputFileName(path);
        return printer;
    }
}

PrinterPaper ReadPrinterPaper(QPrinter& printer)
{
    PrinterPaper paper;
    if (!printer.isValid())
        return paper;
    const QPageLayout layout = printer.pageLayout();
    paper.available = true;
    paper.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    paper.paperSizeNumber = layout.pageSize().windowsId();
    paper.deviceName = printer.printerName().isEmpty() ? QStringLiteral("PDF") : printer.printerName();
    const QRectF points = layout.fullRect(QPageLayout::Point);
    paper.widthTwips = points.width() * 20;
    paper.heightTwips = points.height() * 20;
    return paper;
}

bool ChoosePrinter(QPrinter& printer, int pages, PrinterChoice& choice, QWidget* parent)
{
    choice = PrinterChoice {};
    if (PrintSeams().choosePrinter)
        return PrintSeams().choosePrinter(printer, pages, choice);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, std::max(1, pages));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    if (pages > 1)
        options |= QAbstractPrintDialog::PrintPageRange;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        choice.from = printer.fromPage();
        choice.to = printer.toPage();
    }
    return true;
}
