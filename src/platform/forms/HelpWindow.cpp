/*
 * Shows local help pages in a text browser whose history drives Back and Forward. Both showPage
 * and follow end in go, which checks that the file exists before it sets the browser's source; the
 * browser's change signals then run refresh, which updates the buttons and the title. Callers of
 * open share one window, kept in g_window and moved under whichever modal window is active.
 * InstallHelpWindow registers open with Help as the way to show a page.
 */
#include "platform/forms/HelpWindow.h"

#include "platform/Help.h"
#include "platform/Paths.h"
#include "platform/forms/ButtonKeys.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// QPointer turns null when the window is destroyed, for instance together with a modal parent, so
// open then builds a new window instead of using a dangling pointer.
QPointer<HelpWindow> g_window;
} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // The main window's close ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(680, 560);

    auto button = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(style()->standardIcon(icon), text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        PressedByReturnWhenFocused(b);
        return b;
    };
    cmdBack = button("cmdBack", QStringLiteral("Back"), QStyle::SP_ArrowBack);
    cmdForward = button("cmdForward", QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    cmdContents = button("cmdContents", QStringLiteral("Contents"), QStyle::SP_DirHomeIcon);
    cmdClose = button("cmdClose", QStringLiteral("Close"), QStyle::SP_DialogCloseButton);
    cmdBack->setToolTip(QStringLiteral("Back (Alt+Left)"));
    cmdForward->setToolTip(QStringLiteral("Forward (Alt+Right)"));

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    // Links are followed here, never handed to another program.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cmdBack);
    bar->addWidget(cmdForward);
    bar->addWidget(cmdContents);
    bar->addStretch(1);
    bar->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser, 1);

    connect(cmdBack, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(cmdContents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { follow(link); });
    connect(browser, &QTextBrowser::historyChanged, this, &HelpWindow::refresh);
    connect(browser, &QTextBrowser::sourceChanged, this, &HelpWindow::refresh);
    // No browser signal has arrived yet, so this call sets the first button states and title.
    refresh();
}

bool HelpWindow::go(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = Paths::resolve(url.toLocalFile());
    if (!QFileInfo(path).isFile())
        return false;
    // The local path carries no fragment, so it is copied over from url: for a.html#b the file
    // test sees a.html, and the browser still scrolls to b.
    QUrl target = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    target.setFragment(url.fragment());
    browser->setSource(target);
    return true;
}

bool HelpWindow::showPage(const QString& page)
{
    if (page.isEmpty())
        return false;
    return go(QUrl::fromLocalFile(page));
}

bool HelpWindow::follow(const QUrl& link)
{
    // Relative links need the current page as base: with /h/a.html shown, b.html#c becomes
    // /h/b.html#c, and #c alone becomes /h/a.html#c. The folder test must run on this resolved
    // target.
    const QUrl target = browser->source().resolved(link);
    if (!target.isLocalFile() || !Paths::isInside(target.toLocalFile(), Help::pagesFolder()))
        return false;
    return go(target);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // The text browser goes back and forward on Alt+Left and Alt+Right itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showContents() { showPage(Help::contentsPage()); }

void HelpWindow::refresh()
{
    cmdBack->setEnabled(browser->isBackwardAvailable());
    cmdForward->setEnabled(browser->isForwardAvailable());
    cmdContents->setEnabled(!Help::contentsPage().isEmpty());
    const QString title = browser->documentTitle();
    setWindowTitle((title.isEmpty() ? QStringLiteral("Help") : title) + QStringLiteral(" - ")
                   + QCoreApplication::applicationName());
}

HelpWindow* HelpWindow::current() { return g_window; }

HelpWindow* HelpWindow::open(const QString& page)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!g_window) {
        g_window = new HelpWindow(modal);
    } else if (g_window->parentWidget() != modal) {
        // A window outside the open modal one would take no input.
        const QRect place = g_window->geometry();
        // Passing the flags keeps Qt::Window; without them setParent would embed the help inside
        // its new parent. Reparenting also hides the window, so the show() below is needed here
        // too.
        g_window->setParent(modal, g_window->windowFlags());
        g_window->setGeometry(place);
    }
    HelpWindow* w = g_window;
    // The result is ignored: for an empty or missing page the window still comes up, with whatever
    // it showed before.
    w->showPage(page);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void InstallHelpWindow()
{
    Help::setOpener([](const QString& page) { HelpWindow::open(page); });
}
