/*
 * Opens help topics and drops whatever Help::open throws, so callers get no sign of failure; keys
 * other than F1 do nothing.
 */
#include "model/HelpTopics.h"

#include "platform/Help.h"
#include "platform/Paths.h"

QString ManualHelpFile() { return Paths::appPath() + QStringLiteral("\\KSDManual.chm"); }

void ShowHelpTopic(const QString& helpFile, const QString& topic)
{
    try {
        Help::open(helpFile, topic);
    } catch (...) {
    }
}

void HelpKeyDown(qint16 keyCode, const QString& topic)
{
    if (keyCode == KeyF1)
        ShowHelpTopic(ManualHelpFile(), topic);
}
