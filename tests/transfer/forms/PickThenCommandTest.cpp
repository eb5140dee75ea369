// An entry picked by mouse in the expert grid's list editor, in the main
// window, followed at once by the toolbar's Send or by Ctrl+S (no Return, no
// click elsewhere): the device and the file get the picked entry, and the
// pick's message names what the sensor's relations replaced.
#include "expert/ExpertGrid.h"
#include "expert/forms/ExpertView.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "model/Conversions.h"
#include "support/ListPick.h"
#include "support/ModalSteps.h"
#include "transfer/support/MainWindowTransferTest.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PickThenCommand : public MainWindowTransferTest {
protected:
    void SetUp() override
    {
        MainWindowTransferTest::SetUp();
        if (HasFatalFailure())
            return;
        ClosePort(); // the send dialog opens it
        SerialLink().GNVComm.CommPort = 3;
        InstallExpertView();
        window->show();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        window->mnuExpertView_Click();
    }

    // Loop 1's sensor picked in its list by mouse.
    void pickSensor(const QString& entry)
    {
        ExpertView& view = ExpertView::of(*window);
        view.selectNode("1_Ins0-0");
        view.trvExpert_Click();
        int row = -1;
        for (int r = 0; r < view.model()->rowCount(); ++r)
            if (view.model()->cell(r, ColName) == "Sensor Type")
                row = r;
        ASSERT_GE(row, 0);
        sensor = view.model()->descriptor(row);
        ASSERT_NE(sensor->default_value, entry);
        codeBefore = sensor->raw_Value.toUShort();
        const QRect cell = view.grid()->visualRect(view.model()->index(row, ColValue));
        QTest::mouseClick(view.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        ASSERT_TRUE(view.listEditor()->isVisible());
        ASSERT_TRUE(PickFromListByMouse(view.listEditor(), entry));
    }

    DescriptorPtr sensor;
    quint16 codeBefore = 0;
};

TEST_F(PickThenCommand, SendSendsThePickedEntry)
{
    inst.prompter.clear();
    pickSensor("Type K");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(inst.prompter.boxTexts().size(), 1) << "the pick names what it replaced";
    EXPECT_TRUE(inst.prompter.boxTexts().join('|').contains("Range High: was 760, now 1370"))
        << inst.prompter.boxTexts().join('|').toStdString();
    const quint16 address = quint16(Calc_Address(sensor->Class, sensor->Instance, sensor->parameter_address, 1));
    QString status;
    onEveryModal([&] { window->button(12)->trigger(); },
                 [&](QWidget* modal) {
                     auto* dlg = qobject_cast<TransferDialog*>(modal);
                     if (!dlg)
                         return;
                     dlg->cmdNext->click(); // the settings as before: the send
                     status = dlg->lblStatus->text();
                     dlg->cmdNext->click(); // Finish
                 });
    EXPECT_EQ(status, LangText("DIAG43"));
    EXPECT_EQ(sensor->default_value, "Type K");
    EXPECT_NE(device.reg(0x60, address), codeBefore);
    EXPECT_EQ(device.reg(0x60, address), sensor->raw_Value.toUShort()) << "the picked entry's code on the wire";
}

TEST_F(PickThenCommand, CtrlSSavesThePickedEntry)
{
    pickSensor("Type K");
    ASSERT_FALSE(HasFatalFailure());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Loop 1's module element of the file.
    const QByteArray bytes = saved.readAll();
    const qsizetype from = bytes.indexOf("<Module Name=\"" + Slots().SlotModuleType[1].toUtf8() + "\"");
    ASSERT_GE(from, 0);
    const QByteArray loop = bytes.mid(from, bytes.indexOf("</Module>", from) - from);
    const QByteArray record = "<Record_Number>" + QByteArray::number(sensor->Record_number) + "</Record_Number><Text>";
    EXPECT_TRUE(loop.contains(record + "Type K</Text>")) << loop.left(600).toStdString();
    EXPECT_FALSE(Flags().ConfigurationModified);
}

} // namespace
