/*
 * An event filter turns an unmodified Return or Enter key press into a click before the button's
 * own key handling sees it.
 */
#include "platform/forms/ButtonKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class ReturnPresses final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so that bit is masked out before testing for no
        // modifiers.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

// The button owns the filter as its QObject parent, so both are destroyed together.
void PressedByReturnWhenFocused(QPushButton* button) { button->installEventFilter(new ReturnPresses(button)); }
