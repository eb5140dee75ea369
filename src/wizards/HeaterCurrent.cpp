/*
 * Steps through the heater-current screens by a counter, keeps the entries in a field table keyed
 * by item id, and writes them to the slot's descriptors only at the end. The open step resets this
 * state but fills nothing, so fillScreen has to follow it before screen 1 has values. After that,
 * next and back move the counter and fill screens themselves. The item table drives filling and
 * finishing alike, while the loop count decides where the path ends.
 */
#include "wizards/HeaterCurrent.h"

#include "drivers/ControlType.h"
#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "editing/WizardSupport.h"
#include "wizards/WizardsTree.h"

#include <utility>
#include <vector>

namespace {

using Item = HeaterCurrentItem;

// Falls back to the key itself when the lookup throws, so finish can still return its refusal
// message instead of ending in an exception.
QString textOf(const char* key)
{
    try {
        return LangText(QString::fromLatin1(key));
    } catch (const std::exception&) {
        return QString::fromLatin1(key);
    }
}

} // namespace

const QVector<HeaterCurrentItem>& HeaterCurrentItems()
{
    // The frame column also decides what finish writes: a one-loop module stops at frame 3. Label
    // keys repeat across frames 3 to 5, so only the id identifies an item.
    static const QVector<HeaterCurrentItem> items = {
        {"WizHC1", "HCInputRange", Item::List, 1, "HCCWZ1"},  {"WizHC2", "HCRangeMaximum", Item::Number, 2, "HCCWZ4"},
        {"WizHC3", "HighHBAV", Item::Number, 3, "HCCWZ6"},    {"WizHC4", "LowHBAV", Item::Number, 3, "HCCWZ7"},
        {"WizHC5", "ShortAlarm", Item::Check, 3, "HCCWZ8"},   {"WizHC6", "HighHBAV2", Item::Number, 4, "HCCWZ6"},
        {"WizHC7", "LowHBAV2", Item::Number, 4, "HCCWZ7"},    {"WizHC8", "ShortAlarm2", Item::Check, 4, "HCCWZ8"},
        {"WizHC9", "HighHBAV3", Item::Number, 5, "HCCWZ6"},   {"WizHC10", "LowHBAV3", Item::Number, 5, "HCCWZ7"},
        {"WizHC11", "ShortAlarm3", Item::Check, 5, "HCCWZ8"}, {"WizHC12", "HeaterPeriod", Item::Number, 6, "HCCWZ15"},
    };
    return items;
}

void HeaterCurrentModel::open(int slot)
{
    slot_ = slot;
    fields_.clear();
    LoadWizardAddressBuffer();
    // The range check has to come before the slot indexes the module table. When it throws, the
    // slot number and the emptied fields have already changed, but the module, loop count and
    // counters keep their earlier values.
    if (slot < FirstSlot || slot > LastLoopSlot)
        throw Failure::subscriptOutOfRange();
    moduleId_ = Slots().SlotModuleType[slot];
    loopCount_ = ModuleLoopCount(moduleId_);
    counter_ = 1;
    filled_ = 0;
}

HeaterCurrentScreen HeaterCurrentModel::screen() const
{
    HeaterCurrentScreen s;
    switch (counter_) {
    case 1: s = {1, QStringLiteral("HCCWZ3"), false, true, false, {QStringLiteral("WizHC1")}}; break;
    case 2: s = {2, QStringLiteral("HCCWZ5"), true, true, false, {QStringLiteral("WizHC2")}}; break;
    case 3:
        s = {3,     shortPath() ? QStringLiteral("HCCWZ9") : QStringLiteral("HCCWZ11"),
             true,  true,
             false, {QStringLiteral("WizHC3"), QStringLiteral("WizHC4"), QStringLiteral("WizHC5")}};
        break;
    case 4:
        // On the short path, counter 4 is a state without a frame of its own: frame 3 stays
        // visible and Next gives way to Finish. Its empty item list makes fillScreen return early,
        // so the filled count stays at 3, and Back returns to counter 3 with the entries intact.
        if (shortPath())
            s = {3, QString(), true, false, true, {}}; // screen 3 stays, with Finish
        else
            s = {4,     QStringLiteral("HCCWZ12"),
                 true,  true,
                 false, {QStringLiteral("WizHC6"), QStringLiteral("WizHC7"), QStringLiteral("WizHC8")}};
        break;
    case 5:
        s = {5,     QStringLiteral("HCCWZ13"),
             true,  true,
             false, {QStringLiteral("WizHC9"), QStringLiteral("WizHC10"), QStringLiteral("WizHC11")}};
        break;
    default: s = {6, QStringLiteral("HCCWZ14"), true, false, true, {QStringLiteral("WizHC12")}}; break;
    }
    return s;
}

