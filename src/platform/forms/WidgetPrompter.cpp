#include "platform/forms/WidgetPrompter.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace Prompt;

namespace {

// A box without Cancel (Yes/No, Abort/Retry/Ignore) cannot be closed without a
// choice: Esc and the close box do nothing, as with the desktop's own box.
class ChoiceRequired : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return true;
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A message box that fits the screen it opens on. A text taller than the
// screen leaves room for the box's frame and buttons: its lines are shown in
// a read-only text view, which scrolls, so the buttons stay on the screen and
// every line can still be read (and copied). The view is as wide as the
// lines need, up to the screen, so each line shows on one row, and as tall
// as their rows need, up to the screen: a line longer than the screen is
// wide counts with every row it wraps to. It lays out only the lines it
// shows, so a report of many thousand lines opens at once: a text that is
// plainly too tall, told from its lines' lengths alone, is never laid out
// whole; one that only turns out too tall once the box is sized for it goes
// into the view too; its rows are counted no further than the screen holds.
// The box's text stays the whole text.
//
// The view takes the label's place as the box is shown, once its icon,
// buttons and texts are set (setting an icon lays the box out anew, with
// the label), and the box takes its size from the view after the message
// box has sized itself for the label.
class FittingBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Sets the box's text (before the box is shown).
    void setWholeText(const QString& text)
    {
        const QScreen* shownOn = screen();
        tall_ = shownOn && surelyTallerThan(text, shownOn->availableGeometry().width(), limit(*shownOn));
        if (tall_) {
            // The label keeps the text, hidden, as plain text that nothing lays out.
            setTextFormat(Qt::PlainText);
            setTextInteractionFlags(Qt::NoTextInteraction);
            if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                label->hide();
        }
        setText(text);
    }

protected:
    // The message box sizes itself anew for its label at each layout
    // request, and on a wide screen no wider than it allows itself, well
    // short of the screen: once the view shows the lines, the box keeps the
    // size fitted to them.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && view_ && !fitted_.isEmpty())
            return QDialog::event(event);
        return QMessageBox::event(event);
    }

    void showEvent(QShowEvent* event) override
    {
        if (!placed_ && !event->spontaneous()) {
            if (!tall_ && screen()) {
                // The box is visible from here on: setting its text sizes it.
                setText(text());
                tall_ = height() > limit(*screen());
            }
            if (tall_)
                showInView();
        }
        QMessageBox::showEvent(event); // sizes the box for its label, and places it on the screen
        if (view_) {
            if (fitted_.isEmpty())
                fitted_ = fittedSize();
            setFixedSize(fitted_);
            if (!placed_)
                adjustPosition(parentWidget());
        }
        placed_ = true;
    }

