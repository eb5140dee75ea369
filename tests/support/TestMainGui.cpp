// Test main for the windows: a QApplication on the offscreen platform when
// none is set, a clean program state before every test, and a watchdog that
// fails the running test and closes any modal window left open too long.
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Long enough for a dialog that runs a whole transfer over a pseudo-terminal
// while it is open (some seconds of the link's pauses, longer on a loaded
// machine); a window that waits on nobody is still closed well before the
// test's own time limit.
constexpr int WatchdogLimitMs = 20000;

void startModalWatchdog()
{
    static QPointer<QWidget> seen;
    static QElapsedTimer since;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != seen) {
            seen = modal;
            since.start();
            return;
        }
        if (modal && since.elapsed() > WatchdogLimitMs) {
            ADD_FAILURE() << "A modal window was left open: " << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\"";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            seen = nullptr;
        }
    });
    timer->start(200);
}

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment::prepare();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment::installListeners();
    startModalWatchdog();
    return RUN_ALL_TESTS();
}
