// The page setup dialog over a PDF printer: the boxes take digits only, a
// margin typed beyond its limit is clamped in its box and the main window's
// status bar turns bold, OK keeps header and footer, closing releases it;
// and the main window's hook loads it hidden, at the set-up only when the
// page setup, its margins or the printer are first needed.
#include "platform/forms/MainHooks.h"
#include "model/ProgramState.h"
#include "reports/PrintState.h"
#include "reports/forms/InstallReports.h"
#include "reports/forms/RichTextPrinting.h"
#include "reports/forms/frmPageSetup.h"
#include "reports/forms/A4Pdf.h"
#include "reports/support/ReportFixtures.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PageSetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReportFixtures::setLanguage();
        SetDecimalSeparator(QStringLiteral("."));
        PrintSeams().makePrinter = [] { return a4PdfPrinter(); };
        main.statusBar()->setObjectName(QStringLiteral("sbarMain"));
        InstallReports();
        Hooks().SetPageSetupMargins(QStringLiteral("20"));
    }
    void type(QLineEdit* box, const char* keys)
    {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(keys));
    }
    QMainWindow main;
    ScriptedPrompter prompter;
};

TEST_F(PageSetupDialog, TheMainWindowsHookLoadsItHidden)
{
    EXPECT_EQ(Printing().MarginLeft, 20);
    EXPECT_EQ(Printing().MarginBottom, 20);
    ASSERT_NE(Printing().pageSetup, nullptr);
    EXPECT_EQ(Printing().pageSetup->pWidth, 209);
    EXPECT_EQ(Printing().PaperSizeNumber, QStringLiteral("9"));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmPageSetup*>(w), nullptr);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(PageSetupDialog, TypedMarginsAreClampedAndStored)
{
    frmPageSetup dialog;
    EXPECT_EQ(dialog.txtLeftMargin->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog.lblSize->text(), QStringLiteral("Paper"));
    EXPECT_TRUE(dialog.optPortrait->isChecked());
    EXPECT_FALSE(main.statusBar()->font().bold());

    type(dialog.txtLeftMargin, "8a0"); // the letter cannot be typed
    EXPECT_EQ(dialog.txtLeftMargin->text(), QStringLiteral("73"));
    EXPECT_EQ(Printing().MarginLeft, 73);
    EXPECT_TRUE(main.statusBar()->font().bold());

    QFont plain = main.statusBar()->font();
    plain.setBold(false);
    main.statusBar()->setFont(plain);
    type(dialog.txtBottomMargin, "120");
    EXPECT_EQ(dialog.txtBottomMargin->text(), QStringLiteral("103"));
    EXPECT_EQ(Printing().MarginBottom, 103);
    EXPECT_FALSE(main.statusBar()->font().bold());

    type(dialog.txtTopMargin, "");
    EXPECT_EQ(Printing().MarginTop, 0);
    type(dialog.txtRightMargin, "-5,");
    EXPECT_EQ(dialog.txtRightMargin->text(), QStringLiteral("5"));
    EXPECT_EQ(Printing().MarginRight, 5);
}

