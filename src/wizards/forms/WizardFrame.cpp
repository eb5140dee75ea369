#include "wizards/forms/WizardFrame.h"

#include "model/ProgramState.h"
#include "editing/WizardSupport.h"
#include "platform/forms/WizardKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString textOr(const char* key)
{
    try {
        return LangText(QString::fromLatin1(key));
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

WizardFrame::WizardFrame(QWidget* parent, const QString& objectName, const QString& titleName,
                         const QString& descriptionName)
    : QDialog(parent)
{
    setObjectName(objectName);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The white title band.
    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("Shape1"));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    band->setFrameShape(QFrame::NoFrame);
    title_ = new QLabel(band);
    title_->setObjectName(titleName);
    QFont heading(QStringLiteral("Arial"));
    heading.setBold(true);
    heading.setPointSizeF(14);
    title_->setFont(heading);
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(12, 10, 12, 10);
    bandLayout->addWidget(title_);

    // The framed description.
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("Shape2"));
    box->setFrameShape(QFrame::StyledPanel);
    description_ = new QLabel(box);
    description_->setObjectName(descriptionName);
    description_->setWordWrap(true);
    description_->setMinimumHeight(48);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 6, 8, 6);
    boxLayout->addWidget(description_);

    screens_ = new QStackedWidget;
    screens_->setObjectName(QStringLiteral("screens"));

    auto button = [](const char* name) { return NewWizardButton(QString::fromLatin1(name)); };
    cmdCalibHelp = button("cmdCalibHelp");
    cmdCalibCancel = button("cmdCalibCancel");
    cmdCalibPrev = button("cmdCalibPrev");
    cmdCalibNext = button("cmdCalibNext");
    cmdCalibFinish = button("cmdCalibFinish");
    cmdCalibNext->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdCalibHelp, cmdCalibCancel, cmdCalibPrev, cmdCalibNext, cmdCalibFinish})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    body->addWidget(box);
    body->addWidget(screens_, 1);
    layout->addLayout(body, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 12, 0);
    bar->addLayout(buttons);
    layout->addLayout(bar);
    resize(490, 410);

    connect(cmdCalibCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdCalibNext, &QPushButton::clicked, this, [this] {
        commitFocusedBox();
        onNext();
    });
    connect(cmdCalibPrev, &QPushButton::clicked, this, [this] {
        commitFocusedBox();
        onBack();
    });
    connect(cmdCalibFinish, &QPushButton::clicked, this, [this] {
        commitFocusedBox();
        onFinish();
    });
}

QWidget* WizardFrame::addScreen(const QString& name)
{
    auto* screen = new QFrame;
    screen->setObjectName(name);
    screens_->addWidget(screen);
    return screen;
}

void WizardFrame::showScreen(QWidget* screen) { screens_->setCurrentWidget(screen); }

void WizardFrame::focusFirstField(const QList<QWidget*>& fields)
{
    QWidget* first = nullptr;
    for (QWidget* w : fields)
        if (w && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            first = w;
            break;
        }
    // A screen without a field to edit: the button Return presses from a
    // field, Next while it is on, else Finish.
    if (!first)
        first = cmdCalibNext->isEnabled() ? cmdCalibNext : cmdCalibFinish->isEnabled() ? cmdCalibFinish : nullptr;
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

void WizardFrame::setButtonCaptions()
{
    cmdCalibHelp->setText(textOr("COMM5"));
    cmdCalibCancel->setText(textOr("COMM2"));
    cmdCalibPrev->setText(textOr("COMM4"));
    cmdCalibNext->setText(textOr("COMM10"));
    cmdCalibFinish->setText(textOr("COMM15"));
}

void WizardFrame::addNumberBox(QLineEdit* box, std::function<void()> leave)
{
    numberBoxes_.insert(box, std::move(leave));
    box->installEventFilter(this);
}

void WizardFrame::addListBox(QWidget* list, std::function<void()> leave, bool numericKeys)
{
    numberBoxes_.insert(list, std::move(leave));
    if (!numericKeys)
        unfiltered_.insert(list);
    list->installEventFilter(this);
}

void WizardFrame::onListChange(QComboBox* list, std::function<void(const QString&)> changed)
{
    connect(list, &QComboBox::activated, this, [this, list, changed = std::move(changed)](int index) {
        // The entry is read first: the box's editor may show the list anew.
        const QString chosen = list->itemText(index);
        commitTypedBox();
        changed(chosen);
    });
}

void WizardFrame::runEditor(QWidget* box)
{
    if (!box || !box->isVisible())
        return;
    const auto it = numberBoxes_.constFind(box);
    if (it == numberBoxes_.constEnd())
        return;
    if (box == typed_)
        typed_.clear();
    const std::function<void()> editor = *it;
    editor();
}

void WizardFrame::commitTypedBox() { runEditor(typed_); }

void WizardFrame::commitFocusedBox()
{
    QWidget* const focused = QApplication::focusWidget();
    const bool typedFocused = focused && focused == typed_;
    commitTypedBox();
    if (!typedFocused)
        runEditor(focused);
}

bool WizardFrame::selectExactly(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    list->setCurrentIndex(index);
    return index >= 0;
}

void WizardFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cmdCalibCancel->isEnabled())
            cmdCalibCancel->click();
        event->accept();
        return;
    }
    // Enter that no focused control took (a focused button takes it for its
    // press) presses Next, the default button; on the last screen, where
    // Next is off and Finish on, Finish.
    if (FinishOnReturn(event, cmdCalibNext, cmdCalibFinish)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool WizardFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QWidget*>(watched);
    if (box && numberBoxes_.contains(box)) {
        if (event->type() == QEvent::KeyPress && !unfiltered_.contains(box)) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            // Characters typed into the box are filtered; keys that type
            // nothing (arrows, Enter, Escape, Tab) keep their meaning.
            if (typed.size() == 1 && (typed[0].isPrint() || typed[0].unicode() == BackspaceKey)) {
                const QString& sep = State().locale.DecimalSeparator;
                auto* line = qobject_cast<QLineEdit*>(box);
                if (!line) {
                    // A list: the filter limits its jump to an entry.
                    if (!NumericKeyFilter(typed[0], sep))
                        return true;
                } else {
                    const QChar key = NumberBoxKey(typed[0], sep, line->text(), line->selectionStart(),
                                                   static_cast<int>(line->selectedText().size()));
                    if (key.isNull())
                        return true;
                    if (key != typed[0]) {
                        // The "." key in a comma locale: the separator goes in.
                        line->insert(QString(key));
                        return true;
                    }
                }
            }
        } else if (event->type() == QEvent::FocusIn) {
            if (auto* line = qobject_cast<QLineEdit*>(box))
                typed_ = line;
        } else if (event->type() == QEvent::FocusOut && isVisible() && box->isVisible()) {
            // The focus leaves the box: its check, unless the window is
            // being cancelled (Escape, Cancel and the close box discard) or
            // the box's page was just put away (Next and Back committed it
            // before they moved; run now it would store into the new page).
            // A box whose focus left with the window is checked at the next
            // commit (commitTypedBox). A press on Cancel takes the focus
            // before its click: the box is left unchecked, as Escape leaves
            // it (a refusal shown there would keep the wizard open and eat
            // the click).
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                && QApplication::focusWidget() != cmdCalibCancel)
                runEditor(box);
        }
    }
    return QDialog::eventFilter(watched, event);
}
