// Return on the last screen of every wizard that has Finish: it finishes,
// and stores what Finish by mouse stores, from the control the screen left
// the focus in; in a list that is dropped down Return picks the entry and
// the wizard stays. Each wizard is opened on a sample configuration and
// walked by Return, screen by screen, as a user of the keyboard does.
#include "devicefiles/forms/WizPLCDetails.h"
#include "fieldbus/BusWizards.h"
#include "fieldbus/forms/BusWizardDialog.h"
#include "link/support/ScriptedDevice.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "support/StoredValues.h"
#include "support/TestViewHost.h"
#include "support/WizardWalk.h"
#include "wizards/WizardsTree.h"
#include "wizards/forms/HeaterCurrentWizard.h"
#include "wizards/forms/LoopCalibrationWizard.h"
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/OutputConfigurationWizard.h"
#include "wizards/support/WizardFixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// How the user finishes on the last screen.
enum class FinishBy {
    Mouse,
    Return
};

// One wizard opened: its window and its Next and Finish buttons.
struct Opened {
    std::unique_ptr<QDialog> window;
    QPushButton* next = nullptr;
    QPushButton* finish = nullptr;
};

template <typename W>
Opened opened(std::unique_ptr<W> w)
{
    Opened o;
    o.next = w->cmdCalibNext;
    o.finish = w->cmdCalibFinish;
    o.window = std::move(w);
    return o;
}

class LastScreenReturn : public ::testing::Test {
protected:
    void TearDown() override
    {
        host.reset();
        CloseDeviceLink();
    }

    // The first node of the wizards tree that opens `kind` (the one whose
    // key starts with `prefix`, when given), with its slot.
    static bool findNode(WizardKind kind, const char* prefix, QString& key, int& slot)
    {
        QVector<WizardNode> nodes;
        BuildWizardNodes(nodes);
        for (const WizardNode& node : nodes) {
            if (WizardKindOfKey(node.key) != kind || (prefix && !node.key.startsWith(QLatin1String(prefix))))
                continue;
            key = node.key;
            slot = SlotOfNode(node.key, node.parent >= 0 ? nodes[node.parent].key : QString());
            return true;
        }
        return false;
    }

    // The wizard of `kind` opened on the sample and shown active.
    Opened open(WizardKind kind, const QString& key, int slot)
    {
        State().CurrentSlot = static_cast<qint16>(slot);
        Opened o;
        switch (kind) {
        case WizardKind::LoopConfiguration: {
            auto w = std::make_unique<WizLConfiguration1>(nullptr);
            if (w->Form_Load(key))
                o = opened(std::move(w));
            break;
        }
        case WizardKind::OutputConfiguration: {
            auto w = std::make_unique<WizOConfiguration1>(nullptr);
            if (w->Form_Load(key))
                o = opened(std::move(w));
            break;
        }
        case WizardKind::HeaterCurrent: {
            auto w = std::make_unique<wizHCConfiguration>(nullptr);
            if (w->Form_Load())
                o = opened(std::move(w));
            break;
        }
        case WizardKind::LoopCalibration: {
            // Loop 1 of the module reports its type, takes the code and
            // ends its calibration at the second poll.
            CloseDeviceLink();
            device = std::make_unique<ScriptedDevice>();
            if (!device->ok() || !OpenDeviceLink(device->portPath()))
                break;
            const auto address = static_cast<quint8>(0x60 + slot);
            device->setReg(address, 0x4F09, 19);
            device->scriptReads(address, 0x0E19, {0xCAFE, 0xFFFF});
            auto w = std::make_unique<WizLCalibration1>(nullptr);
            if (w->Form_Load(key))
                o = opened(std::move(w));
            break;
        }
        case WizardKind::BusSettings: {
            const QString form = Load_Driver_Lookup(Slots().SlotModuleType[slot], QStringLiteral("Wizard_FileName"));
            for (const BusWizardDescription& d : BusWizardDescriptions()) {
                if (d.wizardFileName != form)
                    continue;
                auto w = std::make_unique<BusWizardDialog>(nullptr, d);
                if (w->Form_Load())
                    o = opened(std::move(w));
            }
            break;
        }
        case WizardKind::PLCDetails: {
            auto w = std::make_unique<WizPLCDetails>(nullptr);
            w->Form_Load();
            o = opened(std::move(w));
            break;
        }
        default: break;
        }
        if (o.window)
            ShowActive(*o.window);
        return o;
    }

