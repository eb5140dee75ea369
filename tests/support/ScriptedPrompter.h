#pragma once
// A prompter for tests: records every box and dialog, and answers from a
// script. An unscripted box gets its default button (and the test can check
// `shown`); an unscripted input box or file dialog is cancelled.
#include "platform/Prompt.h"

#include <QStringList>
#include <QVector>
#include <deque>
#include <optional>

class ScriptedPrompter : public Prompt::Prompter {
public:
    struct Shown {
        QString kind; // "box", "input", "open", "save"
        QString text;
        int style = 0;
        QString title;
        Prompt::FileDialog dialog; // for "open"/"save": the settings as shown
    };

    // Installs itself; the destructor restores the quiet prompter.
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void answer(Prompt::Answer a) { boxAnswers_.push_back(a); }
    void answerInput(std::optional<QString> text) { inputAnswers_.push_back(std::move(text)); }
    void answerFile(const QString& path) { fileAnswers_.push_back(path); }

    QVector<Shown> shown;
    // The texts of the message boxes shown, in order.
    QStringList boxTexts() const;
    int boxCount(const QString& text) const;
    void clear() { shown.clear(); }
    bool scriptUsedUp() const { return boxAnswers_.empty() && inputAnswers_.empty() && fileAnswers_.empty(); }

    Prompt::Answer messageBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    void showOpen(Prompt::FileDialog& dialog) override;
    void showSave(Prompt::FileDialog& dialog) override;

private:
    void fileDialog(const QString& kind, Prompt::FileDialog& dialog);
    std::deque<Prompt::Answer> boxAnswers_;
    std::deque<std::optional<QString>> inputAnswers_;
    std::deque<QString> fileAnswers_;
};
