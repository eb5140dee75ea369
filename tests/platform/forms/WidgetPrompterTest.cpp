#include "platform/forms/WidgetPrompter.h"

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
    const auto answer = prompter.messageBox("Save changes?", Prompt::YesNoCancel | Prompt::Question | Prompt::DefaultButton2,
                                            "Configurator");
    EXPECT_EQ(answer, Prompt::No);
    EXPECT_EQ(title, "Configurator");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(seen.size(), 3);
}

TEST(WidgetPrompter, EscapeGivesCancelWhereThereIsOne)
{
    WidgetPrompter prompter;
    whenBoxOpens([](QMessageBox* box) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
    });
    EXPECT_EQ(prompter.messageBox("Go on?", Prompt::OKCancel, "Configurator"), Prompt::Cancel);

    whenBoxOpens([](QMessageBox* box) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
    });
    EXPECT_EQ(prompter.messageBox("Error In ErrReDeclareVars", Prompt::OKOnly, "Configurator"), Prompt::OK);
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