TEST_F(PageSetupDialog, LandscapeTurnsTheThumbnailAndThePaper)
{
    frmPageSetup dialog;
    dialog.show();
    type(dialog.txtTopMargin, "90");
    dialog.optLandscape->click();
    EXPECT_EQ(Printing().PageOrientation, 2);
    EXPECT_EQ(dialog.lblSize->text(), QStringLiteral("A4, 210 x 297 mm"));
    EXPECT_EQ(dialog.txtTopMargin->text(), QStringLiteral("73"));
    EXPECT_EQ(Printing().MarginTop, 73);
    // Later prints use the orientation.
    EXPECT_EQ(DefaultPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
    dialog.optPortrait->click();
    EXPECT_EQ(DefaultPrinter()->pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(PageSetupDialog, OkKeepsHeaderAndFooterCancelDoesNot)
{
    {
        frmPageSetup dialog;
        dialog.txtHeader->setPlainText(QStringLiteral("Plant ^D"));
        dialog.txtFooter->setPlainText(QStringLiteral("^T"));
        dialog.cmdCancel->click();
    }
    EXPECT_TRUE(Printing().PrintHeader.isEmpty());
    EXPECT_EQ(Printing().pageSetup, nullptr) << "closing releases the page setup";
    {
        frmPageSetup dialog;
        dialog.txtHeader->setPlainText(QStringLiteral("Plant ^D"));
        dialog.txtFooter->setPlainText(QStringLiteral("^T"));
        dialog.cmdOK->click();
    }
    EXPECT_EQ(Printing().PrintHeader, QStringLiteral("Plant ^D"));
    EXPECT_EQ(Printing().PrintFooter, QStringLiteral("^T"));
    // The next opening loads afresh, with the margins and the kept texts.
    frmPageSetup again;
    EXPECT_EQ(again.txtRightMargin->text(), QStringLiteral("20"));
    EXPECT_EQ(again.txtHeader->toPlainText(), QStringLiteral("Plant ^D"));
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(Printing().pageSetup, nullptr);
}

// The main window's set-up reads no printer: its "20" waits for the first
// reader of the margins, the printer or the page setup, which then finds
// what an immediate write would have given.
TEST_F(PageSetupDialog, TheSetUpsMarginsWaitForTheFirstNeed)
{
    int printersMade = 0;
    PrintSeams().makePrinter = [&printersMade] {
        ++printersMade;
        auto p = a4PdfPrinter();
        p->setPageOrientation(QPageLayout::Landscape);
        return p;
    };
    const struct {
        const char* reader;
        std::function<void()> read;
    } readers[] = {
        {"the margins of a print", [] { ASSERT_TRUE(PageSetupMarginsTwips()); }},
        {"the printer", [] { ASSERT_TRUE(DefaultPrinter()); }},
        {"the page setup dialog", [] { frmPageSetup dialog; }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        Printing() = PrintState {};
        printersMade = 0;
        Hooks().SetPageSetupMarginsWhenNeeded(QStringLiteral("20"));
        EXPECT_EQ(printersMade, 0);
        EXPECT_EQ(Printing().pageSetup, nullptr);
        EXPECT_EQ(Printing().MarginLeft, 0);
        EXPECT_EQ(Printing().PageOrientation, 0);

        r.read();
        EXPECT_GE(printersMade, 1);
        for (qint16 m : {Printing().MarginLeft, Printing().MarginRight, Printing().MarginTop, Printing().MarginBottom})
            EXPECT_EQ(m, 20);
        EXPECT_EQ(Printing().PageOrientation, 2);
        EXPECT_EQ(Printing().PaperSizeNumber, QStringLiteral("9"));
        ASSERT_NE(Printing().pageSetup, nullptr);
        EXPECT_EQ(Printing().pageSetup->box[int(PageSide::Top)], QStringLiteral("20"));
        EXPECT_EQ(DefaultPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
        const int made = printersMade;
        PageSetupMarginsTwips();
        EXPECT_EQ(printersMade, made) << "taken once";
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<frmPageSetup*>(w) && w->isVisible());
        EXPECT_TRUE(prompter.shown.isEmpty());
    }

    // A page setup already loaded takes the text at once, without the printer.
    printersMade = 0;
    frmPageSetup dialog;
    type(dialog.txtLeftMargin, "30");
    ASSERT_EQ(Printing().MarginLeft, 30);
    const int made = printersMade;
    Hooks().SetPageSetupMarginsWhenNeeded(QStringLiteral("20"));
    EXPECT_EQ(Printing().MarginLeft, 20);
    EXPECT_EQ(Printing().pageSetup->box[int(PageSide::Left)], QStringLiteral("20"));
    EXPECT_EQ(printersMade, made);
    EXPECT_FALSE(Printing().pendingMarginBoxes);
}

} // namespace
