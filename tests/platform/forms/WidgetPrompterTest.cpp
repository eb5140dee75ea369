#include "platform/forms/WidgetPrompter.h"
#include "support/EscapeDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Acts on the message box once it is open.
void whenBoxOpens(std::function<void(QMessageBox*)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(10);
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList out;
    for (QAbstractButton* b : box->buttons())
        out << b->text().remove('&');
    return out;
}

TEST(WidgetPrompter, BoxesCarryTheirButtonsTitleAndIconAndReturnTheChoice)
{
    WidgetPrompter prompter;
    QStringList seen;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenBoxOpens([&](QMessageBox* box) {
        seen = buttonTexts(box);
        title = box->windowTitle();
        icon = box->icon();
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    const auto answer = prompter.messageBox(
        "Save changes?", Prompt::YesNoCancel | Prompt::Question | Prompt::DefaultButton2, "Configurator");
    EXPECT_EQ(answer, Prompt::No);
    EXPECT_EQ(title, "Configurator");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(seen.size(), 3);
}

TEST(WidgetPrompter, EscAndTheCloseBoxNeverChooseYes)
{
    // Esc (on the focused button) and then the close box, on every kind of
    // box: a box with Cancel or OK alone ends with that; Yes/No and
    // Abort/Retry/Ignore stay open until a button is clicked.
    struct Row {
        const char* name;
        int style;
        bool stayOpen;
        QMessageBox::StandardButton click; // when it stayed open
        Prompt::Answer answer;
    };
    const Row rows[] = {
        {"OK", Prompt::OKOnly, false, {}, Prompt::OK},
        {"OK, Cancel", Prompt::OKCancel, false, {}, Prompt::Cancel},
        {"Yes, No, Cancel (Yes default)", Prompt::YesNoCancel, false, {}, Prompt::Cancel},
        {"Retry, Cancel", Prompt::RetryCancel, false, {}, Prompt::Cancel},
        {"Yes, No (Yes default)", Prompt::YesNo, true, QMessageBox::No, Prompt::No},
        {"Yes, No (No default)", Prompt::YesNo | Prompt::DefaultButton2, true, QMessageBox::Yes, Prompt::Yes},
        {"Abort, Retry, Ignore", Prompt::AbortRetryIgnore, true, QMessageBox::Retry, Prompt::Retry},
    };
    RealBoxes prompter;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Prompt::Answer answer {};
        const auto seen = EscOnEveryBox([&] { answer = Prompt::msgBox("Go on?", r.style, "Configurator"); },
                                        r.stayOpen ? QList<QMessageBox::StandardButton> {r.click}
                                                   : QList<QMessageBox::StandardButton> {});
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].stayedOpen, r.stayOpen);
        EXPECT_EQ(answer, r.answer);
    }
    // A box that needs a choice and is ended by the program gives its safe answer.
    EXPECT_EQ(Prompt::escapeAnswer(Prompt::YesNo), Prompt::No);
    EXPECT_EQ(Prompt::escapeAnswer(Prompt::AbortRetryIgnore), Prompt::Abort);
}

