#pragma once
// The page setup: the holder of the page margins. Its four margin boxes take
// millimetres; a box's change runs the margin step, which clamps the side to
// 35 % of the paper and stores it in the print state (the only writer of
// the margins). The dialog is loaded on first access, usually without being
// shown; the main window writes "20" into the boxes at start-up (taken when
// the page setup is first needed), before the preview and when it reloads
// all views.
//
// This is the dialog's state and steps without a window; the window
// (reports/forms/frmPageSetup.h) shows it and the printer reading comes from
// the forms layer.
#include <QRectF>
#include <QString>
#include <functional>

enum class PageSide {
    Left = 0,
    Right = 1,
    Top = 2,
    Bottom = 3
};

// What the page setup reads of the printer.
struct PrinterPaper {
    bool available = false;  // false: the printer could not be queried
    qint32 orientation = 0;  // 1 portrait, 2 landscape
    int paperSizeNumber = 0; // 9 for A4; 0: no usable paper size
    QString deviceName;
    double widthTwips = 0, heightTwips = 0; // the paper in the current orientation
};

struct PageSetupForm {
    // The paper in whole millimetres; 0 until the load or an orientation
    // option sets them.
    qint16 pWidth = 0, pHeight = 0;
    // The margin boxes' texts, by PageSide.
    QString box[4] = {QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("25")};
    QString header, footer; // the header and footer boxes
    QString title = QStringLiteral("Page Setup");
    QString sizeText;       // the paper-size label
    bool landscape = false; // which orientation option is selected
    bool orientationEnabled = true;
    bool textPictureVisible = true;
    bool loadFailed = false; // the printer could not be queried
};

// Millimetres from twips, 57 to the millimetre, halves to even.
qint16 PaperMillimetres(double twips);

// Numbers in the boxes are read and written with the program's decimal
// separator.
//
// Step 1 of the margin step: 0 for an empty box or a text that is no
// number, otherwise the whole part of its number.
int MarginOfBox(const QString& text);
// A margin as a whole percentage of the paper (halves to even); 0 for a
// margin above 327 mm or a paper of 0.
qint16 MarginPercent(int margin, qint16 paper);
// The largest margin a side takes: 35 % of the paper (70 %, rounded to a
// whole millimetre with halves to even, then halved), possibly ending in .5.
double MarginLimit(qint16 paper);
// The area inside the margins on a thumbnail of the given size.
QRectF MarginRectangle(const PageSetupForm& form, QSizeF thumbnail);

// The window's side of the steps: it shows the form anew after each step and
// makes the main window's status bar bold when asked.
struct PageSetupEvents {
    std::function<void()> changed;            // a box or label changed
    std::function<void()> emphasiseStatusBar; // a left, right or top margin was clamped
};

// The load step: the printer's orientation, paper-size number and paper;
// the captions from the language texts; the boxes from the margins, each
// write running the margin step. A printer that cannot be queried stops the
// load at once with "ErrPageSetupFormLoadHandler" (the boxes keep "25").
void LoadPageSetup(PageSetupForm& form, const PrinterPaper& paper, const PageSetupEvents& events = {});

// A box's text set (by the user or the program): the box's change step,
// that is the margin step for its side.
void SetMarginBox(PageSetupForm& form, PageSide side, const QString& text, const PageSetupEvents& events = {});

// An orientation option chosen: the paper as the printer now reports it for
// that orientation, then the margin step for the four sides.
void SetOrientation(PageSetupForm& form, bool landscape, const PrinterPaper& paper, const PageSetupEvents& events = {});

// OK: the header and footer boxes become the print state's templates.
void AcceptPageSetup(const PageSetupForm& form);

// The page setup for the main window: loaded on first access (with the
// printer reading given), then "20" or any text into the four margin boxes
// in the order bottom, left, right, top.
PageSetupForm& LoadedPageSetup(const std::function<PrinterPaper()>& readPrinter, const PageSetupEvents& events = {});
void WriteAllMarginBoxes(const QString& text, const std::function<PrinterPaper()>& readPrinter,
                         const PageSetupEvents& events = {});
// The main window's set-up: the text for the four margin boxes is kept and
// written (as WriteAllMarginBoxes) when the page setup, the margins or the
// printer are first needed; a page setup already loaded takes it at once.
// A later WriteAllMarginBoxes replaces a text still kept.
void WriteAllMarginBoxesWhenNeeded(const QString& text, const PageSetupEvents& events = {});
// The kept text, if any, written into the boxes (loading the page setup with
// the printer reading given); nothing when no text is kept.
void WritePendingMarginBoxes(const std::function<PrinterPaper()>& readPrinter, const PageSetupEvents& events = {});
// The page setup released (its dialog closed); the next access loads a fresh one.
void UnloadPageSetup();
