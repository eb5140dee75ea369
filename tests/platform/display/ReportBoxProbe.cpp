// Opens the program's report box on the display it is given, once for each
// box its command line names, and prints what a user would see of each box
// once the window system shows it: the screen, the box with its frame, the
// text's place, how many of its lines show whole, how far the longest line
// reaches, the scroll bars and the OK button.
//   reportbox_probe [--shots FOLDER] --report FILE BOX...
// FILE holds a report as a box shows it: its heading, then its lines, each
// starting "- ". A BOX "whole" shows that report; a number N shows the
// heading with N lines, the report's lines taken in turn as often as needed;
// "NxK" the heading with N lines of K of the report's lines each, in turn.
// The report-box test runs it on an X server of its own, with a window
// manager; it prints one line per box:
//   box=B lines=N available=x,y,w,h frame=x,y,w,h framed=0|1 scrolls=0|1
//   text=x,y,w,h row=H whole=L wrapped=W widest=P reach=R hbar=x,y,w,h
//   hmax=M vbar=x,y,w,h ok=x,y,w,h icon=x,y,w,h
// (lines is the count of the text's lines; the text's rectangle is the
// scrolling view's or the label's; row is the height of a line, whole the
// count of lines shown whole, wrapped of those on more than one row, widest
// the width of the widest of them; reach is how far right of the text's
// left edge the text's longest line ends on its rightmost row, with the
// view scrolled to its left; hbar and vbar are the scroll bars shown, hmax
// how far the horizontal one scrolls; a rectangle not shown is 0,0,0,0)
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
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <algorithm>
#include <optional>

namespace {

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The box's text for BOX (see above) from the report's text.
QString boxText(const QString& report, const QString& box)
{
    if (box == QLatin1String("whole"))
        return report;
    const QStringList rows = report.split(QStringLiteral("\r\n"));
    QStringList lines;
    for (const QString& row : rows)
        if (row.startsWith(QLatin1String("- ")))
            lines << row.mid(2);
    const int count = box.section(QLatin1Char('x'), 0, 0).toInt();
    const int each = std::max(1, box.section(QLatin1Char('x'), 1, 1).toInt());
    QStringList taken;
    for (int i = 0; i < count && !lines.isEmpty(); ++i) {
        QStringList parts;
        for (int k = 0; k < each; ++k)
            parts << lines.at((i * each + k) % lines.size());
        taken << parts.join(QLatin1Char(' '));
    }
    return Prompt::listText(rows.value(0), taken);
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

// The widest of the text's lines in the view, and how far right of the
// view's left edge its rightmost row ends, with the view scrolled to its
// start and to the left.
int reachOfLongest(QPlainTextEdit* view)
{
    const QFontMetrics metrics = view->fontMetrics();
    QTextBlock longest;
    int widest = -1;
    for (QTextBlock b = view->document()->firstBlock(); b.isValid(); b = b.next())
        if (const int width = metrics.horizontalAdvance(b.text()); width > widest) {
            widest = width;
            longest = b;
        }
    view->setTextCursor(QTextCursor(longest));
    view->ensureCursorVisible();
    view->horizontalScrollBar()->setValue(0);
    // Asking for the cursor's place lays the line out.
    const int left = view->cursorRect(QTextCursor(longest)).left();
    const QTextLayout* layout = longest.layout();
    int reach = left;
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
        const QTextLine row = layout->lineAt(i);
        QString text = longest.text().mid(row.textStart(), row.textLength());
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        reach = std::max(reach, left + int(row.x()) + metrics.horizontalAdvance(text));
    }
    return reach;
}

QString shownRect(const QWidget* w) { return rectText(w && w->isVisible() ? globalRect(w) : QRect()); }

// What the box shows, measured once it is on the screen.
QString measure(QMessageBox* box)
{
    const std::optional<QRect> frame = frameOf(box);
    QString out = QStringLiteral("available=%1 frame=%2 framed=%3")
                      .arg(rectText(box->screen()->availableGeometry()), rectText(frame.value_or(globalRect(box))))
                      .arg(frame && *frame != globalRect(box) ? 1 : 0);
    int whole = 0, wrapped = 0, widest = 0, row = 0, reach = 0, hmax = 0;
    bool scrolls = false;
    QRect text;
    const QScrollBar *hbar = nullptr, *vbar = nullptr;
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
        reach = reachOfLongest(view);
        hbar = view->horizontalScrollBar();
        vbar = view->verticalScrollBar();
        hmax = hbar->isVisible() ? hbar->maximum() : 0;
    } else if (label && label->isVisible()) {
        text = globalRect(label);
        row = label->fontMetrics().lineSpacing();
        // The label shows its text whole when it has the height its text
        // takes at its width; a label that wraps breaks its rows between
        // words, so its widest word is the farthest a row reaches.
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        const bool fits = label->heightForWidth(label->width()) <= label->height() || !label->wordWrap();
        whole = fits ? int(lines.size()) : 0;
        for (const QString& line : lines) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            if (label->wordWrap())
                for (const QString& word : line.split(QLatin1Char(' ')))
                    reach = std::max(reach, label->fontMetrics().horizontalAdvance(word));
        }
        if (!label->wordWrap())
            reach = widest;
        wrapped = label->width() < widest ? 1 : 0;
    }
    out += QStringLiteral(" scrolls=%1 text=%2 row=%3 whole=%4 wrapped=%5 widest=%6")
               .arg(scrolls ? 1 : 0)
               .arg(rectText(text))
               .arg(row)
               .arg(whole)
               .arg(wrapped)
               .arg(widest);
    out += QStringLiteral(" reach=%1 hbar=%2 hmax=%3 vbar=%4")
               .arg(reach)
               .arg(shownRect(hbar))
               .arg(hmax)
               .arg(shownRect(vbar));
    out += QStringLiteral(" ok=%1").arg(rectText(globalRect(box->button(QMessageBox::Ok))));
    auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    out += QStringLiteral(" icon=%1").arg(shownRect(icon));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    WidgetPrompter prompter;
    QStringList boxes = app.arguments().mid(1);
    QString shots;
    if (boxes.size() > 1 && boxes.first() == QLatin1String("--shots")) {
        shots = boxes.at(1);
        boxes = boxes.mid(2);
    }
    QString report;
    if (boxes.size() > 1 && boxes.first() == QLatin1String("--report")) {
        QFile file(boxes.at(1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s cannot be read\n", qPrintable(boxes.at(1)));
            return 2;
        }
        report = QString::fromUtf8(file.readAll());
        boxes = boxes.mid(2);
    }
    for (const QString& name : boxes) {
        const QString text = boxText(report, name);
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
                                       QDir(shots).filePath(QStringLiteral("box-%1.png").arg(name))});
            } else if (since.elapsed() < 60000) {
                return;
            }
            poll.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<QMessageBox*>(w); open && open->isVisible())
                    open->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        prompter.messageBox(text, Prompt::OKOnly | Prompt::Exclamation, QStringLiteral("Configurator"));
        std::printf("box=%s lines=%d %s\n", qPrintable(name), int(text.count(QLatin1Char('\n')) + 1), qPrintable(seen));
        std::fflush(stdout);
    }
    return 0;
}
