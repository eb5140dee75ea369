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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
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

// One wizard opened: its window, its frame and its Next and Finish buttons.
struct Opened {
    std::unique_ptr<QDialog> window;
    WizardFrame* frame = nullptr;
    QPushButton* next = nullptr;
    QPushButton* finish = nullptr;
};

template <typename W>
Opened opened(std::unique_ptr<W> w)
{
    Opened o;
    o.frame = w.get();
    o.next = w->cmdCalibNext;
    o.finish = w->cmdCalibFinish;
    o.window = std::move(w);
    return o;
}

// Every wizard with more than one screen, on the sample that offers it.
struct WizardCase {
    const char* what;
    const char* file;
    WizardKind kind;
    const char* node;          // the node's key starts so (the first of its kind when none)
    bool list;                 // the last screen leaves the focus in a list
    const char* openingField;  // the field that has the keys when the wizard opens
    bool lastEndsARun = false; // the last screen ends a run on the device
};

const WizardCase Wizards[] = {
    {"loop configuration", "full-system.qrv", WizardKind::LoopConfiguration, nullptr, false, "chkloop1"},
    {"output configuration", "full-system.qrv", WizardKind::OutputConfiguration, nullptr, true, "OutputType"},
    {"heater current", "full-system.qrv", WizardKind::HeaterCurrent, nullptr, false, "HCInputRange"},
    {"loop calibration", "full-system.qrv", WizardKind::LoopCalibration, "TCMTRI300000", false, "SelectLoop", true},
    {"EtherNet/IP gateway settings", "full-system.qrv", WizardKind::BusSettings, nullptr, true, "IP1"},
    {"DeviceNet settings", "full-system-dn.qrv", WizardKind::BusSettings, nullptr, true, "Macid"},
    {"Profibus settings", "full-system-pb.qrv", WizardKind::BusSettings, nullptr, true, "PBAddress"},
    {"CANopen settings", "full-system-co.qrv", WizardKind::BusSettings, nullptr, true, "NodeAddress"},
    {"Modbus settings", "full-system-mb.qrv", WizardKind::BusSettings, nullptr, true, "modAddress"},
    {"Modbus TCP settings", "full-system-mt.qrv", WizardKind::BusSettings, nullptr, true, "IP1"},
    {"PLC product", "full-system-pb.qrv", WizardKind::PLCDetails, nullptr, false, "ProductName"},
};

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
    // The wizard of `kind` opened afresh on the sample `file`, the stored
    // values before it in `before`; `why` says what failed when it did not.
    Opened openOnSample(const char* file, WizardKind kind, const char* node, QStringList& before, QString& why)
    {
        sample.reset(); // the previous installation gone before the next is made
        ResetProgramState();
        sample = std::make_unique<SampleConfiguration>();
        if (!sample->open(QString::fromLatin1(file))) {
            why = QStringLiteral("the sample did not open");
            return {};
        }
        QString key;
        int slot = 0;
        if (!findNode(kind, node, key, slot)) {
            why = QStringLiteral("no node");
            return {};
        }
        Flags().ConfigurationModified = false;
        State().PLCProductName.clear();
        before = StoredValues();
        Opened o = open(kind, key, slot);
        if (!o.window)
            why = QStringLiteral("did not open");
        return o;
    }

    // Return from the screen's field (Next), a code typed where one is asked.
    static void returnToNext(QDialog& w)
    {
        if (auto* code = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            code && code->objectName() == QLatin1String("CalibPassword"))
            QTest::keyClicks(code, "1");
        pressReturn(w);
    }

    QString run(const char* file, WizardKind kind, const char* node, FinishBy by)
    {
        QStringList before;
        QString why;
        Opened o = openOnSample(file, kind, node, before, why);
        if (!o.window)
            return why;
        QDialog& w = *o.window;
        // Screen by screen by Return (Next).
        for (int k = 0; k < 30 && w.isVisible() && o.next->isEnabled(); ++k)
            returnToNext(w);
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
    for (const WizardCase& c : Wizards) {
        SCOPED_TRACE(c.what);
        const QString byMouse = run(c.file, c.kind, c.node, FinishBy::Mouse);
        const QString byReturn = run(c.file, c.kind, c.node, FinishBy::Return);
        ASSERT_TRUE(byMouse.startsWith("closed 1\n")) << byMouse.toStdString();
        EXPECT_EQ(byReturn, byMouse);
        EXPECT_EQ(byMouse.contains("\nlist "), c.list) << byMouse.toStdString();
    }
}

// Return on a focused button presses that button, on the first screen, on
// the second and on the last, after a change in the screen's list: Cancel
// closes and stores nothing, Back shows the screen before, Help (which has
// no action) leaves the screen as it is. Return from a field goes on to the
// next screen. Every screen opens with the keys on its first field, or on
// Next or Finish where it has none to edit; never on Help, Cancel or Back.
class FocusedButtonReturn : public LastScreenReturn {
protected:
    // Opens the wizard afresh; false when it did not (`why` says why).
    bool start(const WizardCase& c)
    {
        o = openOnSample(c.file, c.kind, c.node, before, why);
        focused.clear();
        if (o.window)
            noteFocus();
        return o.window != nullptr;
    }

