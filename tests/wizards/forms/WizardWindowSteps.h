#pragma once
// Steps the wizard-window tests share: what page a wizard shows with its
// Back, Next and Finish buttons, a list entry picked by keyboard, the loops
// of a loop-wizard pass ticked, the loop wizard's working set, and the
// configuration sent to a scripted device.
#include "editing/ValueEdit.h"
#include "link/support/LineInMemory.h"
#include "link/support/ScriptedDevice.h"
#include "support/SampleOpenings.h"
#include "transfer/SendRecipe.h"
#include "transfer/TransferProgress.h"
#include "wizards/WorkingSet.h"
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/WizardFrame.h"
#include "wizards/support/WizardFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

// The page on show and the Back, Next and Finish buttons: "screen4 BN-".
inline QString WizardPage(const WizardFrame& w)
{
    return QString("%1 %2%3%4")
        .arg(w.screens()->currentWidget()->objectName(), w.cmdCalibPrev->isEnabled() ? "B" : "-",
             w.cmdCalibNext->isEnabled() ? "N" : "-", w.cmdCalibFinish->isEnabled() ? "F" : "-");
}

// The user picks an entry of a list by keyboard: focus, then arrows.
inline void PickByKeyboard(QComboBox* list, const QString& text)
{
    list->setFocus();
    const int target = list->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    while (list->currentIndex() < target)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target)
        QTest::keyClick(list, Qt::Key_Up);
}

// The loop-module slot holding a module type, 0 when none does.
inline int SlotHolding(const QString& moduleId)
{
    for (int slot = FirstSlot; slot < BusSlot; ++slot)
        if (Slots().SlotModuleType[slot] == moduleId)
            return slot;
    return 0;
}

// A mouse click near the left edge of a button or box.
inline void ClickLeft(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2)); }

// Screen 1 of the loop wizard: the enabled loop boxes clicked so that the
// loops of the pass, and only they, are ticked, then Next by mouse.
inline void StartLoopPass(WizLConfiguration1& w, const QVector<int>& loops)
{
    for (int k = 1; k <= 4; ++k)
        if (w.chkloop(k)->isEnabled() && w.chkloop(k)->isChecked() != loops.contains(k))
            ClickLeft(w.chkloop(k));
    ClickLeft(w.cmdCalibNext);
}

// Next by mouse up to screen 10 of the loop wizard. Where a Next does not
// leave a screen (a ticked loop holds a value outside its limits there, a
// box names it), the user types each such value's lowest limit into its box
// and goes on.
inline void NextToLastLoopScreen(WizLConfiguration1& w)
{
    for (int step = 0; step < 40 && w.model().ScreenNumber != 10; ++step) {
        const int before = w.model().ScreenNumber;
        ClickLeft(w.cmdCalibNext);
        if (w.model().ScreenNumber != before)
            continue;
        for (const LoopField f : FieldsOfScreen(before))
            for (int k = 1; k <= 4; ++k) {
                const DescriptorPtr d = InfoOf(f).kind == LoopFieldKind::Number && w.chkloop(k)->isChecked()
                                            ? w.model().itemOf(f, k)
                                            : DescriptorPtr {};
                auto* box = qobject_cast<QLineEdit*>(w.control(f));
                if (!d || !box || !ValueOutsideLimits(*d))
                    continue;
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClicks(box, d->minimum_value);
            }
    }
}

// The message boxes shown but those that name values left outside their
// limits by a list edit, a Next refused over them, or the open of a file
// saved with such values.
inline QStringList BoxesButValuesOutside(const QStringList& texts)
{
    QStringList out;
    for (const QString& t : texts)
        if (!t.contains(QLatin1String("outside their limits")) && !t.startsWith(NamedValuesHeading))
            out << t;
    return out;
}

// True for a message that names only what a change set in loops' ranges:
// the values its driver relations replaced or its units switch converted,
// each a loop's range high or low, before and after, then, if any, the
// temperatures a units switch kept as numbers (setpoints and alarm values),
// each with its number and the units it is now read in.
inline bool NamesRangesReplaced(const QString& box)
{
    static const QString heading =
        QStringLiteral("This change also set these values, as the module's driver relates them to it:");
    static const QRegularExpression range(QStringLiteral("^[^,]+, Input [1-4], Range (High|Low): was \\S+, now \\S+$"));
    static const QRegularExpression kept(QStringLiteral(
        "^[^,]+, (Control|Alarms) [1-8], [^:]+: kept as \\S+, now read in degrees (Celsius|Fahrenheit)$"));
    QStringList lines = box.split(QStringLiteral("\r\n"));
    if (lines.size() < 2 || lines.takeFirst() != heading)
        return false;
    qsizetype i = 0;
    while (i < lines.size() && range.match(lines[i]).hasMatch())
        ++i;
    if (i == 0)
        return false;
    if (i == lines.size())
        return true;
    if (!lines[i++].startsWith(QLatin1String("A change of units converts only the range.")) || i == lines.size())
        return false;
    return std::all_of(lines.cbegin() + i, lines.cend(), [](const QString& l) { return kept.match(l).hasMatch(); });
}

// The working set of the loop wizard: every record's value, raw value and
// limits, one line each.
inline QStringList LoopWorkingRecords()
{
    QStringList out;
    for (const DescriptorPtr& d : *WorkingSetOf(WizardSet::Loop))
        out << QStringLiteral("#%1 %2/%3 %4..%5")
                   .arg(d->Record_number)
                   .arg(d->default_value, d->raw_Value, d->maximum_value, d->minimum_value);
    return out;
}

// Next by mouse up to a screen of the loop wizard.
inline void NextToLoopScreen(WizLConfiguration1& w, int screen)
{
    for (int step = 0; step < 20 && w.model().ScreenNumber < screen; ++step)
        ClickLeft(w.cmdCalibNext);
}

// The end of a loop-wizard pass: Next to screen 10, and on to screen 1 of
// a new pass when `another` follows.
inline void EndLoopPass(WizLConfiguration1& w, bool another)
{
    NextToLoopScreen(w, 10);
    if (another)
        ClickLeft(w.cmdCalibNext);
}

// Sends the configuration (with the sample EtherNet/IP bus module) to the
// device, which keeps it by module: the program's send on a line in memory
// (the send over the pty has tests of its own). NotPrepared when the line
// did not open.
inline SendResult SendToScriptedDevice(ScriptedDevice& device)
{
    device.setRoutesModules(true);
    device.setReg(0x60, 0xEF09, 33); // the sample EtherNet/IP bus module's identity
    TransferProgress progress;
    SendResult sent;
    OverLineInMemory(device, [&] { sent = SendDeviceRecipe(progress); });
    return sent;
}