private:
    // The height a box's contents may take on the screen: room is left for
    // the window's title bar and border, which the box does not know before
    // it is on the screen.
    int limit(const QScreen& shownOn) const
    {
        return shownOn.availableGeometry().height() - 3 * fontMetrics().height();
    }

    // True when the text, wrapped at `width`, takes more than `height` pixels
    // for certain: each line takes at least one row, and a row holds no more
    // than width / (the narrowest character's width) characters. Counted from
    // the lines' lengths, without laying out any of them.
    bool surelyTallerThan(const QString& text, int width, int height) const
    {
        const QFontMetrics metrics = fontMetrics();
        const int narrowest = std::max(1, metrics.horizontalAdvance(QLatin1Char('i')));
        const qsizetype perRow = std::max<qsizetype>(1, width / narrowest);
        const int rowHeight = std::max(1, metrics.lineSpacing());
        qint64 rows = 0;
        for (const QStringView line : QStringView(text).tokenize(QLatin1Char('\n'))) {
            rows += 1 + std::max<qsizetype>(0, line.size() - 1) / perRow;
            if (rows * rowHeight > height)
                return true;
        }
        return false;
    }

    // The box's lines go into a read-only view in the label's place.
    void showInView()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (view_ || !label || !layout())
            return;
        view_ = new QPlainTextEdit(this);
        view_->setObjectName(QStringLiteral("qt_msgbox_scroll"));
        view_->setReadOnly(true);
        view_->setFrameShape(QFrame::NoFrame);
        view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // As the label shows it: on the box's background.
        view_->viewport()->setAutoFillBackground(false);
        lines_ = text();
        lines_.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        view_->setPlainText(lines_);
        // Small while the message box sizes itself for the label it had, so
        // that it makes no room of its own for the text.
        view_->setFixedSize(1, 1);
        delete layout()->replaceWidget(label, view_);
        label->hide();
        view_->show();
    }

    // The box's size with the view as wide as its widest line and as tall as
    // its rows, each up to what the screen leaves beside the rest of the box
    // and the window's frame (a line's height for the border at the sides).
    QSize fittedSize()
    {
        const QScreen* shownOn = screen();
        const QRect available = shownOn->availableGeometry();
        const int border = fontMetrics().height();
        // What the box needs beside the view: told with a view the size of
        // the screen, whose row and column then decide the box's size.
        view_->setFixedSize(available.size());
        layout()->activate();
        const QSize rest = layout()->totalMinimumSize() - available.size();

        const QFontMetrics metrics = view_->fontMetrics();
        const QMargins frame = view_->contentsMargins();
        const int margins = 2 * int(view_->document()->documentMargin());
        const int scrollBar = view_->verticalScrollBar()->sizeHint().width();
        const int widthLeft = available.width() - border - rest.width();
        const int heightLeft = limit(*shownOn) - rest.height();
        const int width =
            std::min(widestLine(metrics, widthLeft) + margins + frame.left() + frame.right() + scrollBar, widthLeft);
        // The rows at the width the view's text has beside its scroll bar,
        // counted until they pass the height left.
        const qint64 rows = wrappedRows(width - frame.left() - frame.right() - scrollBar - margins,
                                        heightLeft / std::max(1, metrics.lineSpacing()) + 1);
        // The view scrolls unless its rows and margins, and a margin more,
        // fit in it.
        const qint64 height = rows * metrics.lineSpacing() + 3 * margins / 2 + 1 + frame.top() + frame.bottom();
        view_->setFixedSize(std::max(width, 1),
                            int(std::max<qint64>(metrics.lineSpacing(), std::min<qint64>(height, heightLeft))));
        layout()->activate();
        const QSize needs = layout()->totalMinimumSize();
        return QSize(std::min(std::max(needs.width(), this->width()), available.width() - border), needs.height());
    }

    // The rows the view's lines take when its text is `width` pixels wide,
    // counted no further than past `most`: each line is laid out as the view
    // lays it out, wrapped at that width, until the count passes `most`, so
    // that however many lines the text has, no more than the rows the
    // screen holds are laid out.
    qint64 wrappedRows(int width, qint64 most) const
    {
        const QTextOption option = view_->document()->defaultTextOption();
        qint64 rows = 0;
        for (const QStringView line : QStringView(lines_).tokenize(QLatin1Char('\n'))) {
            QTextLayout layout(line.toString(), view_->font());
            layout.setTextOption(option);
            layout.beginLayout();
            int taken = 0;
            for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
                row.setLeadingIncluded(true);
                row.setLineWidth(std::max(1, width));
                ++taken;
            }
            layout.endLayout();
            rows += std::max(1, taken);
            if (rows > most)
                break;
        }
        return std::max<qint64>(1, rows);
    }

    // The width of the text's widest line, up to `most` pixels. Every
    // line's width is told from its characters' widths added up, which is
    // quick, so that a long report opens at once; the lines widest by that
    // are measured as they are laid out too. The larger width counts, so
    // that each line takes one row, whether the layout sets its characters
    // closer or wider apart than their widths add up to.
    int widestLine(const QFontMetrics& metrics, int most) const
    {
        const QFontMetricsF exact(view_->font(), view_);
        std::array<qreal, 256> latin {}; // the characters U+0000 to U+00FF
        for (size_t c = 0; c < latin.size(); ++c)
            latin[c] = exact.horizontalAdvance(QChar(char16_t(c)));
        struct Line {
            qreal width;
            QStringView text;
        };
        std::vector<Line> lines;
        for (const QStringView line : QStringView(lines_).tokenize(QLatin1Char('\n'))) {
            qreal width = 0;
            for (const QChar c : line)
                width += c.unicode() < latin.size() ? latin[c.unicode()] : exact.horizontalAdvance(c);
            lines.push_back({width, line});
        }
        const size_t measured = std::min<size_t>(lines.size(), 64);
        std::partial_sort(lines.begin(), lines.begin() + measured, lines.end(),
                          [](const Line& a, const Line& b) { return a.width > b.width; });
        const qsizetype cut = most / std::max(1, metrics.horizontalAdvance(QLatin1Char('i'))) + 1;
        int widest = lines.empty() ? 0 : int(std::ceil(lines.front().width));
        for (size_t i = 0; i < measured && widest < most; ++i)
            widest = std::max(widest, metrics.horizontalAdvance(lines[i].text.left(cut).toString()));
        return std::min(widest, most);
    }

    QPlainTextEdit* view_ = nullptr;
    QString lines_;       // the text the view shows
    bool tall_ = false;   // the text goes into the view
    bool placed_ = false; // shown and placed once
    QSize fitted_;
};

// Hides the start window, when it shows, for as long as a box is open,
// and shows it again after.
class StartWindowAside {
public:
    explicit StartWindowAside(QWidget* window) : window_(window && window->isVisible() ? window : nullptr)
    {
        if (window_)
            window_->hide();
    }
    ~StartWindowAside()
    {
        if (window_)
            window_->show();
    }
    StartWindowAside(const StartWindowAside&) = delete;
    StartWindowAside& operator=(const StartWindowAside&) = delete;

private:
    QPointer<QWidget> window_;
};

} // namespace

