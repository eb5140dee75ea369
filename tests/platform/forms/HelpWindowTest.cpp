// The program's help window: topics open in it on a machine without a web
// browser, its Back, Forward and Contents work, links between the installed
// pages work, and a missing page changes nothing.
#include "platform/forms/HelpWindow.h"

#include "model/HelpTopics.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Stands in for every program that could show a URL: a call here means a
// page was handed to the desktop (a web browser) instead of the help window.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void show(const QUrl& url) { urls << url; }
};

class HelpWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.ok());
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &desktop, "show");
        InstallHelpWindow();
    }
    void TearDown() override
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        Help::setOpener(nullptr);
        delete HelpWindow::current();
    }

    static std::string pageOf(const HelpWindow* w)
    {
        return QFileInfo(w->browser->source().toLocalFile()).canonicalFilePath().toStdString();
    }
    std::string installed(const char* relative) const
    {
        return QFileInfo(install.path(QStringLiteral("data/help/") + QLatin1String(relative)))
            .canonicalFilePath()
            .toStdString();
    }

    // Clicks the link whose text is `text` on the page shown, as a user does.
    static void clickLink(HelpWindow* w, const QString& text)
    {
        QTextCursor found = w->browser->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        found.setPosition(found.selectionStart() + 1);
        w->browser->setTextCursor(found);
        w->browser->ensureCursorVisible();
        const QPoint at = w->browser->cursorRect(found).center();
        QTest::mouseClick(w->browser->viewport(), Qt::LeftButton, {}, at);
    }

    TempInstallation install; // a copy of the sample installation
    ScriptedPrompter prompts;
    DesktopRecorder desktop;
};

