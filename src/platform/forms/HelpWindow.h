#pragma once
// The program's own help window: the installed help pages (data/help/) in a
// text browser with Back, Forward and Contents. Every help topic opens here,
// so help works on a machine without a web browser, and no page is ever
// handed to another program.
#include <QString>
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a page (an absolute file path). A page that is not there changes
    // nothing: the page shown and the history stay. Returns whether shown.
    bool showPage(const QString& page);
    // Follows a link of the page shown: another page of the help folder opens
    // (an anchor of the same page scrolls to it); a missing page, a file
    // outside the help folder or a web address changes nothing.
    bool follow(const QUrl& link);
    // Shows the contents page, when it is installed.
    void showContents();

    QTextBrowser* browser;
    QPushButton* cmdBack;
    QPushButton* cmdForward;
    QPushButton* cmdContents;
    QPushButton* cmdClose;

    // The program's help window, or nullptr before the first topic opens
    // (and after the window it was lent to was destroyed).
    static HelpWindow* current();
    // Opens a page in the program's help window: creates the window on first
    // use, keeps its history, and when a modal window is open lends it to that
    // window, so help takes input while a dialog waits (it then closes with
    // that window). Shows it in front.
    static HelpWindow* open(const QString& page);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool go(const QUrl& url);
    void refresh();
};

// Makes every help topic open in the program's help window.
void InstallHelpWindow();
