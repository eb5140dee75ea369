#pragma once
// The prompter of the running program: real message boxes, input boxes and
// file dialogs.
#include "platform/Prompt.h"

class WidgetPrompter : public Prompt::Prompter {
public:
    Prompt::Answer messageBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    void showOpen(Prompt::FileDialog& dialog) override;
    void showSave(Prompt::FileDialog& dialog) override;
};

// Turns a "Text Files (*.txt)|*.txt|..." filter into Qt's form.
QString qtFilterOf(const QString& filter, int index, QString* selected);