// Every box fits the screen (the offscreen screen is 800 x 600): a text far
// taller than it, in many lines or in one, shows whole in a read-only view
// that scrolls, in the box and clear of its buttons, and the box with its
// buttons stays within the available geometry; a short text is shown as it
// is. The box's text is the whole
// text either way. A report of ten thousand lines is shown in such a view
// too, never in the label (which would lay out every line, and keep the
// window frozen for seconds). Whatever the fonts, none of this depends on
// their sizes.
TEST(WidgetPrompter, EveryBoxFitsTheScreenWithItsButtons)
{
    QStringList lines, many;
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("Slot %1: the value of a parameter read back, named with its module").arg(i);
    for (int i = 1; i <= 10000; ++i)
        many << QStringLiteral("read word %1 \"Setpoint<Tunnel Kiln,Control-1>\": register %2 lies outside 1 to 600")
                    .arg(i)
                    .arg(1000 + i);
    struct Row {
        const char* why;
        QString text;
        bool scrolls;
    };
    const Row rows[] = {
        {"a short text", "Save changes?", false},
        {"a few lines", lines.mid(0, 5).join("\r\n"), false},
        {"four hundred lines", lines.join("\r\n"), true},
        {"one line of many words", lines.join(" "), true},
        {"ten thousand lines",
         "Parts of the configuration file could not be applied and were skipped:\r\n- " + many.join("\r\n- "), true},
    };
    WidgetPrompter prompter;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        QRect available, shown;
        QList<QRect> buttons;
        QString boxText, viewText;
        bool view = false, labelShown = false;
        int scrollRange = 0;
        QRect viewRect;
        whenBoxOpens([&](QMessageBox* box) {
            available = box->screen()->availableGeometry();
            shown = box->frameGeometry();
            for (QAbstractButton* b : box->buttons())
                buttons << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            boxText = box->text();
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            labelShown = label->isVisible();
            if (auto* v = box->findChild<QPlainTextEdit*>("qt_msgbox_scroll")) {
                view = v->isVisible();
                viewText = v->toPlainText();
                scrollRange = v->verticalScrollBar()->maximum();
                viewRect = QRect(v->mapToGlobal(QPoint(0, 0)), v->size());
                EXPECT_TRUE(v->isReadOnly());
            }
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(prompter.messageBox(r.text, Prompt::OKCancel | Prompt::Exclamation, "Configurator"), Prompt::Cancel);
        EXPECT_TRUE(available.contains(shown)) << shown.height() << " of " << available.height();
        ASSERT_EQ(buttons.size(), 2);
        for (const QRect& b : buttons)
            EXPECT_TRUE(available.contains(b));
        EXPECT_EQ(boxText, r.text);
        EXPECT_EQ(view, r.scrolls);
        EXPECT_EQ(labelShown, !r.scrolls);
        if (r.scrolls) {
            EXPECT_EQ(viewText, QString(r.text).replace("\r\n", "\n")) << "every line stays in the box";
            EXPECT_GT(scrollRange, 0);
            EXPECT_TRUE(shown.contains(viewRect)) << "the view in the box";
            for (const QRect& b : buttons)
                EXPECT_FALSE(viewRect.intersects(b)) << "the view clear of the buttons";
        }
    }
}

// The start window (the splash) stays above every other window: while a
// box or an input box is open it is hidden, so that the box is on top and
// has the focus, not parented to it; it shows again once the box closes.
TEST(WidgetPrompter, TheStartWindowStandsAsideWhileABoxIsOpen)
{
    QWidget start(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    start.resize(200, 100);
    start.show();
    start.activateWindow();
    QApplication::processEvents();
    WidgetPrompter prompter;
    prompter.setStartWindow(&start);
    struct Seen {
        bool opened = false, startVisible = true, active = false;
        QWidget* parent = nullptr;
    };
    const auto look = [&start](Seen& seen) {
        auto* poll = new QTimer;
        // The window system tells of the box's activation after it shows:
        // the box is looked at once it is active, or after many tries.
        auto triesLeft = std::make_shared<int>(1000);
        QObject::connect(poll, &QTimer::timeout, [poll, &seen, &start, triesLeft] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || (QApplication::activeWindow() != box && --*triesLeft > 0))
                return;
            poll->stop();
            poll->deleteLater();
            seen.opened = true;
            seen.startVisible = start.isVisible();
            seen.active = QApplication::activeWindow() == box;
            seen.parent = box->parentWidget();
            if (auto* m = qobject_cast<QMessageBox*>(box))
                m->button(QMessageBox::Ok)->click();
            else
                box->close();
        });
        poll->start(10);
    };
    {
        SCOPED_TRACE("message box");
        Seen seen;
        look(seen);
        EXPECT_EQ(prompter.messageBox("The INI file could not be read.", Prompt::OKOnly, "Configurator"), Prompt::OK);
        EXPECT_TRUE(seen.opened);
        EXPECT_FALSE(seen.startVisible);
        EXPECT_TRUE(seen.active);
        EXPECT_NE(seen.parent, &start);
        EXPECT_TRUE(start.isVisible()) << "shown again";
    }
    {
        SCOPED_TRACE("input box");
        Seen seen;
        look(seen);
        EXPECT_EQ(prompter.inputBox("Name", "Configurator", "x"), std::nullopt);
        EXPECT_TRUE(seen.opened);
        EXPECT_FALSE(seen.startVisible);
        EXPECT_TRUE(seen.active);
        EXPECT_NE(seen.parent, &start);
        EXPECT_TRUE(start.isVisible()) << "shown again";
    }
    {
        SCOPED_TRACE("a hidden start window stays hidden");
        start.hide();
        Seen seen;
        look(seen);
        prompter.messageBox("Settings", Prompt::OKOnly, "Configurator");
        EXPECT_TRUE(seen.opened);
        EXPECT_FALSE(start.isVisible());
    }
}

