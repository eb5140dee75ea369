#pragma once
// Help topics: the manual and help files of the installation, opened by topic.
#include <QString>

// Key code of F1 in a key-down event.
constexpr qint16 KeyF1 = 112;

// Opens a topic of a help file; a missing file or topic changes nothing and
// shows nothing.
void ShowHelpTopic(const QString& helpFile, const QString& topic);

// F1 in a dialog: opens the caller's topic of the manual "\KSDManual.chm".
void HelpKeyDown(qint16 keyCode, const QString& topic);

// The help files, as paths below the program's folder.
QString ManualHelpFile(); // <app>\KSDManual.chm
