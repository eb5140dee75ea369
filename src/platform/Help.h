#pragma once
// Opening help topics. A help file and a topic ("<app>\KSDManual.chm",
// "General\Startup.html") map to an installed HTML page
// "<app>/data/help/KSDManual/General/Startup.html"; when the page exists the
// installed opener shows it (the program's own help window), otherwise
// nothing visible happens and nothing is said.
#include <QString>
#include <functional>

namespace Help {

// The page for a help file and topic, or the empty text when not installed.
QString pageFor(const QString& helpFile, const QString& topic);

// The program's contents page (the one Help > Contents opens, which links to
// every page), or the empty text when not installed.
QString contentsPage();

// The folder the help pages are installed in.
QString pagesFolder();

// The function that shows a page (set by the windows; none in the logic).
void setOpener(std::function<void(const QString& page)> opener);

// Shows the page if installed; never fails, never shows a message.
// Returns the page shown, or the empty text.
QString open(const QString& helpFile, const QString& topic);

// The last request (help file, topic), for tests and diagnostics.
struct Request {
    QString helpFile;
    QString topic;
    QString page;
};
const Request& lastRequest();

} // namespace Help
