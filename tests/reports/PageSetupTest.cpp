// The page setup as the holder of the margins: the paper in millimetres,
// the clamp of each side to 35 % of the paper, the status-bar emphasis, the
// load without a printer, the orientation, and the main window's writes.
#include "model/ProgramState.h"
#include "reports/PageSetup.h"
#include "reports/PrintState.h"
#include "reports/support/ReportFixtures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

// Drives the page setup with hand-made PrinterPaper values, so the expected millimetres don't
// depend on an installed printer. Margins go in as text through SetMarginBox and come out twice,
// as the form's box text and as the number in Printing(), and the tests check the two separately
// because they can differ. Printing() is reached through a free function and is no member of the
// fixture, so load() writes all four margins before a test reads them.
PrinterPaper a4(bool landscape = false)
{
    PrinterPaper p;
    p.available = true;
    p.orientation = landscape ? 2 : 1;
    p.paperSizeNumber = 9;
    p.deviceName = QStringLiteral("Office");
    p.widthTwips = landscape ? 16838 : 11906;
    p.heightTwips = landscape ? 11906 : 16838;
    return p;
}

// Counts the two callbacks the page setup makes. The lambdas capture this, so events must not be
// used beyond the fixture's life.
class PageSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReportFixtures::setLanguage();
        SetDecimalSeparator(QStringLiteral("."));
        events.emphasiseStatusBar = [this] { ++emphasised; };
        events.changed = [this] { ++changes; };
    }
    // Loads the form for the paper and then writes 20 into each box. The margins are stored only
    // as far as the paper's limits allow: a paper with no size leaves them at 0.
    void load(const PrinterPaper& paper = a4())
    {
        LoadPageSetup(form, paper, events);
        for (PageSide side : {PageSide::Bottom, PageSide::Left, PageSide::Right, PageSide::Top})
            SetMarginBox(form, side, QStringLiteral("20"), events);
        // Only the emphasis count starts again; changes keeps what the load and the four writes
        // added.
        emphasised = 0;
    }
    PageSetupForm form;
    PageSetupEvents events;
    int emphasised = 0, changes = 0;
};

TEST_F(PageSetup, A4PaperLimitsAndTheStartUpMargins)
{
    load();
    // At 57 twips to the millimetre, 11906 / 57 = 208.9 gives 209 and 16838 / 57 = 295.4 gives
    // 295.
    EXPECT_EQ(form.pWidth, 209);
    EXPECT_EQ(form.pHeight, 295);
    // 35 % of 209 is 73.15 and of 295 is 103.25, which give the limits 73 and 103.
    EXPECT_EQ(MarginLimit(form.pWidth), 73);
    EXPECT_EQ(MarginLimit(form.pHeight), 103);
    const PrintState& p = Printing();
    EXPECT_EQ(p.MarginLeft, 20);
    EXPECT_EQ(p.MarginRight, 20);
    EXPECT_EQ(p.MarginTop, 20);
    EXPECT_EQ(p.MarginBottom, 20);
    // Rounded to the nearest whole percent: 20 / 209 is 9.6 %, 20 / 295 is 6.8 %.
    EXPECT_EQ(MarginPercent(20, form.pWidth), 10);
    EXPECT_EQ(MarginPercent(20, form.pHeight), 7);
    EXPECT_EQ(p.PaperSizeNumber, QStringLiteral("9"));
    EXPECT_EQ(p.PageOrientation, 1);
    EXPECT_EQ(form.title, QStringLiteral("Office"));
    EXPECT_EQ(form.sizeText, QStringLiteral("Paper"));
    EXPECT_EQ(emphasised, 0);
    EXPECT_GT(changes, 0);
}

