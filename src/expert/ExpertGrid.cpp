#include "expert/ExpertGrid.h"

#include "drivers/ControlType.h"
#include "drivers/DriverDocument.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ScaledNumber.h"
#include "expert/ExpertTree.h"
#include "editing/RelationWalk.h"
#include "drivers/UnitConversion.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <cmath>

QVariant ExpertGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cell(index.row(), index.column());
}

QVariant ExpertGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const char* keys[ExpertColumnCount] = {"WZ8",   "WZ9",   "WZ10",  "WZ11",  nullptr,
                                           nullptr, nullptr, nullptr, nullptr, "WZ13"};
    if (section < 0 || section >= ExpertColumnCount || !keys[section])
        return QString();
    const QString key = QString::fromLatin1(keys[section]);
    return State().LanguageTexts.value(key);
}

QString ExpertGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows_.size())
        return QString();
    const ExpertGridRow& r = rows_[row];
    const clsDescriptor& d = *r.descriptor;
    switch (column) {
    case ColAddress:
        return QStringLiteral("%1.%2.%3.%4")
            .arg(d.Module == BusSlot ? 14 : d.Module)
            .arg(d.Class)
            .arg(d.Instance)
            .arg(d.parameter_address);
    case ColName: return r.name;
    case ColValue: return d.default_value;
    case ColUnits: return r.units;
    case ColRecord: return QString::number(d.Record_number);
    case ColControl: return d.control_type;
    case ColAccess: return d.expert_view_access;
    case ColMaximum: return d.maximum_value;
    case ColMinimum: return d.minimum_value;
    case ColRaw: return d.raw_Value;
    default: return QString();
    }
}

void ExpertGridModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ExpertGridModel::setRows(const QVector<ExpertGridRow>& rows)
{
    bool same = rows.size() == rows_.size();
    for (int k = 0; same && k < rows.size(); ++k)
        same = rows[k].descriptor == rows_[k].descriptor;
    if (!same) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    rows_ = rows;
    refresh();
}

void ExpertGridModel::refresh()
{
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ExpertColumnCount - 1));
}

QString UnitAddress(const clsDescriptor& d)
{
    return QStringLiteral("%1.%2.%3").arg(d.Class).arg(d.Instance).arg(d.parameter_address);
}

namespace {

// The slot's descriptors by position, kept to the slot's range.
class SlotRange {
public:
    explicit SlotRange(qint16 slot)
        : live_(LiveDescriptors()), first_(Slots().SlotFirstDescriptor[slot]),
          last_(std::min<qint32>(Slots().SlotLastDescriptor[slot], live_.Count()))
    {}
    bool empty() const { return first_ < 1 || first_ > last_; }
    bool holds(double p) const { return !empty() && p >= first_ && p <= last_ && p == std::trunc(p); }
    DescriptorPtr at(double p) const { return holds(p) ? live_.Item(p) : nullptr; }
    qint32 first() const { return first_; }
    qint32 last() const { return last_; }
    const coll_Descriptor& live() const { return live_; }

private:
    const coll_Descriptor& live_;
    qint32 first_, last_;
};

QString nodeKeyOf(const clsDescriptor& d, qint16 slot, bool classFill)
{
    const QString s = QString::number(slot == BusSlot ? BusSlot : d.Module);
    if (classFill)
        return s + QStringLiteral("_Cls") + QString::number(d.Class);
    if (slot == BusSlot)
        return s + QStringLiteral("_Ins") + QString::number(d.Class);
    return s + QStringLiteral("_Ins") + QString::number(d.Class) + QLatin1Char('-') + QString::number(d.Instance);
}

// The Celsius/Fahrenheit state of a units record at position p: the two
// records after it are its loop's range high and low, the one before it
// the loop's input type. Where the module lays its records out otherwise,
// nothing is copied. The range itself is in the loop's units from the
// relation walk of the edit (drivers/UnitConversion.h); only the refill
// after a list edit writes (the copy back to Celsius while the list editor
// is armed): looking at a page changes no value.
void unitRule(const SlotRange& range, double p, qint16 slot, ExpertEditorState& st)
{
    const DescriptorPtr d = range.at(p);
    const DescriptorPtr next = range.at(p + 1);
    const DescriptorPtr after = range.at(p + 2);
    if (st.FahrenheitLatch && next && IsFahrenheitUnits(*next))
        st.FahrenheitLatch = false;
    const bool rangeFollows = after && LoopRangeAt(range.live(), range.first(), range.last(), qint32(p));
    if (IsCelsiusUnits(*d) && st.FahrenheitLatch) {
        if (rangeFollows && st.ComboEditArmed) {
            for (const DescriptorPtr& e : {next, after})
                e->raw_Value = e->default_value;
            reloadExpGrid(slot, QString::number(next->Record_number));
        }
        st.FahrenheitLatch = false;
    }
    // The switch itself is done: the relation walk of the list edit gave
    // the range the sensor's values and limits in the new units.
    if (!st.FahrenheitLatch && rangeFollows && FahrenheitRangeAt(range.live(), range.first(), range.last(), qint32(p))
        && UnitAddress(*d) == st.PendingUnitAddress) {
        st.FahrenheitLatch = true;
        st.PendingUnitAddress.clear();
    }
}

} // namespace

