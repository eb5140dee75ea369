// Opens the program's report box on the display it is given, once for each
// line count on its command line, and prints what a user would see of each
// box once the window system shows it: the screen, the box with its frame,
// the text's place, how many of its lines show whole, and the OK button.
// The report-box test runs it on an X server of its own, with a window
// manager; it prints one line per box:
//   lines=N available=x,y,w,h frame=x,y,w,h framed=0|1 scrolls=0|1 text=x,y,w,h row=H
//   whole=L wrapped=W widest=P ok=x,y,w,h icon=x,y,w,h
// (the text's rectangle is the scrolling view's or the label's; row is the
// height of a line, whole the count of lines shown whole, wrapped of those
// on more than one row, widest the width of the widest of them)
// and "failed=..." for a box that did not show. Given "--shots FOLDER"
// first, it also takes a picture of the screen with each box, for a person
// to look at (with ImageMagick's import).
#include "platform/Prompt.h"
#include "platform/forms/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <optional>

namespace {

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The report an open gives for a map of `count` words each outside its range.
QString report(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("read word %1 \"Setpoint<Tunnel Kiln,Control-1>\": register %2 lies outside 1 to 600; "
                                "the word is left free")
                     .arg(i)
                     .arg(1000 + i);
    return Prompt::listText(QStringLiteral("Parts of the configuration file could not be applied and were skipped:"),
                            lines);
}

// The box with the window manager's frame, as the window manager gives it
// (_NET_FRAME_EXTENTS: left, right, top, bottom) around the box's place on
// the screen; none while the window manager has not framed it. Qt's own
// frame geometry is not used: on a loaded machine it can keep margins read
// before the frame took its size, and then reads as a point.
std::optional<QRect> frameOf(QWidget* box)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(box->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!xprop.waitForFinished(10000))
        return std::nullopt;
    const QString said = QString::fromLatin1(xprop.readAllStandardOutput());
    const qsizetype eq = said.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QStringList parts = said.mid(eq + 1).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int e[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        e[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return globalRect(box).adjusted(-e[0], -e[2], e[1], e[3]);
}

// What the box shows, measured once it is on the screen.
QString measure(QMessageBox* box)
{
    const std::optional<QRect> frame = frameOf(box);
    QString out = QStringLiteral("available=%1 frame=%2 framed=%3")
                      .arg(rectText(box->screen()->availableGeometry()), rectText(frame.value_or(globalRect(box))))
                      .arg(frame && *frame != globalRect(box) ? 1 : 0);
    int whole = 0, wrapped = 0, widest = 0, row = 0;
    bool scrolls = false;
    QRect text;
    auto* view = box->findChild<QPlainTextEdit*>(QStringLiteral("qt_msgbox_scroll"));
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (view && view->isVisible()) {
        scrolls = true;
        text = globalRect(view->viewport());
        const int height = view->viewport()->height();
        row = view->cursorRect(QTextCursor(view->document()->firstBlock())).height();
        for (QTextBlock b = view->cursorForPosition(QPoint(0, 0)).block(); b.isValid(); b = b.next()) {
            // A line's rows run from its start's row to its end's.
            QTextCursor end(b);
            end.movePosition(QTextCursor::EndOfBlock);
            const QRect first = view->cursorRect(QTextCursor(b)), last = view->cursorRect(end);
            if (first.top() >= height)
                break;
            if (first.top() < 0 || last.bottom() >= height)
                continue;
            whole += 1;
            if (last.top() > first.top())
                wrapped += 1;
            widest = std::max(widest, view->fontMetrics().horizontalAdvance(b.text()));
        }
    } else if (label && label->isVisible()) {
        text = globalRect(label);
        row = label->fontMetrics().lineSpacing();
        // The label shows its text whole when it has the height its text
        // takes at its width.
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        const bool fits = label->heightForWidth(label->width()) <= label->height() || !label->wordWrap();
        whole = fits ? int(lines.size()) : 0;
        for (const QString& line : lines)
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        wrapped = label->width() < widest ? 1 : 0;
    }
    out += QStringLiteral(" scrolls=%1 text=%2 row=%3 whole=%4 wrapped=%5 widest=%6")
               .arg(scrolls ? 1 : 0)
               .arg(rectText(text))
               .arg(row)
               .arg(whole)
               .arg(wrapped)
               .arg(widest);
    out += QStringLiteral(" ok=%1").arg(rectText(globalRect(box->button(QMessageBox::Ok))));
    auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    out += QStringLiteral(" icon=%1").arg(rectText(icon && icon->isVisible() ? globalRect(icon) : QRect()));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    WidgetPrompter prompter;
    QStringList counts = app.arguments().mid(1);
    QString shots;
    if (counts.size() > 1 && counts.first() == QLatin1String("--shots")) {
        shots = counts.at(1);
        counts = counts.mid(2);
    }
    for (const QString& countText : counts) {
        const int count = countText.toInt();
        QString seen = QStringLiteral("failed=unshown");
        QElapsedTimer since;
        since.start();
        QRect last;
        int steady = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            const bool shown = box && box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed();
            if (shown) {
                // The window manager frames and places the window as it maps
                // it: measured once it is framed and its frame stays put for
                // a few turns.
                const std::optional<QRect> frame = frameOf(box);
                const bool framed = (frame && *frame != globalRect(box)) || since.elapsed() > 60000;
                const QRect now = frame.value_or(QRect());
                steady = framed && now == last ? steady + 1 : 0;
                last = now;
                if (steady < 10)
                    return;
                seen = measure(box);
                if (!shots.isEmpty())
                    QProcess::execute(QStringLiteral("import"),
                                      {QStringLiteral("-window"), QStringLiteral("root"),
                                       QDir(shots).filePath(QStringLiteral("box-%1.png").arg(count))});
            } else if (since.elapsed() < 60000) {
                return;
            }
            poll.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<QMessageBox*>(w); open && open->isVisible())
                    open->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        prompter.messageBox(report(count), Prompt::OKOnly | Prompt::Exclamation, QStringLiteral("Configurator"));
        std::printf("lines=%d %s\n", count, qPrintable(seen));
        std::fflush(stdout);
    }
    return 0;
}
