/*
 * Finds the values of a slot that break their limits or carry decimal places their record does not
 * take, and words the message shown after an edit. The caller takes ValuesOutsideLimits before the
 * edit; OutsideLimitsMessage takes it again afterwards and reports only what differs between the
 * two maps, which are keyed by record number. EditOutcomeMessage puts that text behind the one for
 * replaced and kept values.
 */
#include "editing/ValuesOutside.h"

#include "drivers/StoredValues.h"
#include "editing/RecordPlaces.h"
#include "model/ProgramState.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// What ValuesOutsideLimits gives a value with decimal places its record
// does not take.
const char* const NoPlaces = "no decimal places";

} // namespace

OutsideValues ValuesOutsideLimits(qint16 slot)
{
    OutsideValues out;
    if (slot < FirstSlot || slot > BusSlot)
        return out;
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot], live.Count());
    // Positions count from 1, so a first position of 0 is raised to 1, and the live count caps a
    // last position beyond the collection.
    for (qint32 p = std::max<qint32>(Slots().SlotFirstDescriptor[slot], 1); p <= last; ++p) {
        const clsDescriptor& d = *live.Item(p);
        // The limits come first: a value that fails both tests gets only the limits note.
        if (ValueOutsideLimits(d))
            out.insert(d.Record_number, OutsideLimitsNote(d));
        else if (WordOfPlacesTheRecordLacks(d))
            out.insert(d.Record_number, QString::fromLatin1(NoPlaces));
    }
    return out;
}

QString OutsideLimitsMessage(qint16 slot, const OutsideValues& before)
{
    const OutsideValues now = ValuesOutsideLimits(slot);
    QStringList lines, placesLines;
    std::optional<RecordPlaces> places;
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot], live.Count());
    for (qint32 p = std::max<qint32>(Slots().SlotFirstDescriptor[slot], 1); p <= last && !now.isEmpty(); ++p) {
        const clsDescriptor& d = *live.Item(p);
        const auto it = now.constFind(d.Record_number);
        // Comparing the notes, not just the keys, also reports a value that was outside before
        // under other limits. A record missing from `before` reads as an empty text and so differs
        // from its note.
        if (it == now.constEnd() || before.value(d.Record_number) == *it)
            continue;
        // Built for the first reported value only, so an edit with nothing to report does without
        // it.
        if (!places)
            places.emplace(slot);
        (*it == QLatin1String(NoPlaces) ? placesLines : lines)
            << QStringLiteral("%1: %2 (%3)").arg(places->of(d), d.default_value, *it);
    }
    QStringList blocks;
    if (!lines.isEmpty())
        blocks << QStringLiteral("After this change these values lie outside their limits. They were kept as they "
                                 "are; change them before the next send.\r\n")
                      + lines.join(QStringLiteral("\r\n"));
    if (!placesLines.isEmpty())
        blocks << QStringLiteral("After this change these values have decimal places their parameters no longer "
                                 "take; the send leaves them out. They were kept as they are; change them before "
                                 "the next send.\r\n")
                      + placesLines.join(QStringLiteral("\r\n"));
    return blocks.join(QStringLiteral("\r\n"));
}

QString EditOutcomeMessage(qint16 slot, const ReplacedValues& replaced, const OutsideValues& before,
                           const KeptValues& kept)
{
    QStringList blocks;
    for (const QString& block : {EditedValuesMessage(slot, replaced, kept), OutsideLimitsMessage(slot, before)})
        if (!block.isEmpty())
            blocks << block;
    return blocks.join(QStringLiteral("\r\n"));
}
