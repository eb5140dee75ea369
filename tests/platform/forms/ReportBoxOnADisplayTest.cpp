// The report box as a user sees it: on an X server of the test's own, with
// a window manager that frames and places the box, at three screen sizes,
// showing the lines of a real open's report. The box is shown by a probe
// program on that display (the tests themselves run offscreen), which
// prints what shows once the box is mapped and placed.
#include "assemblies/ParameterTree.h"
#include "documents/DocumentCommands.h"
#include "drivers/ParameterKey.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryFile>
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
        manager_.setProcessChannelMode(QProcess::MergedChannels);
        // The window manager is at work once it names its check window on
        // the root window. One that ends before (seen once on a loaded
        // machine) is started again; what it said is kept for the failure.
        QString said;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            manager_.start(openbox, {});
            since.restart();
            while (since.elapsed() < 60000 && manager_.state() != QProcess::NotRunning) {
                QProcess ask;
                ask.start(xprop, {QStringLiteral("-display"), name, QStringLiteral("-root"),
                                  QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                ask.waitForFinished(10000);
                if (ask.readAllStandardOutput().contains("window id"))
                    return;
                // Waits a little and, unlike a sleep, learns if it ended.
                manager_.waitForFinished(50);
            }
            if (manager_.state() != QProcess::NotRunning)
                break; // running, but it did not take the display in a minute
            said += QStringLiteral("\nattempt %1: openbox ended (exit code %2): ").arg(attempt).arg(manager_.exitCode())
                    + QString::fromLocal8Bit(manager_.readAll());
        }
        failure = QStringLiteral("openbox did not take the display ") + name + said;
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

// Runs the probe on the display for the given boxes of the report in the
// file at `report`: one line of "key=value" fields per box.
QList<QHash<QString, QString>> probe(const Display& display, const QString& report, const QStringList& boxes,
                                     QString* errors)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The screen is the display's, of the size it was given: a scale the
    // session sets for its own screens does not apply to it.
    for (const char* scale : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                              "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
        env.remove(QString::fromLatin1(scale));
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
    p.start(QStringLiteral(REPORTBOX_PROBE), QStringList {QStringLiteral("--report"), report} + boxes);
    if (!p.waitForFinished(int(boxes.size()) * 120000))
        stop(p);
    *errors = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "the probe ended with " << p.exitCode() << ": " << errors->toStdString();
        return {};
    }
    QList<QHash<QString, QString>> seen;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        QHash<QString, QString> fields {{QStringLiteral("seen"), QString::fromUtf8(line)}};
        for (const QString& field : QString::fromUtf8(line).split(QLatin1Char(' ')))
            fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
        seen << fields;
    }
    return seen;
}

// The box an open shows for the file of every module type after many of
// slot 5's word parameters (its four-loop module's) went into the read
// assembly and slot 5 was then given the single-loop module of slot 1 in
// the file: each of those words names a record the module now fitted lacks
// or has for another parameter, and the open names each on a line of its
// own, of some 140 characters. Empty, with `why` said, where the open gives
// no such report.
QString swappedModuleReport(QString* why)
{
    TempInstallation install;
    if (!install.ok()) {
        *why = QStringLiteral("no installation");
        return {};
    }
    const SampleOpening every {QStringLiteral("every-module.qrv"), QStringLiteral(".")};
    QByteArray file = SampleBytes(every.file);
    QByteArray words;
    {
        // The module's word parameters, as the parameter tree offers them
        // for the read assembly.
        ResetProgramState();
        const ScriptedPrompter quiet;
        if (!OpenSample(install, every).opened()) {
            *why = QStringLiteral("every-module.qrv does not open");
            return {};
        }
        const std::unique_ptr<TreeNode> tree = LoadParameterTree();
        QStringList keys;
        const auto collect = [&keys](const auto& self, const TreeNode& node) -> void {
            if (const std::optional<ParameterKeyParts> p = ParseParameterKey(node.key); p && !p->bit)
                keys << node.key;
            for (const auto& child : node.children)
                self(self, *child);
        };
        if (const TreeNode* slot = tree->find(QStringLiteral("5_Mod")))
            collect(collect, *slot);
        // After the file's own seven words, up to word 107.
        for (int n = 8; n <= 107 && n - 8 < keys.size(); ++n) {
            const QString key = keys.at(n - 8);
            words += QStringLiteral("<ReadWord Name=\"%1\"><Key>5_%2_ChangedWord%3</Key><Value>%4</Value></ReadWord>")
                         .arg(n)
                         .arg(ParameterIdentifier(key))
                         .arg(n - 1, 3, 10, QLatin1Char('0'))
                         .arg(AssemblyDisplayText(*ParseParameterKey(key), Slots().SlotModuleName[5]).toHtmlEscaped())
                         .toUtf8();
        }
    }
    file.replace("</RDA>", words + "</RDA>");
    file = WithLoopSlotElement(file, 5, LoopSlotElement(file, "TCMSGL100000"));
    install.write(QStringLiteral("data/swapped.qrv"), file);
    ResetProgramState();
    const ScriptedPrompter prompts;
    if (!OpenSample(install, {QStringLiteral("swapped.qrv"), every.separator}).opened()) {
        *why = QStringLiteral("the swapped file does not open");
        return {};
    }
    for (const QString& text : prompts.boxTexts())
        if (text.count(QStringLiteral("; the word is left free")) >= 100)
            return text;
    *why = QStringLiteral("the open names fewer than 100 words: ") + prompts.boxTexts().join(QLatin1Char('\n'));
    return {};
}

