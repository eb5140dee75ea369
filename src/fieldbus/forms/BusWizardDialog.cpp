#include "fieldbus/forms/BusWizardDialog.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/forms/ViewHost.h"
#include "editing/WizardSupport.h"
#include "wizards/WizardsTree.h"
#include "wizards/forms/WizardLaunchers.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

void report(const QString& location) { ReportError(Flags().ShowErrorMessages, location); }

bool isFocusChange(Qt::FocusReason reason)
{
    // Not a change of the window's own focus: another window, a popup.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

BusWizardDialog::BusWizardDialog(QWidget* parent, const BusWizardDescription& description)
    : WizardFrame(parent, description.form, description.titleLabel, QStringLiteral("lblDesc")), model_(description)
{
    // One field row: the fields lie at one place and the screen shows one.
    QWidget* row = addScreen(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(8, 16, 8, 8);
    grid->setHorizontalSpacing(12);
    lblName = new QLabel;
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setMinimumWidth(130);
    grid->addWidget(lblName, 0, 0);
    auto* place = new QHBoxLayout;
    place->setSpacing(2);
    grid->addLayout(place, 0, 1, Qt::AlignLeft);
    Seconds = new QLabel;
    Seconds->setObjectName(QStringLiteral("Seconds"));
    grid->addWidget(Seconds, 0, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    auto lineEdit = [&](const QString& name, int width) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setFixedWidth(width);
        fields_.insert(name, e);
        return e;
    };
    QFont dotFont = font();
    dotFont.setBold(true);
    dotFont.setPointSizeF(dotFont.pointSizeF() * 1.3);
    for (const BusItem& item : description.items) {
        switch (item.kind) {
        case BusItemKind::Text: {
            QLineEdit* e = lineEdit(item.control, 170);
            if (item.addressBox)
                addNumberBox(e, [this, name = item.control] { leaveAddress(name); });
            place->addWidget(e);
            break;
        }
        case BusItemKind::List: {
            auto* list = new QComboBox;
            list->setObjectName(item.control);
            list->setEditable(false);
            list->setFixedWidth(250);
            fields_.insert(item.control, list);
            place->addWidget(list);
            break;
        }
        case BusItemKind::IpHalf:
            for (const QString& name : {item.control, item.secondControl}) {
                QLineEdit* e = lineEdit(name, 44);
                e->setAlignment(Qt::AlignCenter);
                octets_.insert(e);
                e->installEventFilter(this);
                // A box given text is no longer empty: it holds the focus no more.
                connect(e, &QLineEdit::textEdited, this, [this, e] {
                    if (held_ == e && !e->text().isEmpty())
                        held_ = nullptr;
                });
            }
            break;
        }
    }
    if (!octets_.isEmpty()) {
        // The octet row in its own order: IP1 . IP2 . IP3 . IP4
        const QStringList& boxes = OctetBoxes();
        for (int k = 0; k < boxes.size(); ++k) {
            place->addWidget(fields_.value(boxes[k]));
            if (k < OctetDotLabels().size()) {
                auto* dot = new QLabel(QStringLiteral("."));
                dot->setObjectName(OctetDotLabels()[k]);
                dot->setFont(dotFont);
                fields_.insert(dot->objectName(), dot);
                place->addWidget(dot);
            }
        }
        // Tab walks the path of the automatic advance.
        for (int k = 0; k + 1 < boxes.size(); ++k)
            setTabOrder(fields_.value(boxes[k]), fields_.value(boxes[k + 1]));
        setTabOrder(fields_.value(boxes.last()), cmdCalibNext);
    }
    // A fixed window, as wide as its widest screen.
    setFixedSize(530, 400);
}

QLineEdit* BusWizardDialog::box(const QString& name) const { return qobject_cast<QLineEdit*>(fields_.value(name)); }
QComboBox* BusWizardDialog::list(const QString& name) const { return qobject_cast<QComboBox*>(fields_.value(name)); }

bool BusWizardDialog::Form_Load()
{
    if (!model_.open())
        return false;
    showFields();
    ScreenChange();
    // The wizard opens with the first field's text selected.
    if (QLineEdit* first = box(model_.currentScreen().shown.value(0)))
        first->selectAll();
    return true;
}

void BusWizardDialog::ScreenChange()
{
    const BusWizardDescription& d = model_.description();
    const BusScreen& screen = model_.currentScreen();
    // The screen's field and buttons first: a missing text leaves the window
    // with one screen's field, never two or none.
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        it.value()->setVisible(screen.shown.contains(it.key()));
    Seconds->setVisible(model_.isWatchdogScreen());
    cmdCalibPrev->setEnabled(model_.backEnabled());
    cmdCalibNext->setEnabled(model_.nextEnabled());
    cmdCalibFinish->setEnabled(model_.finishEnabled());
    QList<QWidget*> shown;
    for (const QString& name : screen.shown)
        shown << fields_.value(name);
    focusFirstField(shown);
    // A text box shown anew has its text selected (the octet boxes select
    // from their caret themselves).
    auto* e = qobject_cast<QLineEdit*>(focusWidget());
    if (e && shown.contains(e) && !octets_.contains(e))
        e->selectAll();
    try {
        const QString title = LangText(d.titleKey);
        setWindowTitle(title);
        this->title()->setText(title);
        setButtonCaptions();
        description()->setText(LangText(screen.descriptionKey));
        lblName->setText(LangText(screen.nameKey));
        if (model_.isWatchdogScreen())
            Seconds->setText(LangText(QStringLiteral("MAIN52")));
    } catch (const std::exception&) {
        report(d.locations.screenChange);
    }
}

void BusWizardDialog::showFields()
{
    for (const BusItem& item : model_.description().items) {
        switch (item.kind) {
        case BusItemKind::Text:
        case BusItemKind::IpHalf:
            for (const QString& name : {item.control, item.secondControl}) {
                if (QLineEdit* e = box(name)) {
                    e->setText(model_.text(name));
                    e->setCursorPosition(0);
                }
            }
            break;
        case BusItemKind::List: {
            QComboBox* l = list(item.control);
            const QSignalBlocker block(l);
            l->clear();
            l->addItems(model_.entries(item.control));
            selectExactly(l, model_.text(item.control));
            break;
        }
        }
    }
}

void BusWizardDialog::collect()
{
    for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it) {
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            model_.setText(it.key(), e->text());
        else if (auto* l = qobject_cast<QComboBox*>(it.value()))
            model_.setText(it.key(), l->currentText());
    }
}

void BusWizardDialog::leaveAddress(const QString& name)
{
    QLineEdit* e = box(name);
    const QString why = model_.addressRefusal(name, e->text());
    const QString shown = model_.leaveAddress(name, e->text());
    if (shown != e->text()) {
        e->setText(shown);
        e->setCursorPosition(0);
    }
    // Cancel discards whatever the box holds: nothing to say.
    if (!why.isEmpty() && QApplication::focusWidget() != cmdCalibCancel)
        refuse(e, why);
}

void BusWizardDialog::leaveOctet(QLineEdit* e)
{
    const bool refused = !WizardOctetAccepted(e->text());
    const QString shown = model_.leaveOctet(e->objectName(), e->text());
    if (shown != e->text()) {
        // A text put back starts with the caret in front, as a new one does.
        e->setText(shown);
        e->setCursorPosition(0);
    }
    if (refused)
        refuse(e, model_.octetRefusal(e->objectName()));
}

void BusWizardDialog::refuse(QLineEdit* e, const QString& message)
{
    if (refused_)
        return; // one message at a time
    refused_ = e;
    QTimer::singleShot(0, this, [this, e = QPointer<QLineEdit>(e), message] {
        if (isVisible()) {
            Prompt::msgBox(message, Prompt::OKOnly | Prompt::Exclamation, windowTitle());
            if (e && e->isVisible() && isVisible()) {
                e->setFocus(Qt::OtherFocusReason);
                e->selectAll();
            }
        }
        refused_ = nullptr;
    });
}

QWidget* BusWizardDialog::nextInRow(QLineEdit* octet) const
{
    const QStringList& boxes = OctetBoxes();
    const qsizetype at = boxes.indexOf(octet->objectName());
    return at + 1 < boxes.size() ? fields_.value(boxes[at + 1]) : static_cast<QWidget*>(cmdCalibNext);
}

bool BusWizardDialog::holdingFocus()
{
    QLineEdit* empty = nullptr;
    auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (focused && octets_.contains(focused) && focused->isVisible() && focused->text().isEmpty())
        empty = focused;
    else if (held_ && held_->isVisible() && held_->text().isEmpty())
        empty = held_;
    held_ = empty;
    if (empty)
        empty->setFocus(Qt::OtherFocusReason);
    return empty != nullptr;
}

void BusWizardDialog::commitFocusedOctet()
{
    auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (focused && octets_.contains(focused) && focused->isVisible() && !focused->text().isEmpty())
        leaveOctet(focused);
}

void BusWizardDialog::onNext()
{
    if (refused_)
        return; // a box was just refused: its message comes, the screen stays
    if (holdingFocus()) {
        refuse(held_, model_.octetRefusal(held_->objectName()));
        return;
    }
    try {
        commitFocusedOctet();
        collect();
        model_.next();
    } catch (const std::exception&) {
        report(model_.description().locations.next);
    }
    ScreenChange();
}

void BusWizardDialog::onBack()
{
    try {
        collect();
        model_.back();
    } catch (const std::exception&) {
        report(model_.description().locations.back);
    }
    ScreenChange();
}

void BusWizardDialog::onFinish()
{
    if (refused_)
        return;
    if (holdingFocus()) {
        refuse(held_, model_.octetRefusal(held_->objectName()));
        return;
    }
    BusFinishOutcome out;
    try {
        commitFocusedOctet();
        collect();
        out = model_.finish(seams);
    } catch (const std::exception&) {
        report(model_.description().locations.finish);
        return;
    }
    if (out.done) {
        accept();
        return;
    }
    // Refused: the field's screen, the field focused; the model reported a
    // failure itself.
    showFields();
    ScreenChange();
    if (!out.message.isEmpty())
        Prompt::msgBox(out.message, Prompt::OKOnly | Prompt::Exclamation, windowTitle());
    if (QWidget* f = fields_.value(out.control)) {
        f->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(f))
            e->selectAll();
    }
}

