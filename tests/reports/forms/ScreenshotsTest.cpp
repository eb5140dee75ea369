// Screenshots of the summary, the page setup and the print preview, for a
// person to look at: run only when CONFIGURATOR_SHOTS names a folder, on a
// real display (tools/shot-printing.sh runs it under Xvfb). Each window is
// shown alone and the screen is taken with ImageMagick's import.
#include "app/Settings.h"
#include "model/ProgramState.h"
#include "reports/forms/RichTextPrinting.h"
#include "reports/forms/frmPageSetup.h"
#include "reports/forms/frmPreview.h"
#include "reports/forms/frmShowSummary.h"
#include "reports/forms/A4Pdf.h"
#include "reports/support/ReportFixtures.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "support/TestViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Keeps the event loop turning for at least ms milliseconds, so that painting and window manager
// replies are handled while the test waits. The 50 caps one pass, so the wait can run slightly
// over.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// import captures the root window, not w itself, so the picture holds whatever is on the display.
// That is why w is moved to the corner, raised and given 800 ms to paint first, and hidden again
// before the next window comes. A nonzero result, including the negative ones QProcess::execute
// gives when the program can't start or crashes, fails the check but lets the later pictures go
// on.
void shoot(QWidget& w, const QString& file)
{
    w.move(0, 0);
    w.show();
    w.raise();
    w.activateWindow();
    settle(800);
    const int rc =
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    EXPECT_EQ(rc, 0) << file.toStdString();
    w.hide();
    settle(200);
}

TEST(Screenshots, SummaryPageSetupAndPreview)
{
    const QString folder = qEnvironmentVariable("CONFIGURATOR_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "CONFIGURATOR_SHOTS is not set";
    TempInstallation inst;
    ASSERT_TRUE(inst.ok());
    ReportFixtures::fillSmallFixture();
    // The fixture has just inserted its own short texts. Clearing must come after it, or they
    // would still be in the table when the driver is loaded.
    State().LanguageTexts.clear();
    LoadSecondaryConfiguratorDriver();
    // Replaces the "gw-dn" that the fixture put in slot 9, so it has to follow fillSmallFixture.
    Slots().SlotModuleType[9] = QStringLiteral("GWENETIP");
    ScriptedPrompter prompter;
    PrintSeams().makePrinter = [] { return a4PdfPrinter(); };
    SetPageSetupMargins(QStringLiteral("20"));
    TestViewHost host;

    {
        frmShowSummary summary(host);
        shoot(summary, folder + QStringLiteral("/summary.png"));
        // The second picture shows the end of the page, which the first leaves below the visible
        // part.
        summary.DAsummary->verticalScrollBar()->setValue(summary.DAsummary->verticalScrollBar()->maximum());
        shoot(summary, folder + QStringLiteral("/summary-tables.png"));
    }
    {
        frmPageSetup setup;
        setup.sstMain->setCurrentIndex(0);
        setup.txtLeftMargin->setText(QStringLiteral("35"));
        shoot(setup, folder + QStringLiteral("/page-setup.png"));
    }
    {
        QString log;
        // Builds 150 pairs of lines. One arg call fills both %1 marks, so the two lines of a pair
        // share their time: i = 75 gives 09:07:15 twice and the byte 4b. The seconds start again
        // at 00 when i is 60 and 120.
        for (int i = 1; i <= 150; ++i)
            log +=
                QStringLiteral("\r\n09:07:%1 Sent: 60 03 %2 00 00 02 C4 0B\r\n09:07:%1 Received: 60 03 04 00 19 00 00")
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 256, 2, 16, QLatin1Char('0'));
        State().diagnosticsLog.write(log);
        frmPreview preview(host);
        preview.resize(800, 600);
        shoot(preview, folder + QStringLiteral("/preview.png"));
        preview.cmdZoomIn->click();
        preview.cmdZoomIn->click();
        shoot(preview, folder + QStringLiteral("/preview-75.png"));
    }
}

} // namespace
