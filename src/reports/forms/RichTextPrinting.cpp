#include "reports/forms/RichTextPrinting.h"

#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "reports/PageSetup.h"
#include "reports/forms/frmPageSetup.h"

#include <QAbstractTextDocumentLayout>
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

PrintingSeams& PrintSeams() { return LayerState<PrintingSeams>(); }

namespace {
// Block property: a hanging indent of this many characters when printed.
constexpr int HangingIndentCharacters = QTextFormat::UserProperty + 1;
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
    doc_->setPageSize(body_.size());
    // Every line has to fit on a page, or pages would come out with nothing
    // new on them.
    fits_ = true;
    for (QTextBlock b = doc_->begin(); b.isValid() && fits_; b = b.next()) {
        const QTextLayout* layout = b.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            if (layout->lineAt(i).height() > body_.height()) {
                fits_ = false;
                break;
            }
        }
    }
}

PagedText::~PagedText() = default;

int PagedText::pageCount() const { return fits_ ? std::max(1, doc_->pageCount()) : 1; }

void PagedText::drawPage(QPainter& painter, int page) const
{
    if (!fits_)
        return;
    const double h = body_.height();
    const QRectF clip(0, (page - 1) * h, body_.width(), h);
    painter.save();
    painter.translate(body_.left(), body_.top() - (page - 1) * h);
    painter.setClipRect(clip);
    // The lines to draw are those that intersect the page less one device
    // pixel at either edge: a line that starts on the next page, exactly at
    // this page's lower edge, or ends exactly at its upper edge, belongs to
    // the other page (the painter's clip would hide it, but its text would
    // still be in the print).
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip.adjusted(0, 1, 0, -1);
    context.palette.setColor(QPalette::Text, Qt::black);
    doc_->documentLayout()->draw(&painter, context);
    painter.restore();
}

// ------------------------------------------------------------------ printing

namespace {

bool printError()
{
    if (Flags().ShowErrorMessages == 1)
        Prompt::msgBox(QStringLiteral("Print Error"), Prompt::OKOnly);
    return false;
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
    QPainter painter;
    if (!painter.begin(&printer))
        return printError();
    for (int p = span.first; p <= span.last; ++p) {
        if (p > span.first && !printer.newPage()) {
            printer.abort();
            return printError();
        }
        paged.drawPage(painter, p);
    }
    if (!painter.end())
        return printError();
    return true;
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
    Prompt::FileDialog dialog;
    dialog.title = QStringLiteral("Print to PDF");
    dialog.initialFolder = Paths::appPath() + QStringLiteral("\\Data\\");
    dialog.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    dialog.overwritePrompt = true;
    Prompt::current().showSave(dialog);
    if (dialog.fileName.isEmpty())
        return nullptr;
    QString path = dialog.fileName;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    printer->setOutputFileName(path);
    return printer;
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