GridFillOutcome FillExpertGrid(ExpertGridModel& model, const QString& nodeKey, ExpertEditorState& state)
{
    const bool classFill = nodeKey.contains(QLatin1String("Cls"));
    QVector<ExpertGridRow> rows;
    const QString location = classFill ? QStringLiteral("ErrMaintrvExpertClassClickHandler")
                                       : QStringLiteral("ErrMaintrvExpertClickHandler");
    try {
        const ExpertNodeKey key = ExpertNodeKey::parse(nodeKey);
        if (key.slot < FirstSlot || key.slot > BusSlot)
            throw Failure(Failure::TypeMismatch, QStringLiteral("No slot in the node key ") + nodeKey);
        const qint16 slot = key.slot;
        State().CurrentSlot = slot;
        if (classFill)
            state.FahrenheitLatch = true;

        const QString id = Slots().SlotModuleType[slot];
        const QString v = State().locale.NumberFormatFolder;
        // A module left out where it was put into its slot (not installed, or
        // one of its files does not load: SlotModuleShownAlone) was reported
        // there: no rows, and nothing said again.
        XmlFileDocument list;
        if (SlotModuleShownAlone(slot) || !list.load(ParameterListFile(id))) {
            model.clear();
            return GridFillOutcome::ListFailed;
        }
        const SlotRange range(slot);
        const qint32 firstRecord = range.empty() ? 0 : LiveDescriptors().Item(range.first())->Record_number;
        // A Fahrenheit loop's setpoints and alarm values are read in its units.
        QSet<const clsDescriptor*> fahrenheitTemperatures;
        if (!range.empty() && slot != BusSlot) {
            ModuleFiles files(id); // the driver read once, where a loop is in Fahrenheit
            for (qint32 u = range.first(); u <= range.last(); ++u) {
                if (!FahrenheitRangeAt(range.live(), range.first(), range.last(), u))
                    continue;
                const DriverDocument* driver = files.driver();
                if (!driver)
                    break;
                for (const DescriptorPtr& t : LoopTemperatures(*driver, range.live(), range.first(), range.last(), u))
                    fahrenheitTemperatures.insert(t.get());
            }
        }
        for (const pugi::xml_node& record :
             ElementsNamed(list.doc, (id + QStringLiteral("_pl_") + v.toLower()).toStdString())) {
            const double n = ToDouble(RequiredChild(record, "CM_Record_Number"));
            // A record the slot does not hold (a gap, or a number past the
            // module) is not the module's: skipped.
            const DescriptorPtr d = range.at(n + range.first() - firstRecord);
            if (!d || d->Record_number != n)
                continue;
            if (!IsModuleName(d->module_name, id) || nodeKeyOf(*d, slot, classFill) != nodeKey)
                continue;
            if (!AccessGrantsWrite(d->expert_view_access) && !AccessGrantsRead(d->expert_view_access))
                continue;
            const qint32 position = qint32(n + range.first() - firstRecord);
            // The units in the loop's own units (a Fahrenheit loop's range
            // in degrees Fahrenheit).
            const QString listed = RequiredChild(record, "Parameter_Units");
            ExpertGridRow row {d, RequiredChild(record, "Param_Screen_Text"),
                               fahrenheitTemperatures.contains(d.get())
                                   ? FahrenheitUnitsText(listed)
                                   : LoopUnitsText(range.live(), range.first(), range.last(), position, listed)};
            if (row.units == QLatin1String("NULL"))
                row.units.clear();
            if (slot != BusSlot)
                unitRule(range, n + range.first() - firstRecord, slot, state);
            rows.push_back(row);
        }
        model.setRows(rows);
        state.GridJustFilled = true;
        Flags().SystemChanged = true;
        return GridFillOutcome::Filled;
    } catch (const std::exception&) {
        model.setRows(rows);
        ReportError(Flags().ShowErrorMessages, location);
        return GridFillOutcome::Failed;
    }
}

void NoteUnitSwitch(ExpertEditorState& state, qint16 slot, qint32 recordNumber)
{
    const DescriptorPtr d = DescriptorView::liveChecked(slot).find(recordNumber);
    if (!d)
        return;
    if (const DescriptorPtr next = DescriptorView::liveChecked(slot).find(recordNumber + 1);
        next && IsFahrenheitUnits(*next)) {
        state.FahrenheitLatch = false;
        state.PendingUnitAddress = UnitAddress(*next);
    }
    if (IsFahrenheitUnits(*d))
        state.PendingUnitAddress = UnitAddress(*d);
}
