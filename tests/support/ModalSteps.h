#pragma once
// Windows tests: a step on each modal window that opens while a command runs.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Calls `step` with every new modal window while `command` runs.
inline void onEveryModal(const std::function<void()>& command, const std::function<void(QWidget*)>& step)
{
    QPointer<QWidget> last;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last || !modal->isVisible())
            return;
        last = modal;
        step(modal);
    });
    poll.start(10);
    command();
    poll.stop();
}
