/*
 * Places parameters into the numbered slots of the monitor list and takes them out again, always
 * by rewriting the key and text of a node while keeping its slot number. A drop is accepted only
 * after the leaf key has been parsed and the parameter found both in its module's parameter list
 * and among the live descriptors, which LiveRecord looks up. The list is shared program state and
 * has to exist before a slot is changed; list() throws otherwise.
 */
#include "assemblies/MonitorParameters.h"

#include "assemblies/AssemblyTree.h"
#include "documents/RecipeApplier.h"
#include "drivers/EntryKey.h"
#include "drivers/ParameterListDocument.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"

namespace {

MonitorList& list()
{
    auto& p = State().trvReadParams;
    if (!p)
        throw Failure::objectRequired();
    return *p;
}

} // namespace

void EnsureMonitorSlots() { EnsureMonitorList(); }

DescriptorPtr LiveRecord(int s, const QString& r)
{
    bool ok = false;
    const int record = r.toInt(&ok);
    if (!ok || s < FirstSlot || s > BusSlot || !State().descriptors.LiveDescriptors)
        return nullptr;
    // Only the slot's own range: an empty one (a module left out) may lie
    // where a later module's descriptors begin.
    const qint32 first = Slots().SlotFirstDescriptor[s];
    const qint32 last = Slots().SlotLastDescriptor[s];
    const coll_Descriptor& live = LiveDescriptors();
    if (first < 1 || first > last || last > live.Count())
        return nullptr;
    // The position is worked out, not searched for: with first 40 holding record 1, record 5 is
    // expected at 44. Gaps in the numbering would make this land on another record, so the record
    // number is compared as well.
    const qint32 p = first + record - live.Item(first)->Record_number;
    if (p < first || p > last || live.Item(p)->Record_number != record)
        return nullptr;
    return live.Item(p);
}

MonitorDropOutcome DropOnMonitorList(int position, const QString& leafKey, const QString& leafText, bool workOnline)
{
    MonitorDropOutcome out;
    try {
        MonitorList& l = list();
        if (position < 3 || position > l.count())
            return out; // no node, the root or the folder
        if (Flags().RightButtonDown) {
            // The flag is used up by this drop, so that the next one is not refused too.
            Flags().RightButtonDown = false;
            return out;
        }
        const auto parameter = ParseParameterKey(leafKey);
        if (!parameter)
            return out; // only parameter leaves are dragged
        const MonitorEntry target = l.nodes()[position - 1];
        if (!IsFreeMonitorKey(target.key)
            && Prompt::msgBox(LangText(QStringLiteral("MAIN19")), Prompt::YesNo, LangText(QStringLiteral("MAIN20")))
                   != Prompt::Yes)
            return out;
        ParameterListDocument texts;
        if (!texts.load(Slots().SlotModuleType[parameter->slot]))
            return out;
        const ParameterListDocument::Entry* e = texts.byText(parameter->recordNumber);
        // The list entry is needed only as proof that the record exists; the text shown comes from
        // the dragged leaf.
        if (e && LiveRecord(parameter->slot, parameter->recordNumber)) {
            // The slot number is the part of the old key before the first underscore, so a drop on
            // 7_MonPar keeps 7 for the new key.
            const QString n = target.key.left(target.key.indexOf(QLatin1Char('_')));
            l.set(position - 1, {MakeMonitorKey(n, leafKey), MonitorSlotText(*parameter, leafText)});
            Flags().ConfigurationModified = true;
            out.placed = true;
            // While online a successful drop ends here, with placed set but no request to clear
            // the selection. Offline, that request is made even when the record was not found and
            // nothing was placed.
            if (workOnline)
                return out;
        }
        out.clearSelectionAndEnableSave = true;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMaintrvMonParamsClickHandler"));
    }
    return out;
}

// There is no catch here, so a missing list reaches the caller as an exception.
bool FreeMonitorSlot(int position, bool workOnline)
{
    MonitorList& l = list();
    if (position < 3 || position > l.count())
        return false;
    if (workOnline) {
        Prompt::msgBox(LangText(QStringLiteral("WOLABLE5")), Prompt::OKOnly | Prompt::Exclamation);
        return false;
    }
    const QString key = l.nodes()[position - 1].key;
    const int n = key.left(key.indexOf(QLatin1Char('_'))).toInt();
    // Freeing a slot that is already free rewrites it and returns true, but does not mark the
    // configuration modified.
    if (!IsFreeMonitorKey(key))
        Flags().ConfigurationModified = true;
    l.set(position - 1, {QString::number(n) + QStringLiteral("_MonPar"),
                         LangText(QStringLiteral("DIAG54")) + QLatin1Char(' ') + ThreeDigits(n)});
    return true;
}

void RelabelMonitorList() { RelabelEntries(); }
