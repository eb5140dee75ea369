/*
 * Holds the working part of the page setup: texts go into the four margin boxes, and whole
 * millimetres come out in the shared print state. A text enters through SetMarginBox, and
 * marginStep clamps it against the paper and stores it. Loading and a change of orientation first
 * take the paper size and then run that step for the four sides, because the limits follow from
 * the paper. The form itself lives in the print state from its first access until UnloadPageSetup.
 */
#include "reports/PageSetup.h"

#include "drivers/NumberText.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "reports/PrintState.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Nearest whole number, halves to even.
double roundHalfEven(double v) { return std::nearbyint(v); }

// The box's text as a whole number (halves to even); none when it is no
// number or leaves the 16-bit range.
std::optional<qint16> wholeNumberOf(const QString& text)
{
    if (!IsNumber(text))
        return std::nullopt;
    // Rounded before the range test, so the cast below cannot overflow: 32767.4 becomes 32767 and
    // is taken, 32767.5 becomes 32768 and gives none.
    const double v = roundHalfEven(ToDouble(text));
    if (v < -32768 || v > 32767)
        return std::nullopt;
    return qint16(v);
}

// Gives a reference into the shared print state, so assigning to the result changes the margin
// itself.
qint16& storedMargin(PageSide side)
{
    PrintState& p = Printing();
    switch (side) {
    case PageSide::Left: return p.MarginLeft;
    case PageSide::Right: return p.MarginRight;
    case PageSide::Top: return p.MarginTop;
    case PageSide::Bottom: break;
    }
    return p.MarginBottom;
}

qint16 paperOf(const PageSetupForm& form, PageSide side)
{
    return side == PageSide::Left || side == PageSide::Right ? form.pWidth : form.pHeight;
}

// Calling an empty std::function throws, and the events default to empty ones, hence the test.
void notifyChanged(const PageSetupEvents& events)
{
    if (events.changed)
        events.changed();
}

// The margin step of one side: the thumbnail follows the boxes; a margin
// beyond its limit is replaced in its box by the limit (which runs the step
// again); the side's margin is stored.
void marginStep(PageSetupForm& form, PageSide side, const PageSetupEvents& events)
{
    // Told before the clamp, so the window is called once with the text as entered and again, from
    // the nested step, with the limit.
    notifyChanged(events);
    const double limit = MarginLimit(paperOf(form, side));
    QString& box = form.box[int(side)];
    if (MarginOfBox(box) > limit) {
        if (side != PageSide::Bottom && events.emphasiseStatusBar)
            events.emphasiseStatusBar();
        box = WriteNumber(limit);
        // The nested step does not clamp again: MarginOfBox cuts the limit to its whole part,
        // which is not above the limit. For a paper of 210 mm, 80 becomes 73.5, is compared as 73
        // and stored as 74.
        marginStep(form, side, events);
        if (const auto m = wholeNumberOf(box))
            storedMargin(side) = *m;
    } else if (box.isEmpty()) {
        storedMargin(side) = 0;
    } else if (const auto m = wholeNumberOf(box)) {
        // A text that is no number counts as 0 against the limit and gets no value here, so the
        // side keeps the margin stored before.
        storedMargin(side) = *m;
    }
}

// The number is stored even when it is 0, but the form then keeps the paper measures it had.
void takePaper(PageSetupForm& form, const PrinterPaper& paper)
{
    Printing().PaperSizeNumber = QString::number(paper.paperSizeNumber);
    if (paper.paperSizeNumber != 0) {
        form.pWidth = PaperMillimetres(paper.widthTwips);
        form.pHeight = PaperMillimetres(paper.heightTwips);
    }
}

void allSides(PageSetupForm& form, const PageSetupEvents& events)
{
    for (PageSide side : {PageSide::Left, PageSide::Right, PageSide::Top, PageSide::Bottom})
        marginStep(form, side, events);
}

} // namespace

qint16 PaperMillimetres(double twips)
{
    // A width of 11906 twips gives 208.9 and so 209 mm. The result is held within 0 to 32767 to
    // fit the 16-bit field.
    const double mm = roundHalfEven(twips / 57.0);
    return mm < 0 ? 0 : mm > 32767 ? 32767 : qint16(mm);
}

int MarginOfBox(const QString& text)
{
    if (text.isEmpty() || !IsNumber(text))
        return 0;
    const double v = std::trunc(ToDouble(text));
    // Converting a double outside the range of int is undefined, so larger values are held at a
    // thousand million either way.
    return v > 1e9 ? 1000000000 : v < -1e9 ? -1000000000 : int(v);
}

qint16 MarginPercent(int margin, qint16 paper)
{
    // The paper is the divisor, so 0 is caught first. A margin of 327 gives at most 32700 percent,
    // on a paper of 1 mm, which still fits 16 bits.
    if (paper == 0 || margin > 327)
        return 0;
    return qint16(roundHalfEven(double(margin) * 100.0 / paper));
}

// 209 mm gives 146.3, rounded to 146, and a limit of 73; 210 mm gives 147 and a limit of 73.5.
double MarginLimit(qint16 paper) { return roundHalfEven(double(paper) * 70.0 / 100.0) / 2.0; }