    // Return where the focus is, as the user presses it.
    static void pressReturn(QWidget& window)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && window.isAncestorOf(focused) ? focused : &window, Qt::Key_Return);
        QApplication::processEvents();
    }

    // What one run left behind: how the window ended, the values stored,
    // the product recorded, the boxes shown.
    QString run(const char* file, WizardKind kind, const char* node, FinishBy by)
    {
        sample.reset(); // the previous installation gone before the next is made
        ResetProgramState();
        sample = std::make_unique<SampleConfiguration>();
        if (!sample->open(QString::fromLatin1(file)))
            return QStringLiteral("the sample did not open");
        QString key;
        int slot = 0;
        if (!findNode(kind, node, key, slot))
            return QStringLiteral("no node");
        Flags().ConfigurationModified = false;
        State().PLCProductName.clear();
        const QStringList before = StoredValues();
        Opened o = open(kind, key, slot);
        if (!o.window)
            return QStringLiteral("did not open");
        QDialog& w = *o.window;
        // Screen by screen by Return (Next), a code typed where one is asked.
        for (int k = 0; k < 30 && w.isVisible() && o.next->isEnabled(); ++k) {
            if (auto* code = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                code && code->objectName() == QLatin1String("CalibPassword"))
                QTest::keyClicks(code, "1");
            pressReturn(w);
        }
        if (!w.isVisible() || !o.finish->isEnabled())
            return QStringLiteral("no last screen with Finish");
        // A list the last screen focuses takes the entry below its own: by
        // Down where Finish is clicked, by its drop-down where Return finishes.
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        if (list && !w.isAncestorOf(list))
            list = nullptr;
        if (by == FinishBy::Mouse) {
            if (list)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::mouseClick(o.finish, Qt::LeftButton);
        } else {
            if (list) {
                list->showPopup();
                if (!QTest::qWaitFor([list] { return list->view()->isVisible(); }, 2000))
                    return QStringLiteral("the list did not drop down");
                QTest::keyClick(list->view(), Qt::Key_Down);
                QTest::keyClick(list->view(), Qt::Key_Return);
                QApplication::processEvents();
                if (!w.isVisible())
                    return QStringLiteral("Return in the dropped-down list finished");
                if (list->view()->isVisible())
                    return QStringLiteral("Return in the dropped-down list did not pick");
            }
            pressReturn(w);
        }
        QApplication::processEvents();
        QStringList left;
        left << (w.isVisible() ? QStringLiteral("open") : QStringLiteral("closed %1").arg(w.result()));
        left << (list ? "list " + list->currentText() : QStringLiteral("no list"));
        left << ChangedValues(before);
        left << (Flags().ConfigurationModified ? QStringLiteral("modified") : QStringLiteral("not modified"));
        left << "product " + State().PLCProductName;
        left << sample->prompter.boxTexts();
        return left.join(QLatin1Char('\n'));
    }

    std::unique_ptr<SampleConfiguration> sample;
    std::unique_ptr<ScriptedDevice> device;
    std::unique_ptr<TestViewHost> host;
};

TEST_F(LastScreenReturn, ReturnFinishesEveryWizardAsFinishByMouseDoes)
{
    const struct {
        const char* what;
        const char* file;
        WizardKind kind;
        const char* node; // the node's key starts so (the first of its kind when none)
        bool list;        // the last screen leaves the focus in a list
    } wizards[] = {
        {"loop configuration", "full-system.qrv", WizardKind::LoopConfiguration, nullptr, false},
        {"output configuration", "full-system.qrv", WizardKind::OutputConfiguration, nullptr, true},
        {"heater current", "full-system.qrv", WizardKind::HeaterCurrent, nullptr, false},
        {"loop calibration", "full-system.qrv", WizardKind::LoopCalibration, "TCMTRI300000", false},
        {"EtherNet/IP gateway settings", "full-system.qrv", WizardKind::BusSettings, nullptr, true},
        {"DeviceNet settings", "full-system-dn.qrv", WizardKind::BusSettings, nullptr, true},
        {"Profibus settings", "full-system-pb.qrv", WizardKind::BusSettings, nullptr, true},
        {"CANopen settings", "full-system-co.qrv", WizardKind::BusSettings, nullptr, true},
        {"Modbus settings", "full-system-mb.qrv", WizardKind::BusSettings, nullptr, true},
        {"PLC product", "full-system-pb.qrv", WizardKind::PLCDetails, nullptr, false},
    };
    for (const auto& c : wizards) {
        SCOPED_TRACE(c.what);
        const QString byMouse = run(c.file, c.kind, c.node, FinishBy::Mouse);
        const QString byReturn = run(c.file, c.kind, c.node, FinishBy::Return);
        ASSERT_TRUE(byMouse.startsWith("closed 1\n")) << byMouse.toStdString();
        EXPECT_EQ(byReturn, byMouse);
        EXPECT_EQ(byMouse.contains("\nlist "), c.list) << byMouse.toStdString();
    }
}

// A wizard whose last screen holds a multi-line field: Return there is the
// field's new line, never Finish; from a one-line box it finishes.
class NotesWizard : public WizardFrame {
public:
    NotesWizard() : WizardFrame(nullptr, "NotesWizard", "title", "description")
    {
        auto* layout = new QVBoxLayout(addScreen("last"));
        notes = new QPlainTextEdit;
        line = new QLineEdit;
        layout->addWidget(notes);
        layout->addWidget(line);
        cmdCalibNext->setEnabled(false);
    }
    QPlainTextEdit* notes;
    QLineEdit* line;
    int finished = 0;

protected:
    void onFinish() override
    {
        ++finished;
        accept();
    }
};

TEST(LastScreenReturnField, AMultiLineFieldKeepsReturnForItsNewLine)
{
    NotesWizard w;
    ASSERT_TRUE(ShowActive(w));
    w.notes->setFocus();
    QTest::keyClicks(w.notes, "one");
    QTest::keyClick(w.notes, Qt::Key_Return);
    QTest::keyClicks(w.notes, "two");
    EXPECT_EQ(w.notes->toPlainText(), "one\ntwo");
    EXPECT_EQ(w.finished, 0);
    EXPECT_TRUE(w.isVisible());
    w.line->setFocus();
    QTest::keyClick(w.line, Qt::Key_Return);
    EXPECT_EQ(w.finished, 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

} // namespace