void HeaterCurrentModel::fillItem(const HeaterCurrentItem& item)
{
    const WizardItemMatch m = FindWizardItem(QString::fromLatin1(item.id), slot_);
    if (!m)
        return; // no descriptor of the slot: the field stays as it is
    const clsDescriptor& d = *m.descriptor;
    Field& f = fields_[QString::fromLatin1(item.id)];
    switch (item.kind) {
    case Item::Number: f.text = d.default_value; break;
    case Item::List:
        WizLoadCombo(f.entries, moduleId_, QString::number(d.Record_number));
        // A stored value the list does not offer leaves the list without a
        // choice.
        f.text = f.entries.contains(d.default_value) ? d.default_value : QString();
        break;
    case Item::Check:
        f.visible = !IsNoAccess(d.configuration_wizard_access);
        // Only the exact text "Enabled" ticks the box; any other stored value shows as unticked.
        f.checked = d.default_value == QLatin1String("Enabled");
        break;
    }
}

void HeaterCurrentModel::fillScreen()
{
    const HeaterCurrentScreen s = screen();
    // Protects what the user typed: with three screens filled, going back to screen 2 gives 2 <=
    // 3, and nothing is reloaded.
    if (s.items.isEmpty() || counter_ <= filled_)
        return;
    for (const QString& id : s.items)
        for (const HeaterCurrentItem& item : HeaterCurrentItems())
            if (id == QLatin1String(item.id))
                fillItem(item);
    ++filled_;
}

void HeaterCurrentModel::next()
{
    if (!screen().next)
        return;
    ++counter_;
    fillScreen();
}

void HeaterCurrentModel::back()
{
    if (!screen().back)
        return;
    --counter_;
    fillScreen();
}

QString HeaterCurrentModel::leave(const QString& itemId, const QString& typed)
{
    const QString shown = ValueFieldRangeCheck(typed, itemId, slot_);
    Field& f = fields_[itemId];
    f.text = shown;
    if (itemId == QLatin1String("WizHC12") && shown != typed) {
        // Counter 6 with a filled count of 5 makes screen 6 look unvisited, so fillScreen reloads
        // it and raises the count to 6 again. The reference f stays valid because WizHC12 is that
        // screen's only item and already has its entry; the return below therefore gives the
        // reloaded text.
        counter_ = 6;
        filled_ = 5;
        fillScreen();
    }
    return f.text;
}

QStringList HeaterCurrentModel::finishItems() const
{
    QStringList ids;
    for (const HeaterCurrentItem& item : HeaterCurrentItems())
        if (!shortPath() || item.frame <= 3)
            ids << QString::fromLatin1(item.id);
    return ids;
}

QString HeaterCurrentModel::finish()
{
    // Taken before the first store, so a refusal at a later item can also undo the items already
    // stored.
    SlotSnapshot snapshot(slot_);
    try {
        ValueEditContext context = ValueEditContext::live(static_cast<qint16>(slot_));
        for (const QString& id : finishItems()) {
            const WizardItemMatch m = FindWizardItem(id, slot_);
            if (!m)
                continue;
            const HeaterCurrentItem* item = nullptr;
            for (const HeaterCurrentItem& i : HeaterCurrentItems())
                if (id == QLatin1String(i.id))
                    item = &i;
            const Field f = fields_.value(id);
            QString text = f.text;
            if (item->kind == Item::Check)
                text = f.checked ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
            else if (item->kind == Item::List && text.isEmpty())
                continue;
            ValueEditResult edit = PrepareValueEdit(context, m.descriptor->Record_number, text);
            if (!edit.ok()) {
                snapshot.restore();
                return textOf(item->labelKey) + QLatin1Char(' ') + text + QStringLiteral(": ") + ValueEditMessage(edit);
            }
            // Both the text and the raw value must match to skip the store; a difference in either
            // one is written.
            if (edit.value == m.descriptor->default_value && edit.raw == m.descriptor->raw_Value)
                continue;
            StoreValueEdit(context, edit);
        }
    } catch (...) {
        snapshot.restore();
        throw;
    }
    return QString();
}
