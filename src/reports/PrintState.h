#pragma once
// The print state shared by the page setup, the print preview, the printing
// of the diagnostics log and of the device-description text, and the page
// fields of a header or footer line.
//
// Margins are whole millimetres; the printer is handed twips (1440 per inch),
// one millimetre counting as 57 twips.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct PageSetupForm;

struct PrintState {
    // Written only by the page setup's margin step; 0 until the main window
    // sets them to 20 at start-up.
    qint16 MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
    // 1 portrait, 2 landscape, as last read from or set on the printer.
    qint32 PageOrientation = 0;
    // The printer's paper-size number as decimal text (9 for A4); 0 means no
    // usable paper size.
    QString PaperSizeNumber;
    // Header and footer templates (the page setup's OK), and the same with
    // their fields filled in (the preview's opening).
    QString PrintHeader, PrintFooter;
    QString PrintHeaderLine, PrintFooterLine;
    // The text last prepared for printing.
    QString PrintDocumentText;
    // True once a print started from the preview has printed.
    bool PrintFromPreview = false;

    // The page setup dialog's own state while it is loaded (hidden or shown).
    std::shared_ptr<PageSetupForm> pageSetup;
    // The text the main window's set-up wrote into the margin boxes while
    // the page setup was not loaded: loading it reads the printer, which the
    // start-up does not wait for. Written into the boxes when the page
    // setup, its margins or the printer are first needed.
    std::optional<QString> pendingMarginBoxes;
};

PrintState& Printing();

// Millimetres to twips as the program computes them: margin × 57 as a
// 16-bit product; none when the product leaves the 16-bit range (a margin
// above 574 mm).
std::optional<qint16> MarginTwips(qint16 millimetres);

// The date and time fields of a header or footer line: "^D" and "^d" become
// the date as "dd MMMM yyyy" (the full month name of the locale), "^T" and
// "^t" the time as "hh:mm" (00 to 23). Each is replaced everywhere,
// case-sensitively, in that order, the clock read anew for each; every other
// field ("^N", "^P") stays as typed.
QString SetPrintLine(const QString& text, const std::function<QDateTime()>& now = {},
                     const QLocale& locale = QLocale::system());

// The display name of a printer paper-size number given as decimal text;
// a number without a name (0, 52, 268 and above, negatives) or a text that
// is no whole number gives the text itself.
QString GetPaperSizeName(const QString& paperSizeNumber);

// The text of the diagnostics log as the diagnostics view shows it.
QString DiagnosticsLogText();

// The preview's opening: the header and footer lines filled in, and the
// document text made of the header line, two line breaks, the log text, two
// line breaks and the footer line. The pages are laid out from the log text
// alone: header and footer reach no page.
void PrepareHeaderAndFooter(const std::function<QDateTime()>& now = {});

// The pages a print of a laid-out text of `total` pages gives for the pages
// the printer dialog returned: printing starts at `from` and stops after
// `to`, or at the last page when `to` is 0, beyond the last or before
// `from`. None when `from` is below 1 or beyond the last page.
struct PageSpan {
    int first = 0, last = -1;
    bool empty() const { return last < first; }
    int count() const { return empty() ? 0 : last - first + 1; }
};
PageSpan PagesToPrint(int from, int to, int total);
