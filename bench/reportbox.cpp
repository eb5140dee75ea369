// A report box of many lines, as an open shows one for a map of 10,000
// words each outside its range: the time from the call until the box is on
// the screen and answers, and until it is closed again, for reports of
// 100, 1,000 and 10,000 lines. Offscreen, the screen is 800 x 600.
//
// Usage: bench_reportbox [rounds]
#include "BenchStats.h"

#include "platform/Prompt.h"
#include "platform/forms/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    WidgetPrompter prompter;

    for (const int count : {100, 1000, 10000}) {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("read word %1 \"Setpoint<Tunnel Kiln,Control-1>\": register %2 lies outside 1 to "
                                    "600; the word is left free")
                         .arg(i)
                         .arg(1000 + i);
        const QString text = Prompt::listText(QStringLiteral("Parts of the configuration file could not be applied "
                                                             "and were skipped:"),
                                              lines);
        Bench::Samples shown, closed;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            double openedAt = 0;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                poll.stop();
                // On the screen once painted, with the events it had waiting.
                box->grab();
                QApplication::processEvents();
                openedAt = timer.nsecsElapsed() / 1e6;
                box->button(QMessageBox::Ok)->click();
            });
            poll.start(0);
            timer.start();
            prompter.messageBox(text, Prompt::OKOnly | Prompt::Exclamation, QStringLiteral("Configurator"));
            shown.add(openedAt);
            closed.add(timer.nsecsElapsed() / 1e6);
        }
        std::printf("%6d lines: box painted and answering after %.0f ms (median %.0f), closed after %.0f ms "
                    "(median %.0f)\n",
                    count, shown.min(), shown.median(), closed.min(), closed.median());
        std::fflush(stdout);
    }
    return 0;
}