// What became of a file dialog the prompter showed.
struct DialogOutcome {
    QString chosen;        // the path the prompter gave back; empty on Cancel
    QString box;           // the text of a box shown when the name was taken
    QString takenText;     // the name line as the name was taken
    bool keptOpen = false; // the dialog still open after that
    QString keptText;      // its name line then
};

// Shows the prompter's save (or open) dialog and, once it is open, does as a
// user does: pastes `typed` into the name line and presses Return, or clicks
// `pick` in the list and then the dialog's Save (Open) button. A box shown
// then is read and closed with OK (or Yes); a dialog still open after that
// gets Esc. With neither a name nor a pick, Return takes the name proposed.
DialogOutcome runFileDialog(WidgetPrompter& prompter, Prompt::FileDialog d, bool save, const QString& typed,
                            const QString& pick = QString())
{
    DialogOutcome out;
    int step = 0; // 0 waiting for the dialog, 1 taking the name, 2 taken, 3 Esc sent
    QElapsedTimer sinceTaken;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            out.box = box->text();
            QAbstractButton* answer = box->button(QMessageBox::Ok);
            (answer ? answer : box->button(QMessageBox::Yes))->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        if (step == 0) {
            // Once the dialog's list (as a list or with details) shows the
            // folder's files...
            QAbstractItemView* list = dialog->findChild<QAbstractItemView*>("listView");
            if (!list || !list->isVisible())
                list = dialog->findChild<QAbstractItemView*>("treeView");
            ASSERT_TRUE(list && list->isVisible());
            const QModelIndex first = list->model()->index(0, 0, list->rootIndex());
            if (!first.isValid())
                return;
            // ...and its name line has the focus, as where the user types
            // (without it the dialog writes the name of a file its list
            // selects into the line).
            if (!edit->hasFocus()) {
                edit->setFocus();
                return;
            }
            std::function<void()> take;
            if (typed.isEmpty() && pick.isEmpty()) {
                take = [edit] { QTest::keyClick(edit, Qt::Key_Return); };
            } else if (pick.isEmpty()) {
                // Pasted, so that no completion the folder offers on the
                // way changes it.
                edit->selectAll();
                edit->insert(typed);
                take = [edit] { QTest::keyClick(edit, Qt::Key_Return); };
            } else {
                const QModelIndexList found = list->model()->match(first, Qt::DisplayRole, pick, 1, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.front()).center());
                auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
                ASSERT_NE(buttons, nullptr);
                take = [buttons] {
                    for (QAbstractButton* b : buttons->buttons())
                        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                            b->click();
                };
            }
            step = 1;
            // From the event loop: a box the name brings runs its own loop.
            QTimer::singleShot(0, dialog, [&, take, edit] {
                out.takenText = edit->text();
                take();
                step = 2;
                sinceTaken.start();
            });
        } else if (step == 2 && (!out.box.isEmpty() || sinceTaken.elapsed() > 500)) {
            out.keptOpen = true;
            out.keptText = edit->text();
            step = 3;
            QTimer::singleShot(0, dialog, [edit] { QTest::keyClick(edit, Qt::Key_Escape); });
        }
    });
    poll.start(20);
    if (save)
        prompter.showSave(d);
    else
        prompter.showOpen(d);
    out.chosen = d.fileName;
    return out;
}

