// The print state's tables: page fields, paper-size names, margins in
// twips, the pages a print gives, and the header/footer document.
#include "model/ProgramState.h"
#include "reports/PrintState.h"

#include <gtest/gtest.h>

namespace {

// Checks the print helpers, mostly with tables of inputs and expected results. The time is passed
// in as a callable that returns this fixed moment, so the expected dates don't follow the clock.
// The last test works on shared state instead: it fills the log, the header and the footer, calls
// PrepareHeaderAndFooter and reads the finished lines and document back from Printing().
const QDateTime March5(QDate(2024, 3, 5), QTime(9, 7, 31));

TEST(PrintState, SetPrintLineFillsDateAndTimeFields)
{
    // A named locale, so that the month name doesn't depend on the machine's settings.
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const auto at = [] { return March5; };
    struct Row {
        const char* text;
        const char* filled;
    };
    // Either case of a field letter works, and the 31 seconds are left out. In "^^D" the first
    // caret stays as text and the second begins the field.
    const Row rows[] = {
        {"^D ^T", "05 March 2024 09:07"},
        {"^d/^t and ^D again ^T", "05 March 2024/09:07 and 05 March 2024 again 09:07"},
        {"^n ^P ^x ^N", "^n ^P ^x ^N"}, // other fields stay as typed
        {"", ""},
        {"Page ^^D", "Page ^05 March 2024"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SetPrintLine(QString::fromLatin1(r.text), at, english), QString::fromLatin1(r.filled)) << r.text;
    // The month name is the locale's.
    EXPECT_EQ(SetPrintLine(QStringLiteral("^D"), at, QLocale(QLocale::German)), QStringLiteral("05 M\u00E4rz 2024"));
    // The afternoon in 24 hours.
    EXPECT_EQ(SetPrintLine(
                  QStringLiteral("^t"), [] { return QDateTime(QDate(2024, 3, 5), QTime(21, 5)); }, english),
              QStringLiteral("21:05"));
}

TEST(PrintState, GetPaperSizeNameTable)
{
    struct Row {
        const char* number;
        const char* name;
    };
    // Many rows sit in pairs on either side of a change in the table, such as 41 and 42, 49 and
    // 50, 63 and 64, 255 and 256, or 267 and 268.
    const Row rows[] = {
        {"1", "Letter, 8 1/2 x 11 in."},
        {"9", "A4, 210 x 297 mm"},
        {"41", "German Legal Fanfold, 8 1/2 x 13 in."},
        {"42", "Unknown format"},
        {"49", "Unknown format"},
        {"50", "Letter Extra"},
        {"53", "A4 Extra"},
        {"63", "Unknown format"},
        {"64", "A5 Extra"},
        {"100", "Unknown format"},
        {"255", "Unknown format"},
        {"256", "User-defined"},
        {"258", "Foolscap, 203 x  330 mm"},
        {"259", "Legal Small, 8,5 x 13 in."},
        {"264", "Unknown format"},
        {"267", "Large"},
        // No name: the text itself.
        {"0", "0"},
        {"52", "52"},
        {"268", "268"},
        {"300", "300"},
        {"-9", "-9"},
        {"A4", "A4"},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetPaperSizeName(QString::fromLatin1(r.number)), QString::fromLatin1(r.name)) << r.number;
}

TEST(PrintState, MarginsInTwipsAre16BitProducts)
{
    // A millimetre counts as 57 twips, so 20 gives 1140. 574 gives 32718, which still fits 16
    // bits; 575 would give 32775, above 32767, and yields no value instead of a wrapped one.
    EXPECT_EQ(MarginTwips(20), std::optional<qint16>(1140));
    EXPECT_EQ(MarginTwips(0), std::optional<qint16>(0));
    EXPECT_EQ(MarginTwips(574), std::optional<qint16>(32718));
    EXPECT_EQ(MarginTwips(575), std::nullopt);
}

TEST(PrintState, PagesToPrintFromThePrinterDialogsRange)
{
    struct Row {
        int from, to, total, first, last;
        const char* why;
    };
    // A last page below the first, as in 0 and -1, marks a row that expects nothing to print.
    const Row rows[] = {
        {1, 0, 5, 1, 5, "to 0: to the end"},
        {1, 9, 5, 1, 5, "to beyond the last: to the end"},
        {2, 3, 5, 2, 3, "a range"},
        {4, 2, 5, 4, 5, "to before from: to the end"},
        {5, 5, 5, 5, 5, "the last page alone"},
        {0, 3, 5, 0, -1, "from 0: nothing"},
        {6, 9, 5, 0, -1, "from beyond the last: nothing"},
        {1, 0, 1, 1, 1, "one page"},
    };
    for (const Row& r : rows) {
        const PageSpan s = PagesToPrint(r.from, r.to, r.total);
        // For an empty span only empty() is checked, so its first and last may hold anything.
        if (r.last < r.first) {
            EXPECT_TRUE(s.empty()) << r.why;
        } else {
            EXPECT_EQ(s.first, r.first) << r.why;
            EXPECT_EQ(s.last, r.last) << r.why;
        }
    }
}

TEST(PrintState, HeaderAndFooterDocument)
{
    // The text begins with its own line break, which makes the third of the three breaks after the
    // header in the document below.
    State().diagnosticsLog.write(QStringLiteral("\r\nSent: 60 08"));
    Printing().PrintHeader = QStringLiteral("Log of ^D");
    Printing().PrintFooter = QStringLiteral("^T end");
    PrepareHeaderAndFooter([] { return March5; });
    // Compared only up to the day, because no locale is passed here and the month name may vary.
    EXPECT_TRUE(Printing().PrintHeaderLine.startsWith(QStringLiteral("Log of 05 ")));
    EXPECT_EQ(Printing().PrintFooterLine, QStringLiteral("09:07 end"));
    EXPECT_EQ(Printing().PrintDocumentText,
              Printing().PrintHeaderLine + "\r\n\r\n\r\nSent: 60 08\r\n\r\n" + Printing().PrintFooterLine);
    // The diagnostics view's text, when there is one.
    State().DiagnosticsViewText = [] { return QStringLiteral("shown"); };
    // Once set, the view's text is returned in place of the log written above.
    EXPECT_EQ(DiagnosticsLogText(), QStringLiteral("shown"));
}

} // namespace
