/*
 * Passes each box to the installed prompter, or to a built-in quiet one when there is none, and
 * works out which answers a style offers. msgBox and inputBox fill in the application title where
 * none is given. The installed prompter is held by bare pointer, so it must be replaced before it
 * is destroyed.
 */
#include "platform/Prompt.h"

#include <QDebug>
#include <QDir>

namespace Prompt {
namespace {

QString g_title = QStringLiteral("Configurator");

QList<Answer> answersOf(int style)
{
    switch (buttonsOf(style)) {
    case OKCancel: return {OK, Cancel};
    case AbortRetryIgnore: return {Abort, Retry, Ignore};
    case YesNoCancel: return {Yes, No, Cancel};
    case YesNo: return {Yes, No};
    case RetryCancel: return {Retry, Cancel};
    // Unlisted button values count as OK alone, so the list is never empty and index 0 is valid in
    // defaultAnswer.
    default: return {OK};
    }
}

class QuietPrompter : public Prompter {
public:
    Answer messageBox(const QString& text, int style, const QString& title) override
    {
        qInfo().noquote() << "[box]" << title << ":" << text;
        return defaultAnswer(style);
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    // Clearing also drops the name the caller proposed, which would otherwise read as a chosen
    // path.
    void showOpen(FileDialog& d) override { d.fileName.clear(); }
    void showSave(FileDialog& d) override { d.fileName.clear(); }
};

QuietPrompter g_quiet;
Prompter* g_current = nullptr;

} // namespace

Prompter& current() { return g_current ? *g_current : g_quiet; }
void install(Prompter* p) { g_current = p; }

QString appTitle() { return g_title; }
void setAppTitle(const QString& title) { g_title = title; }

Answer msgBox(const QString& text, int style, const QString& title)
{
    return current().messageBox(text, style, title.isEmpty() ? appTitle() : title);
}

Answer listBox(const QString& header, const QStringList& lines, int style)
{
    return msgBox(listText(header, lines), style);
}

QString listText(const QString& header, const QStringList& lines)
{
    qsizetype length = header.size();
    // Four characters for the "\r\n- " before each line: a header of 5 and two lines of 3 give 5 +
    // 7 + 7 = 19, the exact final length.
    for (const QString& line : lines)
        length += 4 + line.size();
    QString text;
    text.reserve(length);
    text += header;
    for (const QString& line : lines) {
        text += QLatin1String("\r\n- ");
        text += line;
    }
    return text;
}

QString fileText(const QString& failure, const QString& path, const QString& without)
{
    QString text = failure + QStringLiteral("\r\n") + QDir::toNativeSeparators(path);
    if (!without.isEmpty())
        text += QStringLiteral("\r\n") + without;
    return text;
}

std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return current().inputBox(prompt, title.isEmpty() ? appTitle() : title, defaultText);
}

Answer defaultAnswer(int style)
{
    const QList<Answer> answers = answersOf(style);
    // The default button is stored in steps of 256, so DefaultButton2 with YesNo gives 256 >> 8 =
    // 1, which is No. DefaultButton3 gives 2, past the end, and falls back to Yes.
    int index = defaultOf(style) >> 8;
    if (index >= answers.size())
        index = 0;
    return answers.at(index);
}

bool canEscape(int style)
{
    const QList<Answer> answers = answersOf(style);
    return answers.contains(Cancel) || answers.size() == 1;
}

Answer escapeAnswer(int style)
{
    const QList<Answer> answers = answersOf(style);
    if (answers.contains(Cancel))
        return Cancel;
    if (answers.size() == 1)
        return OK;
    // Only YesNo and AbortRetryIgnore get this far.
    return answers.contains(No) ? No : Abort;
}

} // namespace Prompt