// Qt's own file dialog reads double quotes in its name line as a list of
// several names ("a" "b") and takes the names between them, in a save dialog
// too: `Kiln "A" line.qrv` would save A.qrv. A name typed with a double
// quote never chooses another file than the one typed: it is refused with a
// box that names it, the dialog stays open with the name as typed, and Esc
// then cancels. A file whose name holds a double quote, picked in the list,
// is still the file chosen; a plain name is taken as before, the dialog's
// proposed name and its question before it replaces a file too.
TEST(WidgetPrompter, ANameWithADoubleQuoteNeverChoosesAnotherFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dir = folder.path();
    ASSERT_TRUE(QDir(dir).mkdir("sub"));
    for (const QString name : {"A.qrv", "Oven 7\" door.qrv"}) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Row {
        const char* why;
        bool save;
        QString typed;        // typed into the name line
        QString pick;         // or clicked in the list
        QString chosen;       // the path given back; empty where the name is refused
        QString proposed;     // the name the dialog proposes
        bool replaceQuestion; // the dialog asks before it replaces a file (and Yes is chosen)
    };
    const Row rows[] = {
        {"quotes in the middle", true, R"(Kiln "A" line.qrv)", {}, {}},
        {"a quote at the start", true, R"("Kiln" line.qrv)", {}, {}},
        {"a quote at the end", true, R"(Kiln line 5")", {}, {}},
        {"one quote in the middle", true, R"(Zone 5" kiln.qrv)", {}, {}},
        {"quotes in a whole path", true, dir + R"(/sub/Kiln "A" line.qrv)", {}, {}},
        {"a plain name", true, "Kiln A line.qrv", {}, dir + "/Kiln A line.qrv"},
        {"a plain whole path", true, dir + "/sub/Kiln line.qrv", {}, dir + "/sub/Kiln line.qrv"},
        {"a name with a quote picked in the list", true, {}, "Oven 7\" door.qrv", dir + "/Oven 7\" door.qrv"},
        {"a proposed name taken as it stands", true, {}, {}, dir + "/Kiln 4.qrv", "Kiln 4.qrv"},
        {"a plain name of a file there, replaced after the question", true, "A.qrv", {}, dir + "/A.qrv", {}, true},
        {"open: quotes around an existing file's name", false, R"(Kiln "A.qrv" line.qrv)", {}, {}},
        {"open: a name with a quote picked in the list", false, {}, "Oven 7\" door.qrv", dir + "/Oven 7\" door.qrv"},
        {"open: a plain name", false, "A.qrv", {}, dir + "/A.qrv"},
    };
    WidgetPrompter prompter;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Prompt::FileDialog d;
        d.initialFolder = dir;
        d.filter = "Configuration Files(*.qrv)|*.qrv";
        d.fileName = r.proposed;
        d.overwritePrompt = r.replaceQuestion;
        const DialogOutcome out = runFileDialog(prompter, d, r.save, r.typed, r.pick);
        EXPECT_EQ(out.chosen.toStdString(), r.chosen.toStdString()) << "taken as " << out.takenText.toStdString();
        if (r.chosen.isEmpty()) {
            EXPECT_TRUE(out.box.contains("double quote (\")")) << out.box.toStdString();
            EXPECT_TRUE(out.box.contains(r.typed)) << out.box.toStdString();
            EXPECT_TRUE(out.keptOpen);
            EXPECT_EQ(out.keptText.toStdString(), r.typed.toStdString()) << "the name as typed";
        } else {
            if (!r.pick.isEmpty())
                EXPECT_EQ(out.takenText.toStdString(), r.pick.toStdString())
                    << "the name picked shows in the name line";
            if (r.replaceQuestion)
                EXPECT_TRUE(out.box.contains("already exists")) << out.box.toStdString();
            else
                EXPECT_EQ(out.box.toStdString(), "");
            EXPECT_FALSE(out.keptOpen);
        }
    }
}

TEST(WidgetPrompter, FiltersTranslateToQtForm)
{
    QString selected;
    const QString filter = qtFilterOf("Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf", 2, &selected);
    EXPECT_EQ(filter, "Text Files (*.txt);;RTF Files (*.rtf)");
    EXPECT_EQ(selected, "RTF Files (*.rtf)");
    EXPECT_EQ(qtFilterOf("Configuration (*.qrv)|*.qrv;*.xml", 1, nullptr), "Configuration (*.qrv *.xml)");
}

} // namespace
