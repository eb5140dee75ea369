#include "platform/forms/WidgetPrompter.h"
#include "support/EscapeDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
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

TEST(WidgetPrompter, FiltersTranslateToQtForm)
{
    QString selected;
    const QString filter = qtFilterOf("Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf", 2, &selected);
    EXPECT_EQ(filter, "Text Files (*.txt);;RTF Files (*.rtf)");
    EXPECT_EQ(selected, "RTF Files (*.rtf)");
    EXPECT_EQ(qtFilterOf("Configuration (*.qrv)|*.qrv;*.xml", 1, nullptr), "Configuration (*.qrv *.xml)");
}

} // namespace
