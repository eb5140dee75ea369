#pragma once
// Drives the program's real message boxes offscreen: on every box that opens
// while a command runs, Esc is pressed (on the button that has the focus, as
// a user would) and then the window is asked to close; a box still open after
// both gets the next scripted button, so the command can end. File dialogs
// answer from a script instead of opening.
#include "platform/forms/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVector>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

class RealBoxes : public WidgetPrompter {
public:
    RealBoxes() { Prompt::install(this); }
    ~RealBoxes() override { Prompt::install(nullptr); }
    void answerFile(const QString& path) { files_.push_back(path); }
    void showOpen(Prompt::FileDialog& d) override { d.fileName = next(); }
    void showSave(Prompt::FileDialog& d) override { d.fileName = next(); }

private:
    QString next()
    {
        if (files_.empty())
            return {};
        const QString f = files_.front();
        files_.pop_front();
        return f;
    }
    std::deque<QString> files_;
};

struct BoxSeen {
    QString text;
    bool stayedOpen = false; // after Esc and after the close request
};

// Runs `command`; Esc and a close request on each box it shows, then
// `buttons` in order on the boxes that stayed open.
inline QVector<BoxSeen> EscOnEveryBox(const std::function<void()>& command,
                                      QList<QMessageBox::StandardButton> buttons = {})
{
    QVector<BoxSeen> seen;
    QPointer<QMessageBox> last;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last || !box->isVisible())
            return;
        last = box;
        BoxSeen s;
        s.text = box->text();
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
        if (!last || !last->isVisible()) {
            seen << s;
            return;
        }
        box->close();
        QApplication::processEvents();
        s.stayedOpen = last && last->isVisible();
        seen << s;
        if (s.stayedOpen) {
            QAbstractButton* b = buttons.isEmpty() ? nullptr : box->button(buttons.takeFirst());
            if (b)
                b->click();
            else
                box->done(QDialog::Rejected); // not scripted: end it all the same
        }
    });
    poll.start(5);
    command();
    poll.stop();
    return seen;
}

// Runs `command`; Enter on the focused button of each box it shows, as a
// user who only presses Enter would. A box that Enter did not end is ended
// without a choice. The boxes' texts, in order.
inline QStringList EnterOnEveryBox(const std::function<void()>& command)
{
    QStringList texts;
    QPointer<QMessageBox> last;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last || !box->isVisible())
            return;
        last = box;
        texts << box->text();
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        if (last && last->isVisible())
            box->done(QDialog::Rejected);
    });
    poll.start(5);
    command();
    poll.stop();
    return texts;
}

// Each box showed the text that begins with `texts` in order, and stayed
// open after Esc and the close request.
inline void ExpectStayedOpen(const QVector<BoxSeen>& seen, const QStringList& texts)
{
    ASSERT_EQ(seen.size(), texts.size());
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].text.startsWith(texts[i])) << seen[i].text.toStdString();
        EXPECT_TRUE(seen[i].stayedOpen) << seen[i].text.toStdString();
    }
}
