/*
 * Stands in for the user wherever the program asks something. Each request is first appended to
 * one shared record, then answered from the front of a queue for its sort: message boxes, input
 * boxes, or file dialogs, where open and save share one queue. Answers therefore have to be queued
 * before the code under test runs, in the order it will ask.
 */
#include "support/ScriptedPrompter.h"

ScriptedPrompter::ScriptedPrompter() { Prompt::install(this); }
ScriptedPrompter::~ScriptedPrompter() { Prompt::install(nullptr); }

QStringList ScriptedPrompter::boxTexts() const
{
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == QLatin1String("box"))
            out << s.text;
    return out;
}

int ScriptedPrompter::boxCount(const QString& text) const { return static_cast<int>(boxTexts().count(text)); }

Prompt::Answer ScriptedPrompter::messageBox(const QString& text, int style, const QString& title)
{
    shown.push_back({QStringLiteral("box"), text, style, title, {}});
    if (boxAnswers_.empty())
        return Prompt::defaultAnswer(style);
    const Prompt::Answer a = boxAnswers_.front();
    boxAnswers_.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompter::inputBox(const QString& prompt, const QString& title,
                                                  const QString& defaultText)
{
    shown.push_back({QStringLiteral("input"), prompt, 0, title, {}});
    // The record has no field of its own for an input box's default text, so a test finds it in
    // dialog.fileName.
    shown.back().dialog.fileName = defaultText;
    if (inputAnswers_.empty())
        return std::nullopt;
    // Taken apart so that no optional is copied (which g++ takes for a read
    // of an uninitialised text).
    const bool answered = inputAnswers_.front().has_value();
    // A queued nullopt cancels the box and is still used up, whereas a queued empty text counts as
    // an answer.
    const QString text = answered ? *inputAnswers_.front() : QString();
    inputAnswers_.pop_front();
    if (!answered)
        return std::nullopt;
    return text;
}

void ScriptedPrompter::fileDialog(const QString& kind, Prompt::FileDialog& dialog)
{
    shown.push_back({kind, dialog.title, 0, dialog.title, dialog});
    // Cleared only after the record took its copy: the test can still see the suggested name,
    // while an unscripted dialog returns an empty one, which means cancelled.
    dialog.fileName.clear();
    if (!fileAnswers_.empty()) {
        dialog.fileName = fileAnswers_.front();
        fileAnswers_.pop_front();
    }
}

void ScriptedPrompter::showOpen(Prompt::FileDialog& dialog) { fileDialog(QStringLiteral("open"), dialog); }
void ScriptedPrompter::showSave(Prompt::FileDialog& dialog) { fileDialog(QStringLiteral("save"), dialog); }