TEST_F(HelpWindowFixture, F1OpensTheTopicInTheProgramsOwnWindow)
{
    EXPECT_EQ(HelpWindow::current(), nullptr);
    HelpKeyDown(KeyF1, QStringLiteral("General\\Startup.html"));
    HelpWindow* w = HelpWindow::current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(pageOf(w), installed("KSDManual/General/Startup.html"));
    EXPECT_EQ(w->browser->documentTitle(), QStringLiteral("Starting a configuration"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Starting a configuration")));
    EXPECT_TRUE(w->browser->toPlainText().contains(QStringLiteral("Create a new system configuration")));
    EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose)) << "an open help window must not keep the program running";

    // A second topic reuses the window.
    ShowHelpTopic(Paths::appPath() + QStringLiteral("\\GNVConfigurator.chm"), QStringLiteral("Sending.html"));
    EXPECT_EQ(HelpWindow::current(), w);
    EXPECT_EQ(pageOf(w), installed("GNVConfigurator/Sending.html"));
    EXPECT_TRUE(desktop.urls.isEmpty()) << "a page was handed to a web browser";
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(HelpWindowFixture, BackForwardAndContents)
{
    HelpKeyDown(KeyF1, QStringLiteral("General\\ReadConfig.html"));
    HelpWindow* w = HelpWindow::current();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->cmdBack->isEnabled());
    EXPECT_FALSE(w->cmdForward->isEnabled());
    ASSERT_TRUE(w->cmdContents->isEnabled());

    w->cmdContents->click();
    EXPECT_EQ(pageOf(w), installed("QRVManual/index.htm"));
    // A link of the contents page into another help file, clicked.
    clickLink(w, QStringLiteral("Expert View"));
    EXPECT_EQ(pageOf(w), installed("KSDManual/Views/ExpertView.html"));
    // Back twice, Forward once, each through its button.
    ASSERT_TRUE(w->cmdBack->isEnabled());
    w->cmdBack->click();
    EXPECT_EQ(pageOf(w), installed("QRVManual/index.htm"));
    EXPECT_TRUE(w->cmdForward->isEnabled());
    w->cmdBack->click();
    EXPECT_EQ(pageOf(w), installed("KSDManual/General/ReadConfig.html"));
    EXPECT_FALSE(w->cmdBack->isEnabled());
    w->cmdForward->click();
    EXPECT_EQ(pageOf(w), installed("QRVManual/index.htm"));
    // Alt+Right goes forward as well.
    QTest::keyClick(w->browser, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(pageOf(w), installed("KSDManual/Views/ExpertView.html"));
    EXPECT_FALSE(w->cmdForward->isEnabled());

    // A link back to the contents from a page two folders down.
    clickLink(w, QStringLiteral("Contents"));
    EXPECT_EQ(pageOf(w), installed("QRVManual/index.htm"));
    // Esc closes the window; the next topic shows it again with its history.
    QTest::keyClick(w->browser, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    HelpKeyDown(KeyF1, QStringLiteral("Views\\DataAssemblies.html"));
    EXPECT_TRUE(w->isVisible());
    w->cmdBack->click();
    EXPECT_EQ(pageOf(w), installed("QRVManual/index.htm"));
    EXPECT_TRUE(desktop.urls.isEmpty());
}

TEST_F(HelpWindowFixture, AMissingPageChangesNothing)
{
    // No window yet: a missing topic or help file opens none.
    HelpKeyDown(KeyF1, QStringLiteral("General\\Missing.html"));
    ShowHelpTopic(Paths::appPath() + QStringLiteral("\\NoSuch.chm"), QStringLiteral("index.htm"));
    EXPECT_EQ(HelpWindow::current(), nullptr);

    HelpKeyDown(KeyF1, QStringLiteral("Views\\ExpertView.html"));
    HelpWindow* w = HelpWindow::current();
    ASSERT_NE(w, nullptr);
    HelpKeyDown(KeyF1, QStringLiteral("Views\\DataAssemblies.html"));
    const std::string page = pageOf(w);
    const QString shown = w->browser->toPlainText();

    // A missing topic, and links that lead nowhere inside the help folder.
    HelpKeyDown(KeyF1, QStringLiteral("Views\\Missing.html"));
    const char* links[] = {"Missing.html", "../Wizards/Missing.html", "../../../core/config_gen.xml",
                           "http://example.com/help.html", "mailto:someone@example.com"};
    for (const char* link : links) {
        SCOPED_TRACE(link);
        emit w->browser->anchorClicked(QUrl(QLatin1String(link)));
        EXPECT_EQ(pageOf(w), page);
        EXPECT_EQ(w->browser->toPlainText(), shown);
    }
    w->cmdBack->click();
    EXPECT_EQ(pageOf(w), installed("KSDManual/Views/ExpertView.html")) << "the history is as it was";
    EXPECT_FALSE(w->cmdBack->isEnabled());

    // A closed window stays closed when a missing topic is asked for.
    w->close();
    HelpKeyDown(KeyF1, QStringLiteral("Views\\Missing.html"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(desktop.urls.isEmpty());
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(HelpWindowFixture, HelpFromAModalDialogTakesInput)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    HelpKeyDown(KeyF1, QStringLiteral("General\\SendConfig.html"));
    ShowHelpTopic(Paths::appPath() + QStringLiteral("\\GNVConfigurator.chm"), QStringLiteral("Sending.html"));
    HelpWindow* w = HelpWindow::current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), &dialog) << "lent to the dialog, so the dialog's modality does not block it";
    // A click through the window system, which drops input to blocked windows.
    ASSERT_NE(w->windowHandle(), nullptr);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->cmdBack->mapTo(w, w->cmdBack->rect().center()));
    EXPECT_EQ(pageOf(w), installed("KSDManual/General/SendConfig.html"));
    dialog.close();

    // Once the dialog is gone the window is the program's again.
    HelpKeyDown(KeyF1, QStringLiteral("Views\\ExpertView.html"));
    EXPECT_EQ(HelpWindow::current(), w);
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());
}

} // namespace

#include "HelpWindowTest.moc"
