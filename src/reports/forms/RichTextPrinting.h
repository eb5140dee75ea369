#pragma once
// Printing rich text page by page inside four page margins, and the printer
// the program prints on.
//
// A text is laid out for the printer's paper: the margins are measured from
// the paper's edges (in twips, 1440 to the inch), every page holds the
// lines that fit between them, and nothing is drawn outside them. The same
// layout serves the print preview, so the preview shows the pages the
// printer gets.
#include "reports/PageSetup.h"
#include "reports/PrintState.h"

#include <QDateTime>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QTextDocument;
class QWidget;

struct MarginsTwips {
    qint32 left = 0, top = 0, right = 0, bottom = 0;
};

// A copy of a text laid out for one printer and set of margins, cut into
// pages between its lines: a page ends above the first line that would
// cross its lower margin, so every line is printed once, whole, on one
// page, whatever the font's line height.
class PagedText {
public:
    PagedText(const QTextDocument& text, QPrinter& printer, MarginsTwips margins);
    ~PagedText();
    PagedText(const PagedText&) = delete;
    PagedText& operator=(const PagedText&) = delete;

    // False when a page would lay out nothing new: no room between the
    // margins, or a line taller than the room.
    bool fits() const { return fits_; }
    // Pages of the text (at least 1; an empty text gives one blank page).
    int pageCount() const;
    // The area inside the margins, in the printer's device pixels from the
    // paper's top left corner.
    QRectF body() const { return body_; }
    // Draws page p (from 1) on a painter open on the printer (full page).
    void drawPage(QPainter& painter, int page) const;

private:
    std::unique_ptr<QTextDocument> doc_;
    QRectF body_;
    bool fits_ = false;
    // The text's size on paper: below 1 for a text wider than the body.
    double scale_ = 1.0;
    // The page (from 1) a line whose top is y device pixels down the laid-out text is on.
    int pageOf(double y) const;

    // Where each page starts in the laid-out text, in device pixels.
    std::vector<double> pageTops_;
    // A block whose lines lie on more than one page.
    struct BrokenBlock {
        int block = 0;
        int firstPage = 0, lastPage = 0;
    };
    std::vector<BrokenBlock> brokenBlocks_;
};

// Prints the text on the printer, every page or those of `pages` (from 1;
// a span beyond the last page ends there, an empty one prints nothing). A
// failure (the printer refuses the job, a page that would lay out nothing
// new) shows "Print Error" while errors are shown and returns false; no job
// is begun for a text that does not fit. A print to a PDF file (a PDF printer
// with a file name) is printed into a temporary file and put in place whole
// or not at all (PlacePrintedPdf): where it cannot be, the file keeps its old
// contents and the box says, below "Print Error", which file and why.
bool PrintRichText(const QTextDocument& text, QPrinter& printer, MarginsTwips margins);
bool PrintRichText(const QTextDocument& text, QPrinter& printer, MarginsTwips margins, PageSpan pages);

// Prints the text on the program's printer (ProgramPrinter) with the
// margins in twips; the device-description dialog's Print. Nothing is
// printed when the user cancels the choice of a PDF file.
void PrintRichText(const QTextDocument& text, qint32 leftTwips, qint32 topTwips, qint32 rightTwips, qint32 bottomTwips);

// The diagnostics log as a document for printing (a fixed-pitch font; a line
// too long for the page goes on indented on the next).
std::unique_ptr<QTextDocument> LogDocument(const QString& text);

// Prints the diagnostics log with the page-setup margins; a margin above
// 574 mm (beyond 16 bits of twips) prints nothing.
void PrintDiagnostics();

// The page-setup margins in twips; none when one leaves 16 bits.
std::optional<MarginsTwips> PageSetupMarginsTwips();

// ---- the printer

// The default printer set up for the program: high resolution, the full
// paper as the painter's page, the orientation last chosen in the page
// setup. With no printer installed, a PDF printer without a file.
std::unique_ptr<QPrinter> DefaultPrinter();
// The printer a print goes to without a printer dialog: the default
// printer, or, when none is installed, a PDF file the user names through
// the save dialog; null when the user cancels.
std::unique_ptr<QPrinter> ProgramPrinter();
// What the page setup reads of a printer.
PrinterPaper ReadPrinterPaper(QPrinter& printer);

// The printer dialog's answer: the printer is set up, and the pages chosen
// (from 1; from = 1 and to = 0 for all pages).
struct PrinterChoice {
    int from = 1, to = 0;
};
// Shows the printer dialog for a text of `pages` pages (the page range
// offered when pages > 1); false when cancelled.
bool ChoosePrinter(QPrinter& printer, int pages, PrinterChoice& choice, QWidget* parent);

// Seams of the printing layer, for tests: the printer that DefaultPrinter
// and ProgramPrinter give, the printer dialog, and the clock of the summary
// page. Reset with the program state.
struct PrintingSeams {
    std::function<std::unique_ptr<QPrinter>()> makePrinter;
    std::function<bool(QPrinter&, int pages, PrinterChoice&)> choosePrinter;
    std::function<QDateTime()> now;
};
PrintingSeams& PrintSeams();
QDateTime PrintingNow();
