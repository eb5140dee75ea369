#include "platform/forms/WidgetPrompter.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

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
// a scrolling area of the height left, so the buttons stay on the screen and
// every line can still be read. Done as the box opens, once its size for the
// whole text is known.
class FittingBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        if (!fitted_) {
            fitted_ = true;
            fitScreen();
        }
        QMessageBox::showEvent(event); // sizes the box again and places it on the screen
    }

private:
    void fitScreen()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QScreen* shownOn = screen();
        if (!label || !shownOn || !layout())
            return;
        // The box is visible from here on: setting its text sizes it.
        setText(text());
        const QRect available = shownOn->availableGeometry();
        // Room for the window's title bar and border, which the box does not
        // know before it is on the screen.
        const int frame = 3 * fontMetrics().height();
        const int limit = available.height() - frame;
        if (height() <= limit)
            return;
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("qt_msgbox_scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        delete layout()->replaceWidget(label, area);
        area->setWidget(label);
        // Made after the box became visible: the layout counts it once shown.
        area->show();
        // As wide as the text's longest line, up to half the screen; then as
        // tall as the screen leaves beside the rest of the box.
        const int lines = label->fontMetrics().boundingRect(QRect(), Qt::TextExpandTabs, text()).width();
        const int scrollBar = area->verticalScrollBar()->sizeHint().width();
        area->setMinimumWidth(std::min(lines, available.width() / 2) + scrollBar);
        area->setFixedHeight(1);
        setText(text());
        area->setFixedHeight(std::max(limit - (height() - 1), fontMetrics().height()));
    }

    bool fitted_ = false;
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
    box.setText(text);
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
} // namespace

void WidgetPrompter::showOpen(FileDialog& d)
{
    const StartWindowAside aside(startWindow_);
    QString selected;
    const QString filter = qtFilterOf(d.filter, d.filterIndex, &selected);
    d.fileName = QFileDialog::getOpenFileName(parentWindow(), d.title, startPath(d), filter, &selected);
}

void WidgetPrompter::showSave(FileDialog& d)
{
    const StartWindowAside aside(startWindow_);
    QString selected;
    const QString filter = qtFilterOf(d.filter, d.filterIndex, &selected);
    QFileDialog::Options options;
    if (!d.overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    d.fileName = QFileDialog::getSaveFileName(parentWindow(), d.title, startPath(d), filter, &selected, options);
}
