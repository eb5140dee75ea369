// The report box as a user sees it: on an X server of the test's own, with
// a window manager that frames and places the box, at two screen sizes. The
// box is shown by a probe program on that display (the tests themselves run
// offscreen), which prints what shows once the box is mapped and placed.
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Ends a process of the test's own, politely and then for sure.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// An X server on a free display number, of one screen of the given size,
// managed by openbox. `skip` says why there is none where Xvfb cannot run
// here; `failure` why the display is not ready where it should be.
class Display {
public:
    explicit Display(const QString& screen)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            skip = QStringLiteral("Xvfb is not installed");
            return;
        }
        // Xvfb picks a free display number and writes it on its output.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QElapsedTimer since;
        since.start();
        while (!server_.canReadLine() && server_.state() != QProcess::NotRunning && since.elapsed() < 60000)
            server_.waitForReadyRead(1000);
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty()) {
            skip = QStringLiteral("Xvfb could not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
            stop(server_);
            return;
        }
        name = QStringLiteral(":") + QString::fromLatin1(number);

        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (openbox.isEmpty() || xprop.isEmpty()) {
            failure = QStringLiteral("openbox and xprop are needed (tools/install-deps.sh installs them)");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name);
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.start(openbox, {});
        // The window manager is at work once it names its check window on
        // the root window.
        since.restart();
        while (since.elapsed() < 60000 && manager_.state() != QProcess::NotRunning) {
            QProcess ask;
            ask.start(xprop, {QStringLiteral("-display"), name, QStringLiteral("-root"),
                              QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            ask.waitForFinished(10000);
            if (ask.readAllStandardOutput().contains("window id"))
                return;
            QThread::msleep(50);
        }
        failure = QStringLiteral("openbox did not take the display");
    }
    ~Display()
    {
        stop(manager_);
        stop(server_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    QString name, skip, failure;

private:
    QProcess server_, manager_;
};

QRect rectOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
}

// Runs the probe on the display for the given line counts: one line of
// "key=value" fields per box.
QList<QHash<QString, QString>> probe(const Display& display, const QStringList& counts, QString* errors)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Built with the address sanitizer: the X platform's keyboard library
    // copies a string of known length that has no terminator, which the
    // strict string check takes for an overflow, and the desktop bus
    // library keeps a buffer to the end; every other check stays.
    QTemporaryFile suppressions;
    if (env.contains(QStringLiteral("ASAN_OPTIONS")) && suppressions.open()) {
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
        suppressions.write("leak:libdbus-1.so\n");
        suppressions.flush();
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions.fileName());
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(REPORTBOX_PROBE), counts);
    if (!p.waitForFinished(counts.size() * 120000))
        stop(p);
    *errors = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "the probe ended with " << p.exitCode() << ": " << errors->toStdString();
        return {};
    }
    QList<QHash<QString, QString>> boxes;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        QHash<QString, QString> fields {{QStringLiteral("seen"), QString::fromUtf8(line)}};
        for (const QString& field : QString::fromUtf8(line).split(QLatin1Char(' ')))
            fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
        boxes << fields;
    }
    return boxes;
}

// A report of 1, 30, 100 and 10,000 lines (each under its header), on
// screens of 1280 x 1024 and 1024 x 768: the box with its frame is on the
// screen; the text is in the box, clear of the icon and of OK, and shows
// its lines whole, each on one row where the lines scroll (as wide as the
// lines need), and as many of them as half the screen holds at least; OK is
// on the screen, in the box.
TEST(ReportBoxOnADisplay, EveryReportFitsTheScreenAndShowsItsLinesReadably)
{
    const QStringList counts = {QStringLiteral("1"), QStringLiteral("30"), QStringLiteral("100"),
                                QStringLiteral("10000")};
    for (const char* screen : {"1280x1024x24", "1024x768x24"}) {
        SCOPED_TRACE(screen);
        const Display display(QString::fromLatin1(screen));
        if (!display.skip.isEmpty())
            GTEST_SKIP() << display.skip.toStdString();
        ASSERT_TRUE(display.failure.isEmpty()) << display.failure.toStdString();
        QString errors;
        const auto boxes = probe(display, counts, &errors);
        ASSERT_EQ(boxes.size(), counts.size()) << errors.toStdString();
        for (const auto& box : boxes) {
            const QString lines = box.value(QStringLiteral("lines"));
            SCOPED_TRACE(box.value(QStringLiteral("seen")).toStdString());
            ASSERT_FALSE(box.contains(QStringLiteral("failed"))) << box.value(QStringLiteral("failed")).toStdString();
            const QRect available = rectOf(box.value(QStringLiteral("available")));
            const QRect frame = rectOf(box.value(QStringLiteral("frame")));
            const QRect text = rectOf(box.value(QStringLiteral("text")));
            const QRect ok = rectOf(box.value(QStringLiteral("ok")));
            const QRect icon = rectOf(box.value(QStringLiteral("icon")));
            const int whole = box.value(QStringLiteral("whole")).toInt();
            const int row = box.value(QStringLiteral("row")).toInt();
            const bool scrolls = box.value(QStringLiteral("scrolls")) == QLatin1String("1");
            const int total = lines.toInt() + 1; // and the header

            EXPECT_EQ(box.value(QStringLiteral("framed")).toInt(), 1) << "framed by the window manager";
            EXPECT_TRUE(available.contains(frame)) << "the box on the screen";
            EXPECT_TRUE(available.contains(ok) && frame.contains(ok)) << "OK on the screen, in the box";
            EXPECT_TRUE(frame.contains(text)) << "the text in the box";
            EXPECT_FALSE(text.intersects(ok)) << "the text clear of OK";
            EXPECT_FALSE(icon.isValid() && text.intersects(icon)) << "the text clear of the icon";
            ASSERT_GT(row, 0);
            EXPECT_GE(whole, std::min(total, available.height() / 2 / row)) << "lines shown whole";
            if (scrolls) {
                EXPECT_EQ(box.value(QStringLiteral("wrapped")).toInt(), 0) << "lines on two rows";
                EXPECT_GE(text.width(), box.value(QStringLiteral("widest")).toInt()) << "as wide as the lines";
            }
        }
    }
}

} // namespace
