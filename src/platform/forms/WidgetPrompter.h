#pragma once
// The prompter of the running program: real message boxes, input boxes and
// file dialogs.
#include "platform/Prompt.h"

#include <QPointer>
#include <QWidget>

class WidgetPrompter : public Prompt::Prompter {
public:
    Prompt::Answer messageBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    void showOpen(Prompt::FileDialog& dialog) override;
    void showSave(Prompt::FileDialog& dialog) override;

    // The window that stays above every other while the program starts (the
    // splash), or none. While a box or a file dialog is open it is hidden,
    // so that the box is on top and has the focus, and it is shown again
    // once the box closes. Not owned: a window deleted meanwhile is none.
    void setStartWindow(QWidget* window) { startWindow_ = window; }

private:
    // The window a box opens over: the active one, but the start window.
    QWidget* parentWindow() const;

    QPointer<QWidget> startWindow_;
};

// Turns a "Text Files (*.txt)|*.txt|..." filter into Qt's form.
QString qtFilterOf(const QString& filter, int index, QString* selected);
