// Return on a button that has the keys presses that button, in a window
// whose default button is another one, and in a window with none.
#include "platform/forms/ButtonKeys.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Window {
    QDialog dialog;
    // The widgets are created without a parent; adding them to the dialog's layout below makes the
    // dialog their owner, so it deletes them.
    QLineEdit* field = new QLineEdit;
    QPushButton* ok = new QPushButton(QStringLiteral("OK"));
    QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"));
    QStringList pressed;

    explicit Window(bool okIsDefault)
    {
        auto* row = new QHBoxLayout(&dialog);
        row->addWidget(field);
        row->addWidget(ok);
        row->addWidget(cancel);
        for (QPushButton* b : {ok, cancel}) {
            // In a QDialog a focused auto-default button takes Return by itself, which would let
            // the cases pass without the keys under test.
            b->setAutoDefault(false);
            PressedByReturnWhenFocused(b);
            QObject::connect(b, &QPushButton::clicked, [this, b] { pressed << b->text(); });
        }
        ok->setDefault(okIsDefault);
        dialog.show();
        // Without an active window QApplication::focusWidget() is null, and the focus check in the
        // test would fail.
        QApplication::setActiveWindow(&dialog);
    }
};

TEST(ButtonKeys, ReturnPressesTheButtonThatHasTheKeys)
{
    struct Case {
        const char* why;
        bool okIsDefault;
        const char* focused; // "field", "OK" or "Cancel"
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Texts of the buttons clicked, in order; empty where the key must press nothing.
        QStringList pressed;
    };
    const Case cases[] = {
        {"Return on Cancel, OK the default", true, "Cancel", Qt::Key_Return, Qt::NoModifier, {"Cancel"}},
        {"keypad Enter on Cancel", true, "Cancel", Qt::Key_Enter, Qt::KeypadModifier, {"Cancel"}},
        {"Return on OK", true, "OK", Qt::Key_Return, Qt::NoModifier, {"OK"}},
        {"Return on Cancel, no default", false, "Cancel", Qt::Key_Return, Qt::NoModifier, {"Cancel"}},
        {"Return in a field goes to the default", true, "field", Qt::Key_Return, Qt::NoModifier, {"OK"}},
        {"Return in a field, no default", false, "field", Qt::Key_Return, Qt::NoModifier, {}},
        {"Space is the button's own", true, "Cancel", Qt::Key_Space, Qt::NoModifier, {"Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new window for each case, so `pressed` starts empty.
        Window w(c.okIsDefault);
        QWidget* target = QString::fromLatin1(c.focused) == "field" ? static_cast<QWidget*>(w.field)
                          : QString::fromLatin1(c.focused) == "OK"  ? static_cast<QWidget*>(w.ok)
                                                                    : static_cast<QWidget*>(w.cancel);
        target->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), target);
        // Sends press and release; a button takes Space as a click only on the release.
        QTest::keyClick(target, c.key, c.modifiers);
        // The whole list is compared, so a second click fails too: in the first case {"OK"} would
        // mean the default took the key, {"Cancel", "OK"} that both buttons did.
        EXPECT_EQ(w.pressed, c.pressed);
    }
}

} // namespace