bool BusWizardDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e || !octets_.contains(e))
        return WizardFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            pressed_[e].insert(key->key());
        // Characters: Backspace, the signs and the digits; keys that type
        // nothing (arrows, Tab, Enter, Escape) keep their meaning.
        const QString typed = key->text();
        if (typed.size() == 1 && (typed[0].isPrint() || typed[0].unicode() == BackspaceKey)
            && !OctetKeyFilter(typed[0]))
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key pressed in this box and let go: three characters or more move
        // the focus on. (The release of the Tab that brought the focus here
        // was pressed elsewhere.)
        if (key->isAutoRepeat() || !pressed_[e].remove(key->key()))
            break;
        if (e->text().size() > 2)
            if (QWidget* next = nextInRow(e))
                next->setFocus(Qt::OtherFocusReason);
        break;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The caret, or the start of a selection (as the dialog's own focus
        // event finds the text selected at the opening).
        const int caret = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        pressed_[e].clear();
        // The box's own handling first, then the selection from the caret
        // to the end (a mouse click places the caret itself).
        static_cast<QObject*>(e)->event(event);
        if (reason != Qt::MouseFocusReason && isFocusChange(reason))
            e->setSelection(caret, static_cast<int>(e->text().size()));
        return true;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!isVisible() || !isFocusChange(reason))
            break;
        QWidget* to = QApplication::focusWidget();
        if (to == cmdCalibCancel || to == cmdCalibPrev)
            break; // leaving the wizard or the screen: no check, no hold
        if (e->text().isEmpty()) {
            // An empty box cannot be left: the message, and the focus comes
            // back, once the change under way is done.
            held_ = e;
            refuse(e, model_.octetRefusal(e->objectName()));
        } else {
            leaveOctet(e);
        }
        break;
    }
    default: break;
    }
    return WizardFrame::eventFilter(watched, event);
}

void ShowBusWizard(ViewHost& host, const BusWizardDescription& description)
{
    BusWizardDialog wizard(host.window(), description);
    bool opened = false;
    {
        BusyGuard busy(host);
        opened = wizard.Form_Load();
    }
    if (opened)
        wizard.exec();
}

void InstallBusWizards()
{
    WizardLaunchers& launchers = Launchers();
    for (const BusWizardDescription& d : BusWizardDescriptions())
        launchers.busSettings[BusSettingsWizardOf(d.wizardFileName)] = [&d](ViewHost& host, const QString&) {
            ShowBusWizard(host, d);
        };
}