QRectF MarginRectangle(const PageSetupForm& form, QSizeF thumbnail)
{
    // The rectangle is built from whole percentages: a left box of 25 on a paper 209 mm wide is 12
    // %, which puts the left edge at 24 on a thumbnail 200 wide.
    const auto pct = [&](PageSide side) {
        return MarginPercent(MarginOfBox(form.box[int(side)]), paperOf(form, side));
    };
    const double W = thumbnail.width(), H = thumbnail.height();
    const double left = W / 100 * pct(PageSide::Left);
    const double width = W - left - W / 100 * pct(PageSide::Right);
    const double top = H / 100 * pct(PageSide::Top);
    const double height = H - top - H / 100 * pct(PageSide::Bottom);
    return QRectF(left, top, width, height);
}

void LoadPageSetup(PageSetupForm& form, const PrinterPaper& paper, const PageSetupEvents& events)
{
    try {
        // The header and footer boxes show what OK kept, so a second OK
        // never empties them.
        form.header = Printing().PrintHeader;
        form.footer = Printing().PrintFooter;
        // Returns before any box or stored margin is touched, so the margins in the print state
        // survive a failed reading.
        if (!paper.available) {
            form.loadFailed = true;
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrPageSetupFormLoadHandler"));
            return;
        }
        PrintState& p = Printing();
        p.PageOrientation = paper.orientation;
        // Has to come before the boxes are written: the margin step clamps against this paper, and
        // with a width of 0 a margin of 25 would be cut to 0.
        takePaper(form, paper);
        if (paper.paperSizeNumber != 0) {
            form.title = paper.deviceName;
        } else {
            form.textPictureVisible = false;
            form.orientationEnabled = false;
        }
        // Any other orientation number leaves the option as it was.
        if (p.PageOrientation == 2)
            form.landscape = true;
        else if (p.PageOrientation == 1)
            form.landscape = false;
        form.sizeText = LangText(paper.paperSizeNumber != 0 ? QStringLiteral("PG14") : QStringLiteral("PP7"));
        const PageSide order[] = {PageSide::Left, PageSide::Right, PageSide::Top, PageSide::Bottom};
        // The margin step stores only the side it is given, so the sides still to come are read
        // with their old values.
        for (PageSide side : order)
            SetMarginBox(form, side, QString::number(storedMargin(side)), events);
        allSides(form, events);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrPageSetupFormLoadHandler"));
    }
}

void SetMarginBox(PageSetupForm& form, PageSide side, const QString& text, const PageSetupEvents& events)
{
    form.box[int(side)] = text;
    marginStep(form, side, events);
}

void SetOrientation(PageSetupForm& form, bool landscape, const PrinterPaper& paper, const PageSetupEvents& events)
{
    form.landscape = landscape;
    Printing().PageOrientation = landscape ? 2 : 1;
    takePaper(form, paper);
    if (paper.paperSizeNumber != 0)
        form.sizeText = GetPaperSizeName(Printing().PaperSizeNumber);
    // The limits change with the paper: a left margin of 100 fits a width of 297 mm (limit 104)
    // but is cut to 73.5 once the width is 210.
    allSides(form, events);
}

void AcceptPageSetup(const PageSetupForm& form)
{
    Printing().PrintHeader = form.header;
    Printing().PrintFooter = form.footer;
}

PageSetupForm& LoadedPageSetup(const std::function<PrinterPaper()>& readPrinter, const PageSetupEvents& events)
{
    auto& form = Printing().pageSetup;
    if (!form) {
        // Put into the print state before the printer is read, so that a call made during the load
        // finds this form and does not start a second load. A form whose load failed stays there
        // too, until UnloadPageSetup. Without a reader the default PrinterPaper counts as a
        // printer that could not be queried.
        form = std::make_shared<PageSetupForm>();
        LoadPageSetup(*form, readPrinter ? readPrinter() : PrinterPaper {}, events);
    }
    return *form;
}

void WriteAllMarginBoxes(const QString& text, const std::function<PrinterPaper()>& readPrinter,
                         const PageSetupEvents& events)
{
    // A text kept from earlier is dropped first, or a later WritePendingMarginBoxes would
    // overwrite this one with it.
    Printing().pendingMarginBoxes.reset();
    PageSetupForm& form = LoadedPageSetup(readPrinter, events);
    for (PageSide side : {PageSide::Bottom, PageSide::Left, PageSide::Right, PageSide::Top})
        SetMarginBox(form, side, text, events);
}

void WriteAllMarginBoxesWhenNeeded(const QString& text, const PageSetupEvents& events)
{
    // No printer reader is needed here: LoadedPageSetup calls it only when there is no form yet.
    if (Printing().pageSetup)
        WriteAllMarginBoxes(text, {}, events);
    else
        Printing().pendingMarginBoxes = text;
}

void WritePendingMarginBoxes(const std::function<PrinterPaper()>& readPrinter, const PageSetupEvents& events)
{
    // Taken before it is written: the printer reading of the load may ask
    // for the margins again.
    const std::optional<QString> text = std::exchange(Printing().pendingMarginBoxes, std::nullopt);
    if (text)
        WriteAllMarginBoxes(*text, readPrinter, events);
}

void UnloadPageSetup() { Printing().pageSetup.reset(); }
