#pragma once
// The one seam through which every message box, input box and file dialog of
// the program passes. The program installs a widget prompter at start; tests
// install a scripted one. Styles and answers keep the values of the classic
// message-box constants so that callers read like the texts they implement.
#include <QString>
#include <QStringList>
#include <optional>

namespace Prompt {

// Buttons (low bits of the style).
inline constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
// Icons.
inline constexpr int NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64;
// Default button.
inline constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
// Answers.
enum Answer : int {
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

inline int buttonsOf(int style) { return style & 0x0F; }
inline int iconOf(int style) { return style & 0xF0; }
inline int defaultOf(int style) { return style & 0xF00; }

// Settings of a common file dialog. They persist on the dialog object between
// uses, so a caller keeps one instance per dialog of the window it serves.
struct FileDialog {
    QString title;
    QString initialFolder;
    QString filter;      // "Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf"
    int filterIndex = 1; // 1-based
    QString fileName;    // in: proposed name; out: chosen path, empty on Cancel
    bool cancelError = false;
    bool overwritePrompt = false;
    bool fileMustExist = false;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer messageBox(const QString& text, int style, const QString& title) = 0;
    // Returns nothing when the user cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // Both fill dialog.fileName with the chosen path, or the empty text on Cancel.
    virtual void showOpen(FileDialog& dialog) = 0;
    virtual void showSave(FileDialog& dialog) = 0;
};

// The prompter in use; never null. Without an installed one, a quiet
// prompter answers every box with its default button and cancels dialogs.
Prompter& current();
// Installs p (not owned); nullptr restores the quiet prompter.
void install(Prompter* p);

// The application's title, used as the title of boxes that give none.
QString appTitle();
void setAppTitle(const QString& title);

// Shortcuts.
Answer msgBox(const QString& text, int style = OKOnly, const QString& title = QString());
// A box of a header and a list, one "- " line per entry, every entry shown
// (the text listText gives): a box too tall for the screen scrolls, so no
// entry the user must act on is left out.
Answer listBox(const QString& header, const QStringList& lines, int style);
QString listText(const QString& header, const QStringList& lines);
// The text of a box about a file the program could not use: what went
// wrong, the file's path as given on a line of its own (native
// separators), so that the user can find it, and, when given, what the
// program does without it on a line of its own.
QString fileText(const QString& failure, const QString& path, const QString& without = QString());
std::optional<QString> inputBox(const QString& prompt, const QString& title = QString(),
                                const QString& defaultText = QString());

// Whether Esc and the close box end a box of this style: only where it has
// Cancel, or OK alone. A Yes/No or Abort/Retry/Ignore box needs a choice.
bool canEscape(int style);
// The answer of a box closed without a choice: Cancel, OK alone, and for a box
// that needs a choice but was closed by the program, its safe answer (No,
// Abort); never Yes.
Answer escapeAnswer(int style);
// The default button's answer.
Answer defaultAnswer(int style);

} // namespace Prompt
