// The program as a user starts it, on a copy of the sample installation: the
// splash, then the main window with the start dialog over it, showing the
// installation's pictures; what the first windows do not show (the page
// setup and its printer, the data-assembly tables) is not made yet.
#include "app/forms/Program.h"
#include "app/forms/frmMain.h"
#include "documents/forms/frmProjectWizard.h"
#include "model/ProgramState.h"
#include "reports/PrintState.h"
#include "support/TempInstallation.h"

#include <QApplication>
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QImage pixels(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

QImage fileImage(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

frmMain* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<frmMain*>(w))
            return m;
    return nullptr;
}

// Runs look on the start dialog once it is shown (tries for a few seconds).
void whenTheStartDialogShows(std::function<void(frmProjectWizard&)> look, int triesLeft = 300)
{
    QTimer::singleShot(10, [look = std::move(look), triesLeft]() mutable {
        frmProjectWizard* dialog = OpenStartDialog();
        if (dialog && dialog->isVisible())
            look(*dialog);
        else if (triesLeft > 0)
            whenTheStartDialogShows(std::move(look), triesLeft - 1);
    });
}

TEST(Program, StartsToTheStartDialogWithTheInstallationsPictures)
{
    TempInstallation inst;
    ASSERT_TRUE(inst.ok());
    bool looked = false;
    whenTheStartDialogShows([&](frmProjectWizard& dialog) {
        looked = true;
        EXPECT_EQ(dialog.windowTitle(), LangText("MAIN51"));
        EXPECT_TRUE(dialog.optSysConfig->isChecked());
        EXPECT_EQ(pixels(dialog.imgSelect->pixmap()),
                  fileImage(inst.path("data/core/En/Images/frm_Project_Wizard_Image_2.gif")));
        frmMain* m = mainWindow();
        EXPECT_TRUE(m && m->isVisible());
        if (m) {
            EXPECT_EQ(pixels(m->button(1)->icon().pixmap(24, 24)), fileImage(inst.path("data/core/Toolbar/new.png")));
            EXPECT_EQ(pixels(m->button(17)->icon().pixmap(24, 24)), fileImage(inst.path("data/core/Toolbar/help.png")));
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->objectName() == "frmSplash") << "the splash is closed";
        EXPECT_EQ(State().assemblies, nullptr);
        EXPECT_EQ(Printing().pageSetup, nullptr);
        EXPECT_EQ(Printing().pendingMarginBoxes, QStringLiteral("20"));
        // The close box; the main window is hidden rather than closed, so
        // that the program ends without running (and quitting) its event
        // loop, which would end every later event loop of this test program.
        dialog.close();
        if (m)
            m->hide();
    });
    EXPECT_EQ(RunProgram(*qApp), 0);
    EXPECT_TRUE(looked);
}

// A box shown while the splash is up (here: the INI file gone) is on top
// and has the focus: the splash, which stays above every other window, is
// hidden while the box is open.
TEST(Program, ABoxDuringTheStartIsNotCoveredByTheSplash)
{
    TempInstallation inst;
    ASSERT_TRUE(inst.ok());
    ASSERT_TRUE(QFile::remove(inst.path("data/core/Protected/Kilnyard.ini")));
    const auto splash = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSplash")
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    QString boxText;
    QTimer poll;
    // The window system tells of the box's activation after it shows: the
    // box is looked at once it is active, or after many tries.
    int triesLeft = 1000;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || (QApplication::activeWindow() != box && --triesLeft > 0))
            return;
        poll.stop();
        boxText = box->text();
        QWidget* s = splash();
        EXPECT_TRUE(s) << "the splash is still there during the start";
        EXPECT_FALSE(s && s->isVisible()) << "the splash does not cover the box";
        EXPECT_TRUE(s == nullptr || box->parentWidget() != s);
        EXPECT_EQ(QApplication::activeWindow(), box) << "the box has the focus";
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    bool started = false;
    whenTheStartDialogShows([&](frmProjectWizard& dialog) {
        started = true;
        dialog.close();
        if (frmMain* m = mainWindow())
            m->hide();
    });
    EXPECT_EQ(RunProgram(*qApp), 0);
    EXPECT_TRUE(boxText.contains("Kilnyard.ini")) << boxText.toStdString();
    EXPECT_TRUE(started);
}

} // namespace
