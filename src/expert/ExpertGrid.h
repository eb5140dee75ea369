#pragma once
// The expert grid as an item model over the descriptors of the chosen tree
// node, and the fill that chooses them: one row for every parameter of the
// node that the module's parameter-list file names and that the expert view
// may show (access holding "W" or "R"), in the file's order. The model keeps
// the descriptors and the names and units of its rows; every cell reads the
// descriptor when it is shown, so an edit shows at once.
//
// Columns: 0 the parameter address (slot, 14 for the bus module, class,
// instance, parameter), 1 the name, 2 the value, 3 the units, 4 the record
// number, 5 the control type, 6 the access, 7 the maximum, 8 the minimum,
// 9 the raw value. Columns 4 to 8 carry what the editors need and are not
// shown; column 9 is shown by Show all.
#include "model/Descriptor.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

enum ExpertColumn : int {
    ColAddress = 0,
    ColName,
    ColValue,
    ColUnits,
    ColRecord,
    ColControl,
    ColAccess,
    ColMaximum,
    ColMinimum,
    ColRaw,
    ExpertColumnCount
};

struct ExpertGridRow {
    DescriptorPtr descriptor;
    QString name;
    QString units; // empty for "NULL"
};

class ExpertGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ExpertColumnCount; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of a cell (row from 0).
    QString cell(int row, int column) const;
    DescriptorPtr descriptor(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].descriptor : nullptr; }
    const QVector<ExpertGridRow>& rows() const { return rows_; }

    void clear();
    // The rows of a fill. The same descriptors as before (a refill after an
    // edit) keep the rows, so selections and scroll positions stay.
    void setRows(const QVector<ExpertGridRow>& rows);
    // After descriptors changed in place: every cell shown again.
    void refresh();

private:
    QVector<ExpertGridRow> rows_;
};

// The state the expert editors and the fill share across fills.
struct ExpertEditorState {
    bool FahrenheitLatch = false;
    QString PendingUnitAddress; // class.instance.parameter of a units record just set to Fahrenheit
    bool ComboEditArmed = false;
    bool GridJustFilled = false;
};

enum class GridFillOutcome {
    Filled,     // rows for the node (none for a module node)
    ListFailed, // no parameter list: no rows, and nothing said (a module left out where it was put
                // into its slot, or whose parameter-list file does not load: SlotModuleShownAlone,
                // named there)
    Failed,     // a failure ended the fill (reported); the rows added so far stay
};

// The fill for a node key (an instance fill, or a class fill for a "_Cls"
// key): CurrentSlot from the key, the rows, the Celsius/Fahrenheit rule of
// the loop modules' range records, SystemChanged at the end. The unit rule
// never reads or writes outside the slot's range.
GridFillOutcome FillExpertGrid(ExpertGridModel& model, const QString& nodeKey, ExpertEditorState& state);

// The parameter address text "class.instance.parameter" of a descriptor.
QString UnitAddress(const clsDescriptor& d);

// After a list commit on record `recordNumber` of the slot: a units record
// that now reads "Degrees Fahrenheit" (the next record, or the record
// itself) becomes the pending switch for the next fill.
void NoteUnitSwitch(ExpertEditorState& state, qint16 slot, qint32 recordNumber);
