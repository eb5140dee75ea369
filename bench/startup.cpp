// The time from process start (fork and exec) to the start dialog on the
// screen, on a copy of the sample installation, beside a bare Qt Widgets
// program that opens one window; the two are started in turn, round by round.
//
// Each is this program started again: with --child it runs the Configurator
// (RunProgram) and reports when the start dialog has been painted for the
// first time, with the time the start-up spent in its fixed pauses; with
// --bare it opens one window with a label and reports when that window has
// been painted for the first time. Both end at the same point: the window's
// first paint has finished (the report is posted from its paint event, so it
// runs once that paint is done), which is what the user waits for; a window
// that is only shown is not yet on the screen. The report goes through a
// pipe; the process then ends at once. Offscreen unless QT_QPA_PLATFORM is
// set.
//
// Usage: bench_startup [rounds]
#include "support/BenchPaths.h"
#include "BenchStats.h"

#include "app/Startup.h"
#include "app/forms/Program.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const ReportFd = "BENCH_STARTUP_FD";

// ---- the started processes

void report(const QString& text)
{
    const QByteArray line = text.toUtf8() + '\n';
    const int fd = qEnvironmentVariableIntValue(ReportFd);
    if (::write(fd, line.constData(), size_t(line.size())) < 0)
        std::_Exit(3);
    std::_Exit(0);
}

class Watch : public QObject {
public:
    explicit Watch(const Bench::CountingClock* clock) : clock_(clock) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                report(QStringLiteral("message ") + box->text().simplified());
            return false;
        }
        // The window's own paint event comes first; its children follow in
        // the same pass. A call posted now runs after the pass has finished.
        if (event->type() == QEvent::Paint && !reported_
            && (watched->objectName() == QLatin1String("frmProjectWizard")
                || watched->objectName() == QLatin1String("bare"))) {
            reported_ = true;
            const double waited = clock_ ? clock_->waitedMs() : 0.0;
            QMetaObject::invokeMethod(
                qApp, [waited] { report(QString::number(waited, 'f', 3)); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    const Bench::CountingClock* clock_;
    bool reported_ = false;
};

// The program sees no arguments: the mode word is not a file to open.
int child(char** argv)
{
    int argc = 1;
    QApplication app(argc, argv);
    Bench::CountingClock clock;
    installClock(&clock);
    Watch watch(&clock);
    app.installEventFilter(&watch);
    RunProgram(app);
    report(QStringLiteral("ended before the start dialog"));
    return 1;
}

int bare(char** argv)
{
    int argc = 1;
    QApplication app(argc, argv);
    Watch watch(nullptr);
    app.installEventFilter(&watch);
    QWidget window;
    window.setObjectName(QStringLiteral("bare"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare Qt Widgets program")));
    window.resize(400, 300);
    window.show();
    return app.exec();
}

// ---- the measuring process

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

struct Started {
    double ms = 0;       // from before the fork to the report
    double waitedMs = 0; // the start-up's pauses, as the process counted them
};

Started start(const char* mode)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::string fdVar = ReportFd;
    fdVar += '=';
    fdVar += std::to_string(fds[1]);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, ReportFd, std::strlen(ReportFd)) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(fdVar.c_str()));
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* args[] = {self, const_cast<char*>(mode), nullptr};

    // What the processes print on the way (Qt's notes) is not wanted here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, args, env.data()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string line;
    char c = 0;
    pollfd p {fds[0], POLLIN, 0};
    while (::poll(&p, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    Started s;
    s.ms = double(t.nsecsElapsed()) / 1e6;
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    char* end = nullptr;
    s.waitedMs = std::strtod(line.c_str(), &end);
    if (line.empty() || end == line.c_str()) {
        std::fprintf(stderr, "%s did not reach its window: %s\n", mode, line.empty() ? "(nothing)" : line.c_str());
        std::exit(1);
    }
    // Every round starts as a first run does: without the instance lock's
    // file (the lock itself ended with the process).
    QFile::remove(InstanceLock().path());
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child(argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bare(argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QTemporaryDir home;
    if (!home.isValid() || !copyTree(BenchPaths::sourceData(), home.path() + QStringLiteral("/data"))) {
        std::fprintf(stderr, "cannot copy the sample installation\n");
        return 1;
    }
    qputenv("CONFIGURATOR_HOME", home.path().toLocal8Bit());

    Bench::Samples program, bareProgram, lessPauses, pauses;
    for (int r = -1; r < rounds; ++r) {
        const bool childFirst = r % 2 == 0;
        const Started a = start(childFirst ? "--child" : "--bare");
        const Started b = start(childFirst ? "--bare" : "--child");
        const Started& c = childFirst ? a : b;
        const Started& w = childFirst ? b : a;
        if (r < 0)
            continue;
        program.add(c.ms);
        pauses.add(c.waitedMs);
        lessPauses.add(c.ms - c.waitedMs);
        bareProgram.add(w.ms);
    }
    std::printf("start-up to the start dialog from fork and exec (sample installation, %s platform), %d rounds\n",
                qgetenv("QT_QPA_PLATFORM").constData(), rounds);
    Bench::printRow("bare Qt Widgets program, one window painted", bareProgram);
    Bench::printRow("Configurator to the start dialog painted", program);
    Bench::printRow("  of which the start-up's fixed pauses", pauses);
    Bench::printRow("Configurator less those pauses", lessPauses);
    Bench::printRatio("ratio Configurator / bare", program, bareProgram);
    Bench::printRatio("ratio less the pauses / bare", lessPauses, bareProgram, "at most 2");
    return 0;
}
