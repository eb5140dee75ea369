/*
 * Gives access to the one shared print state and does the small computations around it: margins to
 * twips, date and time fields, paper names and page ranges. PrepareHeaderAndFooter ties the parts
 * together: it fills the two templates through SetPrintLine and joins the results with the log
 * text into the document text. The templates themselves stay unfilled, so the next call fills them
 * with a new time.
 */
#include "reports/PrintState.h"

#include "model/ProgramState.h"
#include "reports/PageSetup.h"

PrintState& Printing() { return LayerState<PrintState>(); }

std::optional<qint16> MarginTwips(qint16 millimetres)
{
    // Multiplied in 32 bits so that the range can be tested: 574 mm gives 32718 and fits, 575 mm
    // gives 32775 and yields none.
    const qint32 twips = qint32(millimetres) * 57;
    if (twips > 32767 || twips < -32768)
        return std::nullopt;
    return qint16(twips);
}

QString SetPrintLine(const QString& text, const std::function<QDateTime()>& now, const QLocale& locale)
{
    // A clock can be passed in to get a fixed result; without one the system time is used.
    const auto read = [&] { return now ? now() : QDateTime::currentDateTime(); };
    QString out = text;
    const auto date = [&] { return locale.toString(read().date(), QStringLiteral("dd MMMM yyyy")); };
    const auto time = [&] { return read().time().toString(QStringLiteral("HH:mm")); };
    // The argument is evaluated even when the text holds no such field, so a clock passed in is
    // called four times for each line.
    out.replace(QStringLiteral("^D"), date());
    out.replace(QStringLiteral("^d"), date());
    out.replace(QStringLiteral("^T"), time());
    out.replace(QStringLiteral("^t"), time());
    return out;
}

namespace {

// Both bounds are inclusive, and a single number has them equal. A number between two rows, such
// as 52, has no name.
struct PaperName {
    int first, last;
    const char* name;
};

// The printer paper sizes by number; the first row that holds the number
// names it.
const PaperName PaperNames[] = {
    {1, 1, "Letter, 8 1/2 x 11 in."},
    {2, 2, "Letter Small, 8 1/2 x 11 in."},
    {3, 3, "Tabloid, 11 x 17 in."},
    {4, 4, "Ledger, 17 x 11 in."},
    {5, 5, "Legal, 8 1/2 x 14 in."},
    {6, 6, "Statement, 5 1/2 x 8 1/2 in."},
    {7, 7, "Executive, 7 1/2 x 10 1/2 in."},
    {8, 8, "A3, 297 x 420 mm"},
    {9, 9, "A4, 210 x 297 mm"},
    {10, 10, "A4 Small, 210 x 297 mm"},
    {11, 11, "A5, 148 x 210 mm"},
    {12, 12, "B4, 250 x 354 mm"},
    {13, 13, "B5, 182 x 257 mm"},
    {14, 14, "Folio, 8 1/2 x 13 in."},
    {15, 15, "Quarto, 215 x 275 mm"},
    {16, 16, "10 x 14 in."},
    {17, 17, "11 x 17 in."},
    {18, 18, "Note, 8 1/2 x 11 in."},
    {19, 19, "Envelope #9, 3 7/8 x 8 7/8 in."},
    {20, 20, "Envelope #10, 4 1/8 x 9 1/2 in."},
    {21, 21, "Envelope #11, 4 1/2 x 10 3/8 in."},
    {22, 22, "Envelope #12, 4 1/2 x 11 in."},
    {23, 23, "Envelope #14, 5 x 11 1/2 in."},
    {24, 24, "C size sheet"},
    {25, 25, "D size sheet"},
    {26, 26, "E size sheet"},
    {27, 27, "Envelope DL, 110 x 220 mm"},
    {28, 28, "Envelope C3, 324 x 458 mm"},
    {29, 29, "Envelope C4, 229 x 324 mm"},
    {30, 30, "Envelope C5, 162 x 229 mm"},
    {31, 31, "Envelope C6, 57 x 162 mm"},
    {32, 32, "Envelope C65, 57 x 229 mm"},
    {33, 33, "Envelope B4, 250 x 353 mm"},
    {34, 34, "Envelope B5, 176 x 250 mm"},
    {35, 35, "Envelope B6, 176 x 125 mm"},
    {36, 36, "Envelope, 110 x 230 mm"},
    {37, 37, "Envelope Monarch, 3 7/8 x 7 1/2 in."},
    {38, 38, "Envelope, 3 5/8 x 6 1/2 in."},
    {39, 39, "U.S. Standard Fanfold, 14 7/8 x 11 in."},
    {40, 40, "German Standard Fanfold, 8 1/2 x 12 in."},
    {41, 41, "German Legal Fanfold, 8 1/2 x 13 in."},
    {42, 49, "Unknown format"},
    {50, 50, "Letter Extra"},
    {51, 51, "Legal Extra"},
    {53, 53, "A4 Extra"},
    {54, 63, "Unknown format"},
    {64, 64, "A5 Extra"},
    {65, 65, "B5 Extra"},
    {66, 255, "Unknown format"},
    {256, 256, "User-defined"},
    {257, 257, "Commercial, 210 x 270 mm"},
    {258, 258, "Foolscap, 203 x  330 mm"},
    {259, 259, "Legal Small, 8,5 x 13 in."},
    {260, 260, "Tabloid Extra"},
    {261, 261, "A5 Tranverse"},
    {262, 262, "B5 Tranverse Extra"},
    {263, 263, "B5 Tranverse"},
    {264, 264, "Unknown format"},
    {265, 265, "A4 Tranverse"},
    {266, 266, "A4 Tranverse Extra"},
    {267, 267, "Large"},
};

} // namespace

QString GetPaperSizeName(const QString& paperSizeNumber)
{
    bool ok = false;
    // Blanks around the number are ignored, so " 9 " finds the A4 row, while a text that finds no
    // row is returned with its blanks. The 64-bit reading lets a very large number count as one
    // without a name.
    const qlonglong number = paperSizeNumber.trimmed().toLongLong(&ok);
    if (!ok)
        return paperSizeNumber;
    for (const PaperName& row : PaperNames) {
        if (number >= row.first && number <= row.last)
            return QString::fromLatin1(row.name);
    }
    return paperSizeNumber;
}

QString DiagnosticsLogText()
{
    // A view that has registered its own text function takes precedence over the session text of
    // the log.
    const auto& view = State().DiagnosticsViewText;
    return view ? view() : State().diagnosticsLog.sessionText();
}

void PrepareHeaderAndFooter(const std::function<QDateTime()>& now)
{
    PrintState& p = Printing();
    p.PrintHeaderLine = SetPrintLine(p.PrintHeader, now);
    p.PrintFooterLine = SetPrintLine(p.PrintFooter, now);
    const QString twoBreaks = QStringLiteral("\r\n\r\n");
    p.PrintDocumentText = p.PrintHeaderLine + twoBreaks + DiagnosticsLogText() + twoBreaks + p.PrintFooterLine;
}

PageSpan PagesToPrint(int from, int to, int total)
{
    // The default span runs from 0 to -1 and so counts as empty. With a total of 0, no start
    // passes this test.
    if (from < 1 || from > total)
        return {};
    // Of 10 pages, 3 to 5 prints pages 3 to 5, while 3 to 0, 3 to 2 and 3 to 12 all print pages 3
    // to 10.
    const int last = (to < from || to > total) ? total : to;
    return {from, last};
}
