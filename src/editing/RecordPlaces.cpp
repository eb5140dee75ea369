/*
 * Builds the texts that tell what an edit did to other values, one line for each value replaced or
 * kept. EditedValuesMessage joins the two messages, and each of them makes one RecordPlaces for
 * the slot and asks it for the place of each record. RecordPlaces reads its files when it is made,
 * so both messages return early when there is nothing to name.
 */
#include "editing/RecordPlaces.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/XmlFile.h"

#include <QStringList>

RecordPlaces::RecordPlaces(qint16 slot) : slot_(slot)
{
    const QString id = Slots().SlotModuleType[slot];
    list_.load(id, false);
    pugi::xml_document lookup;
    const QString type = slot == BusSlot ? QStringLiteral("BCM") : QStringLiteral("LCM");
    // A lookup that does not load leaves the table empty, and classes then show by number. Where
    // two rows of the type carry the same class number, the later one wins.
    if (Xml::load(lookup, ClassLookupFile()))
        for (const pugi::xml_node& r : Xml::elementsNamed(lookup, "class_lookup"))
            if (QString::fromUtf8(r.child("Module_Type").text().get()) == type)
                classes_.insert(QString::fromUtf8(r.child("Class_Number").text().get()),
                                QString::fromUtf8(r.child("Class_Name").text().get()));
}

QString RecordPlaces::of(const clsDescriptor& d) const
{
    const ParameterListDocument::Entry* e = list_.loaded() ? list_.byText(QString::number(d.Record_number)) : nullptr;
    // For class 4, instance 0 and address 1 with neither name known, the place ends in "4 1,
    // 4.0.1": this fallback keeps the instance counted from 0, while the text before it counts
    // from 1.
    const QString parameter = e && e->screenText
                                  ? *e->screenText
                                  : QStringLiteral("%1.%2.%3").arg(d.Class).arg(d.Instance).arg(d.parameter_address);
    const QString cls = classes_.value(QString::number(d.Class), QString::number(d.Class));
    return QStringLiteral("%1, %2 %3, %4").arg(Slots().SlotModuleName[slot_], cls).arg(d.Instance + 1).arg(parameter);
}

QString ReplacedValuesMessage(qint16 slot, const ReplacedValues& replaced)
{
    if (replaced.isEmpty())
        return QString();
    const RecordPlaces places(slot);
    const auto shown = [](const QString& value) {
        return value.trimmed().isEmpty() ? QStringLiteral("(empty)") : value;
    };
    // The three texts of a line go in with one arg call, so a "%2" inside a value is not taken for
    // a marker.
    QStringList lines;
    for (const ReplacedValue& r : replaced)
        lines << QStringLiteral("%1: was %2, now %3").arg(places.of(*r.record), shown(r.before), shown(r.after));
    return QStringLiteral("This change also set these values, as the module's driver relates them to it:\r\n")
           + lines.join(QStringLiteral("\r\n"));
}

QString KeptValuesMessage(qint16 slot, const KeptValues& kept)
{
    if (kept.isEmpty())
        return QString();
    const RecordPlaces places(slot);
    QStringList lines;
    for (const KeptValue& k : kept) {
        // "Degrees Fahrenheit" reads "degrees Fahrenheit" within a line.
        QString units = k.units;
        if (!units.isEmpty())
            units[0] = units[0].toLower();
        lines << QStringLiteral("%1: kept as %2, now read in %3").arg(places.of(*k.record), k.value, units);
    }
    return QStringLiteral("A change of units converts only the range. These temperatures keep their numbers, which "
                          "the module now reads in the new units; change them where they should stay the same "
                          "temperature:\r\n")
           + lines.join(QStringLiteral("\r\n"));
}

QString EditedValuesMessage(qint16 slot, const ReplacedValues& replaced, const KeptValues& kept)
{
    QStringList blocks;
    for (const QString& block : {ReplacedValuesMessage(slot, replaced), KeptValuesMessage(slot, kept)})
        if (!block.isEmpty())
            blocks << block;
    // Neither message ends in a line break, so the separator puts the second one on its own line.
    return blocks.join(QStringLiteral("\r\n"));
}