TEST_F(PageSetup, EachSideIsClampedTo35PercentOfThePaper)
{
    load();
    struct Row {
        PageSide side;
        const char* typed;
        const char* box;
        qint16 stored;
        bool emphasis;
        const char* why;
    };
    // Box text and stored number have a column each: "007" stays as typed while 7 is stored, and
    // an emptied box stays empty while 0 is stored.
    const Row rows[] = {
        {PageSide::Left, "80", "73", 73, true, "left beyond 73"},
        {PageSide::Right, "74", "73", 73, true, "right beyond 73"},
        {PageSide::Top, "104", "103", 103, true, "top beyond 103"},
        {PageSide::Bottom, "120", "103", 103, false, "bottom beyond 103: the status bar is left alone"},
        {PageSide::Left, "73", "73", 73, false, "the limit itself stays"},
        {PageSide::Top, "", "", 0, false, "an emptied box stores 0"},
        {PageSide::Right, "007", "007", 7, false, "leading zeros"},
    };
    for (const Row& r : rows) {
        // The rows share one form and one counter, so without this a row that expects no emphasis
        // would fail after one that had it.
        emphasised = 0;
        SetMarginBox(form, r.side, QString::fromLatin1(r.typed), events);
        EXPECT_EQ(form.box[int(r.side)], QString::fromLatin1(r.box)) << r.why;
        const PrintState& p = Printing();
        // The last branch stands for Bottom, the one side left.
        const qint16 stored = r.side == PageSide::Left    ? p.MarginLeft
                              : r.side == PageSide::Right ? p.MarginRight
                              : r.side == PageSide::Top   ? p.MarginTop
                                                          : p.MarginBottom;
        EXPECT_EQ(stored, r.stored) << r.why;
        EXPECT_EQ(emphasised > 0, r.emphasis) << r.why;
    }
}

// Runs once with a point and once with a comma. The comma is still set at the end, and SetUp puts
// the point back before the next test of this fixture.
TEST_F(PageSetup, ALimitEndingInAHalfIsWrittenInTheLocalesNotation)
{
    for (const char* sep : {".", ","}) {
        SetDecimalSeparator(QString::fromLatin1(sep));
        PrinterPaper narrow = a4();
        narrow.widthTwips = 150 * 57; // 150 mm: 105 / 2 = 52.5
        // A new form for each separator, so that no box text written with the point is left over
        // in the comma round.
        form = PageSetupForm {};
        load(narrow);
        SetMarginBox(form, PageSide::Left, QStringLiteral("60"), events);
        EXPECT_EQ(form.box[int(PageSide::Left)], QStringLiteral("52") + QLatin1String(sep) + QStringLiteral("5"));
        EXPECT_EQ(Printing().MarginLeft, 52) << "halves go to even";
    }
}

TEST_F(PageSetup, TextThatIsNoNumberStoresNothing)
{
    load();
    // The same text has two outcomes: SetMarginBox leaves the stored 20 from load() alone, while
    // MarginOfBox reads it as 0.
    SetMarginBox(form, PageSide::Left, QStringLiteral("1x"), events);
    EXPECT_EQ(Printing().MarginLeft, 20);
    EXPECT_EQ(MarginOfBox(QStringLiteral("1x")), 0);
    // The fraction is cut off, not rounded, which would give 13.
    EXPECT_EQ(MarginOfBox(QStringLiteral("12.9")), 12);
}

TEST_F(PageSetup, WithoutAPrinterTheLoadStopsAndEveryMarginBecomes0)
{
    Flags().ShowErrorMessages = 1;
    // Made before the load, so that it records the box the load raises.
    ScriptedPrompter prompter;
    LoadPageSetup(form, PrinterPaper {}, events);
    EXPECT_EQ(prompter.boxTexts(), QStringList {"Error In ErrPageSetupFormLoadHandler"});
    // The load stopped early, so the box holds 25 and the title is no device name.
    EXPECT_EQ(form.box[0], QStringLiteral("25"));
    EXPECT_EQ(form.title, QStringLiteral("Page Setup"));
    for (PageSide side : {PageSide::Bottom, PageSide::Left, PageSide::Right, PageSide::Top})
        SetMarginBox(form, side, QStringLiteral("20"), events);
    EXPECT_EQ(Printing().MarginLeft, 0);
    EXPECT_EQ(Printing().MarginBottom, 0);
    EXPECT_EQ(form.box[int(PageSide::Top)], QStringLiteral("0"));
}