// That report as the open shows it, and one, 600 and 10,000 of its lines
// under its heading, and 30 lines of two of its lines each (on two rows or
// more), on screens of 1024 x 768, 1280 x 1024 and 1920 x 1080:
// the box with its frame is on the screen, OK and the scroll bars it shows
// are on the screen, in the box; the text is in the box, clear of the icon
// and of OK, shows its lines whole, and as many of them as half the screen
// holds at least; the longest line can be read to its end: its rows end
// inside the text, or a scroll bar in the box brings its end into sight.
// Where the lines fit the screen with room to spare, they show on one row
// each, the view as wide as they need. The view is as tall as the rows of
// its lines, a line that wraps counted with each of its rows: it shows
// every line whole, or, where they take more rows than the screen holds,
// it scrolls and takes the height the screen leaves.
TEST(ReportBoxOnADisplay, EveryReportFitsTheScreenAndShowsItsLinesReadably)
{
    QString why;
    const QString report = swappedModuleReport(&why);
    ASSERT_FALSE(report.isEmpty()) << why.toStdString();
    QTemporaryFile reportFile;
    ASSERT_TRUE(reportFile.open());
    reportFile.write(report.toUtf8());
    reportFile.flush();

    const QStringList boxes = {QStringLiteral("whole"), QStringLiteral("1"), QStringLiteral("30x2"),
                               QStringLiteral("600"), QStringLiteral("10000")};
    for (const char* screen : {"1024x768x24", "1280x1024x24", "1920x1080x24"}) {
        SCOPED_TRACE(screen);
        const Display display(QString::fromLatin1(screen));
        if (!display.skip.isEmpty())
            GTEST_SKIP() << display.skip.toStdString();
        ASSERT_TRUE(display.failure.isEmpty()) << display.failure.toStdString();
        QString errors;
        const auto shown = probe(display, reportFile.fileName(), boxes, &errors);
        ASSERT_EQ(shown.size(), boxes.size()) << errors.toStdString();
        for (const auto& box : shown) {
            SCOPED_TRACE(box.value(QStringLiteral("seen")).toStdString());
            ASSERT_FALSE(box.contains(QStringLiteral("failed"))) << box.value(QStringLiteral("failed")).toStdString();
            const QRect available = rectOf(box.value(QStringLiteral("available")));
            const QRect frame = rectOf(box.value(QStringLiteral("frame")));
            const QRect text = rectOf(box.value(QStringLiteral("text")));
            const QRect ok = rectOf(box.value(QStringLiteral("ok")));
            const QRect icon = rectOf(box.value(QStringLiteral("icon")));
            const QRect hbar = rectOf(box.value(QStringLiteral("hbar")));
            const QRect vbar = rectOf(box.value(QStringLiteral("vbar")));
            const int whole = box.value(QStringLiteral("whole")).toInt();
            const int row = box.value(QStringLiteral("row")).toInt();
            const int widest = box.value(QStringLiteral("widest")).toInt();
            const int reach = box.value(QStringLiteral("reach")).toInt();
            const bool scrolls = box.value(QStringLiteral("scrolls")) == QLatin1String("1");
            const int total = box.value(QStringLiteral("lines")).toInt();

            EXPECT_EQ(box.value(QStringLiteral("framed")).toInt(), 1) << "framed by the window manager";
            EXPECT_TRUE(available.contains(frame)) << "the box on the screen";
            EXPECT_TRUE(available.contains(ok) && frame.contains(ok)) << "OK on the screen, in the box";
            EXPECT_TRUE(frame.contains(text)) << "the text in the box";
            for (const QRect& bar : {hbar, vbar})
                EXPECT_TRUE(bar.isEmpty() || (frame.contains(bar) && available.contains(bar)))
                    << "a scroll bar on the screen, in the box";
            EXPECT_FALSE(text.intersects(ok)) << "the text clear of OK";
            EXPECT_FALSE(icon.isValid() && text.intersects(icon)) << "the text clear of the icon";
            ASSERT_GT(row, 0);
            // A line on two rows or more takes two at least.
            const int rows = whole + box.value(QStringLiteral("wrapped")).toInt();
            EXPECT_GE(rows, std::min(total, available.height() / 2 / row)) << "lines shown whole";
            // Room is left for the window's title bar and border, a few rows.
            if (!vbar.isEmpty())
                EXPECT_GE(frame.height(), available.height() - 4 * row) << "a view that scrolls as tall as the screen";
            else if (scrolls)
                EXPECT_EQ(whole, total) << "a view that does not scroll shows every line whole";
            const int hmax = hbar.isEmpty() ? 0 : box.value(QStringLiteral("hmax")).toInt();
            EXPECT_LE(reach - hmax, text.width()) << "the longest line readable to its end";
            // Room for the icon, the margins, the scroll bar and the
            // window's border, with some to spare.
            if (scrolls && widest + 300 <= available.width()) {
                EXPECT_EQ(box.value(QStringLiteral("wrapped")).toInt(), 0) << "lines on two rows";
                EXPECT_GE(text.width(), widest) << "as wide as the lines";
            }
        }
    }
}

} // namespace
