#pragma once
// The summary dialog: builds the data-assembly summary page from the tables
// of the moment, writes it as Summary.htm into the bus module's driver
// folder, shows it, saves copies of it and prints it. A page file that
// cannot be written is reported; the page is still shown from memory, and
// Save and Print work on it.
#include "platform/Prompt.h"

#include <QDialog>

class QPushButton;
class QTextBrowser;
class ViewHost;

class frmShowSummary : public QDialog {
    Q_OBJECT
public:
    // The load: the page built, written and shown (under the busy pointer).
    explicit frmShowSummary(ViewHost& host, QWidget* parent = nullptr);

    void cmdSave_Click();
    void cmdPrint_Click();

    const QString& pageText() const { return page_; }
    QString pageFile() const { return pageFile_; } // empty when it was not written

    QTextBrowser* DAsummary;
    QPushButton *cmdSave, *cmdPrint, *cmdExit;

private:
    QString page_;
    QString pageFile_;
    Prompt::FileDialog cdlgSavesummaryFile;
};

// The page as the page view shows it (the same content as the file).
QString SummaryViewHtml(const QString& page);

// Toolbar button 14: the dialog opened modally over the host's window.
void ShowSummary(ViewHost& host);