TEST_F(PageSetup, APrinterWithoutPaperSize)
{
    PrinterPaper none = a4();
    // The twips are still those of A4, yet the form's width comes out as 0, so the number 0 alone
    // is enough to drop the paper. The limit is then 0 too, and the 20 from load() ends as 0.
    none.paperSizeNumber = 0;
    load(none);
    EXPECT_EQ(form.sizeText, QStringLiteral("No paper"));
    EXPECT_FALSE(form.orientationEnabled);
    EXPECT_FALSE(form.textPictureVisible);
    EXPECT_EQ(form.pWidth, 0);
    EXPECT_EQ(Printing().MarginLeft, 0);
}

TEST_F(PageSetup, LandscapeTurnsThePaperAndClampsAgain)
{
    load();
    // 90 fits the portrait height, whose limit is 103. Turned, the height is 209 with the limit
    // 73, so the turn itself must cut the margin to 73.
    SetMarginBox(form, PageSide::Top, QStringLiteral("90"), events);
    ASSERT_EQ(Printing().MarginTop, 90);
    SetOrientation(form, true, a4(true), events);
    EXPECT_TRUE(form.landscape);
    EXPECT_EQ(Printing().PageOrientation, 2);
    EXPECT_EQ(form.pWidth, 295);
    EXPECT_EQ(form.pHeight, 209);
    EXPECT_EQ(form.sizeText, QStringLiteral("A4, 210 x 297 mm"));
    EXPECT_EQ(Printing().MarginTop, 73);
    EXPECT_EQ(form.box[int(PageSide::Top)], QStringLiteral("73"));
}

TEST_F(PageSetup, TheThumbnailFollowsTheBoxes)
{
    load();
    // The rectangle is built from whole percentages: 10 % of 100 is 10 on the left and right,
    // leaving 80; 7 % of 200 is 14 at the top and bottom, leaving 172.
    const QRectF r = MarginRectangle(form, QSizeF(100, 200));
    EXPECT_DOUBLE_EQ(r.left(), 10);
    EXPECT_DOUBLE_EQ(r.width(), 80);
    EXPECT_DOUBLE_EQ(r.top(), 14);
    EXPECT_DOUBLE_EQ(r.height(), 172);
    // A margin above 327 mm gives no percentage.
    form.box[int(PageSide::Left)] = QStringLiteral("400");
    // The 400 was put straight into the box, since SetMarginBox would have clamped it to 73.
    EXPECT_DOUBLE_EQ(MarginRectangle(form, QSizeF(100, 200)).left(), 0);
}

TEST_F(PageSetup, TheMainWindowsWritesLoadItOnceAndOkKeepsHeaderAndFooter)
{
    int reads = 0;
    // Counts how often the paper is asked for, which shows when a form is loaded. The counts hold
    // only if no page setup is loaded as the test starts.
    const auto printer = [&] {
        ++reads;
        return a4();
    };
    WriteAllMarginBoxes(QStringLiteral("20"), printer, events);
    WriteAllMarginBoxes(QStringLiteral("20"), printer, events);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Printing().MarginRight, 20);
    EXPECT_EQ(Printing().MarginTop, 20);

    // Hands back the form that the writes above loaded, with no second read.
    PageSetupForm& loaded = LoadedPageSetup(printer, events);
    loaded.header = QStringLiteral("^D");
    loaded.footer = QStringLiteral("end");
    AcceptPageSetup(loaded);
    EXPECT_EQ(Printing().PrintHeader, QStringLiteral("^D"));
    EXPECT_EQ(Printing().PrintFooter, QStringLiteral("end"));

    // Closed, the next access loads it afresh from the margins.
    UnloadPageSetup();
    PageSetupForm& fresh = LoadedPageSetup(printer, events);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(fresh.box[int(PageSide::Left)], QStringLiteral("20"));
    // The boxes show the kept header and footer, so OK never empties them.
    EXPECT_EQ(fresh.header, QStringLiteral("^D"));
    EXPECT_EQ(fresh.footer, QStringLiteral("end"));
}

} // namespace
