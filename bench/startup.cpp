// The time from launch to the start dialog on a copy of the sample
// installation: the application object, the splash, settings and language
// files, the INI port, the driver inventory and the main window's set-up, up
// to the moment the start dialog would be shown. Runs offscreen unless a
// platform is set. The first run is the launch; later runs repeat the
// start-up in the same process.
#include "app/Startup.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmSplash.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + base.relativeFilePath(src);
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else if (!QDir().mkpath(QFileInfo(dst).path()) || !QFile::copy(src, dst))
            return false;
    }
    return true;
}

// One start-up; returns milliseconds from `since` to the start dialog.
double runOnce(const QElapsedTimer& since)
{
    auto splash = std::make_unique<frmSplash>();
    std::unique_ptr<frmMain> main;
    double atDialog = -1;
    StartupHooks hooks;
    hooks.showSplash = [&](bool v) { if (splash) splash->setVisible(v); };
    hooks.splashStatus = [&](const QString& t) {
        if (splash) splash->setStatus(t);
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) std::printf("%8.1f %s\n", since.nsecsElapsed() / 1e6, qPrintable(t));
    };
    hooks.splashVersion = [&](const QString& t) { splash->lblVersion->setText(t); };
    hooks.splashNotice = [&](const QString& t) { splash->lblNotice->setText(t); };
    hooks.splashPicture = [&](const QString& p) { splash->setPicture(p); };
    hooks.screenSize = [] { return QSize(1024, 768); };
    hooks.createMainWindow = [&] {
        main = std::make_unique<frmMain>([&](const QString& t) { if (splash) splash->setStatus(t); });
        main->show();
        splash.reset();
    };
    hooks.showStartDialog = [&] { atDialog = since.nsecsElapsed() / 1e6; };
    RunStartup(QString(), QLocale(QStringLiteral("en_US")), nullptr, hooks);
    main.reset();
    State().diagnosticsLog.close();
    return atDialog;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer launch;
    launch.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid() || !copyTree(QStringLiteral(CONFIGURATOR_SOURCE_DATA), home.path() + QStringLiteral("/data"))) {
        std::fprintf(stderr, "cannot copy the sample installation\n");
        return 1;
    }
    qputenv("CONFIGURATOR_HOME", home.path().toLocal8Bit());
    const double copyMs = launch.nsecsElapsed() / 1e6;

    QElapsedTimer fromApp;
    fromApp.start();
    QApplication app(argc, argv);
    const double first = runOnce(fromApp);

    std::vector<double> again;
    for (int i = 0; i < 10; ++i) {
        ResetProgramState();
        QElapsedTimer t;
        t.start();
        again.push_back(runOnce(t));
    }
    std::sort(again.begin(), again.end());
    std::printf("start-up to the start dialog (sample installation, %s platform)\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("  launch (application object included): %8.1f ms\n", first);
    std::printf("  repeated start-up, median of 10:     %8.1f ms  (min %.1f, max %.1f)\n", again[again.size() / 2],
                again.front(), again.back());
    std::printf("  of which fixed pauses of the start-up: 81 ms (20+20+10+10+10 splash, 10+1 main window)\n");
    std::printf("  (copying the sample installation before: %.1f ms, not counted)\n", copyMs);
    std::printf("  goal: under 300 ms\n");
    return 0;
}