QWidget* WidgetPrompter::parentWindow() const
{
    // The start window, hidden while the box is open, is no parent for it:
    // the box stands on its own, on top.
    QWidget* active = QApplication::activeWindow();
    return active && active == startWindow_ ? nullptr : active;
}

Answer WidgetPrompter::messageBox(const QString& text, int style, const QString& title)
{
    const StartWindowAside aside(startWindow_);
    FittingBox box(parentWindow());
    box.setWindowTitle(title);
    box.setWholeText(text);
    switch (iconOf(style)) {
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B {
        QMessageBox::StandardButton button;
        Answer answer;
    };
    QList<B> buttons;
    switch (buttonsOf(style)) {
    case OKCancel: buttons = {{QMessageBox::Ok, OK}, {QMessageBox::Cancel, Cancel}}; break;
    case AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, Abort}, {QMessageBox::Retry, Retry}, {QMessageBox::Ignore, Ignore}};
        break;
    case YesNoCancel: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}}; break;
    case YesNo: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}}; break;
    case RetryCancel: buttons = {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}}; break;
    default: buttons = {{QMessageBox::Ok, OK}}; break;
    }
    for (const B& b : buttons)
        box.addButton(b.button);
    const int def = defaultOf(style) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons.at(def).button);
    // Esc and the close box: Cancel where there is one, OK on a box with OK
    // alone; otherwise nothing (the user has to choose).
    const Answer escape = escapeAnswer(style);
    const bool choiceRequired = !canEscape(style);
    ChoiceRequired filter;
    if (choiceRequired) {
        box.installEventFilter(&filter);
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    } else {
        for (const B& b : buttons)
            if (b.answer == escape)
                box.setEscapeButton(b.button);
    }
    const int result = box.exec();
    for (const B& b : buttons)
        if (b.button == result)
            return b.answer;
    return escape;
}

std::optional<QString> WidgetPrompter::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    const StartWindowAside aside(startWindow_);
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString qtFilterOf(const QString& filter, int index, QString* selected)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString label = parts.at(i);
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (") + patterns + QLatin1Char(')');
        else
            label =
                label.section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
        out << label;
    }
    if (selected && index >= 1 && index <= out.size())
        *selected = out.at(index - 1);
    return out.join(QStringLiteral(";;"));
}

namespace {
QString startPath(const FileDialog& d)
{
    QString folder = d.initialFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    folder = Paths::resolve(folder);
    if (d.fileName.isEmpty())
        return folder;
    QString name = d.fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// Qt's own file dialog reads double quotes in its name line, in every mode,
// as a list of several names ("a.qrv" "b.qrv") and takes the names between
// them: `Kiln "A" line.qrv` would choose A.qrv, in the dialog's folder. A
// name with a double quote is taken only where the dialog chose the very
// file it names (one picked in the list); otherwise the user is told, and
// the dialog stays open with the name as typed. Every other name goes
// through the dialog as before (its overwrite question, its filters), and
// Cancel is Cancel.
class TypedNameDialog : public QFileDialog {
public:
    TypedNameDialog(Prompter& prompter, QWidget* parent, const FileDialog& d, const QString& filter)
        : QFileDialog(parent, d.title, startPath(d), filter), prompter_(prompter)
    {}

    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (typed.contains(QLatin1Char('"')) && !choseTheFileTyped(typed)) {
            const bool saving = acceptMode() == AcceptSave;
            prompter_.messageBox(
                fileText(QStringLiteral("The name holds a double quote (\"), which this dialog reads as a list of "
                                        "several names: it would %1 another file than the one typed.")
                             .arg(saving ? QStringLiteral("save") : QStringLiteral("open")),
                         typed,
                         QStringLiteral("Nothing was %1; type the name without it.")
                             .arg(saving ? QStringLiteral("saved") : QStringLiteral("opened"))),
                Exclamation, appTitle());
            return;
        }
        QFileDialog::accept();
    }

private:
    bool choseTheFileTyped(const QString& typed) const
    {
        const QStringList chosen = selectedFiles();
        return chosen.size() == 1
               && QDir::cleanPath(chosen.front()) == QDir::cleanPath(directory().absoluteFilePath(typed));
    }

    Prompter& prompter_;
};

// The chosen path, or the empty text on Cancel.
QString chooseFile(Prompter& prompter, QWidget* parent, const FileDialog& d, QFileDialog::AcceptMode mode)
{
    QString selected;
    TypedNameDialog dialog(prompter, parent, d, qtFilterOf(d.filter, d.filterIndex, &selected));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave && !d.overwritePrompt);
    if (!selected.isEmpty())
        dialog.selectNameFilter(selected);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

void WidgetPrompter::showOpen(FileDialog& d)
{
    const StartWindowAside aside(startWindow_);
    d.fileName = chooseFile(*this, parentWindow(), d, QFileDialog::AcceptOpen);
}

void WidgetPrompter::showSave(FileDialog& d)
{
    const StartWindowAside aside(startWindow_);
    d.fileName = chooseFile(*this, parentWindow(), d, QFileDialog::AcceptSave);
}