    // The screen shown: its page, its description and the buttons on.
    QString screen() const
    {
        const WizardFrame& f = *o.frame;
        return QStringLiteral("page %1 %2%3%4 \"%5\"")
            .arg(f.screens()->currentIndex())
            .arg(f.cmdCalibPrev->isEnabled() ? "B" : "-", f.cmdCalibNext->isEnabled() ? "N" : "-",
                 f.cmdCalibFinish->isEnabled() ? "F" : "-", f.description()->text());
    }

    static QString focusName()
    {
        QWidget* has = QApplication::focusWidget();
        return has ? has->objectName() : QStringLiteral("nothing");
    }

    // Where the screen shown put the keys.
    void noteFocus() { focused << screen() + ": " + focusName(); }

    // Return from the field that has the keys: the next screen.
    void next()
    {
        returnToNext(*o.window);
        noteFocus();
    }

    bool on(const char* button) const
    {
        auto* b = o.window->findChild<QPushButton*>(QString::fromLatin1(button));
        return b && b->isEnabled();
    }

    // Moves a focused list one entry down, Tabs to `button` and presses
    // Return. What is left: "open" with the screen shown, or "closed" with
    // the result, then what was stored, the modified flag, the product and
    // the boxes Return showed.
    QString press(const char* button)
    {
        QDialog& w = *o.window;
        if (auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget()); list && w.isAncestorOf(list))
            QTest::keyClick(list, Qt::Key_Down);
        auto* target = w.findChild<QPushButton*>(QString::fromLatin1(button));
        for (int k = 0; k < 40 && target && QApplication::focusWidget() != target; ++k)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (!target || QApplication::focusWidget() != target)
            return QStringLiteral("Tab does not reach %1").arg(button);
        sample->prompter.clear(); // the boxes of the list's change are not Return's
        pressReturn(w);
        QApplication::processEvents();
        QStringList left;
        left << (w.isVisible() ? "open " + screen() : QStringLiteral("closed %1").arg(w.result()));
        left << ChangedValues(before);
        left << (Flags().ConfigurationModified ? QStringLiteral("modified") : QStringLiteral("not modified"));
        left << "product " + State().PLCProductName;
        left << sample->prompter.boxTexts();
        return left.join(QLatin1Char('\n'));
    }

    Opened o;
    QStringList before;
    QString why;
    QStringList focused; // "screen: the control that had the keys", each screen shown
};

TEST_F(FocusedButtonReturn, PressesTheButtonThatHasTheKeysOnEveryWizard)
{
    const QString nothingStored = QStringLiteral("\nnot modified\nproduct ");
    for (const WizardCase& c : Wizards) {
        SCOPED_TRACE(c.what);
        // The first screen: the keys on its first field; Help stays, Cancel
        // closes.
        ASSERT_TRUE(start(c)) << why.toStdString();
        const QString first = screen();
        EXPECT_EQ(focusName(), c.openingField);
        EXPECT_EQ(press("cmdCalibHelp"), "open " + first + nothingStored);
        EXPECT_EQ(press("cmdCalibCancel"), "closed 0" + nothingStored);

        // By Return from the fields to the second screen, Back (from where
        // Return goes on again) and on to the last screen.
        ASSERT_TRUE(start(c)) << why.toStdString();
        next();
        const QString second = screen();
        EXPECT_NE(second, first);
        if (o.next->isEnabled()) {
            EXPECT_EQ(press("cmdCalibPrev"), "open " + first + nothingStored);
            next();
            EXPECT_EQ(screen(), second);
        }
        QString earlier = first;
        for (int k = 0; k < 30 && o.window->isVisible() && o.next->isEnabled(); ++k) {
            earlier = screen();
            next();
            EXPECT_NE(screen(), earlier);
        }
        ASSERT_TRUE(o.window->isVisible());
        ASSERT_TRUE(o.finish->isEnabled());
        const QString last = screen();
        EXPECT_EQ(press("cmdCalibHelp"), "open " + last + nothingStored);
        // The calibration's last screen ends its run: there is nothing to
        // cancel and no way back.
        EXPECT_EQ(on("cmdCalibPrev"), !c.lastEndsARun);
        EXPECT_EQ(on("cmdCalibCancel"), !c.lastEndsARun);
        if (!c.lastEndsARun) {
            EXPECT_EQ(press("cmdCalibPrev"), "open " + earlier + nothingStored);
            next();
            EXPECT_EQ(screen(), last);
            EXPECT_EQ(press("cmdCalibCancel"), "closed 0" + nothingStored);
        }
        for (const QString& keys : focused)
            for (const char* button : {": cmdCalibHelp", ": cmdCalibCancel", ": cmdCalibPrev", ": nothing"})
                EXPECT_FALSE(keys.endsWith(QLatin1String(button))) << keys.toStdString();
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
