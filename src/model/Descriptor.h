#pragma once
// One parameter of one fitted module (clsDescriptor) and the ordered
// collection of them (coll_Descriptor). Plain storage: nothing is validated
// or converted. Descriptors are shared: a collection and any caller may hold
// the same one, and a change made through one holder is seen by all.
// Descriptors added one after the other are stored together, in runs of up
// to a few hundred with one allocation and one count of holders each: a
// descriptor somebody still holds keeps its run's storage alive.
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

// The members stand in the order coll_Descriptor::Add takes them, after the
// key: Add makes a descriptor from its arguments in this order.
class clsDescriptor {
public:
    QString Key;

    qint16 Module = 0;
    qint16 Record_number = 0;
    qint16 Class = 0;
    qint16 Instance = 0;
    qint16 parameter_address = 0;
    QString module_name;
    qint16 version_major = 0;
    qint16 version_minor = 0;
    QString module_type;
    QString data_type;
    qint16 bit_offset = 0;
    qint16 number_of_bits = 0;
    QString attrib;
    QString storage_location;
    QString expert_view_access;
    QString configuration_wizard_access;
    QString data_assembly_access;
    QString maximum_value;
    QString minimum_value;
    QString default_value;
    qint16 decimal_points = 0;
    QString control_type;
    QString balloon_text;
    QString help_index;
    QString raw_Value;
};

using DescriptorPtr = std::shared_ptr<clsDescriptor>;

class coll_Descriptor {
public:
    // The 25 properties in declaration order; returns the new descriptor,
    // appended at the end without a key. The texts are taken by value: a
    // text made for the call moves in without a copy.
    DescriptorPtr Add(qint16 Module, qint16 Record_number, qint16 Class, qint16 Instance, qint16 parameter_address,
                      QString module_name, qint16 version_major, qint16 version_minor, QString module_type,
                      QString data_type, qint16 bit_offset, qint16 number_of_bits, QString attrib,
                      QString storage_location, QString expert_view_access, QString configuration_wizard_access,
                      QString data_assembly_access, QString maximum_value, QString minimum_value, QString default_value,
                      qint16 decimal_points, QString control_type, QString balloon_text, QString help_index,
                      QString raw_Value);

    // Appends a copy of every member of d (Key included); returns the copy.
    // A descriptor given as a temporary is moved in: its texts are taken
    // over without a copy, and d is left empty.
    DescriptorPtr AddCopy(const clsDescriptor& d);
    DescriptorPtr AddCopy(clsDescriptor&& d);

    // The descriptor at a 1-based position. A floating-point position must
    // hold a whole value. Outside 1..Count: Failure (invalid argument).
    // The pointer is the collection's own (no copy); it is valid until the
    // collection changes: copy it to keep the descriptor past that.
    const DescriptorPtr& Item(qint32 position) const
    {
        if (position < 1 || position > Count())
            outside();
        return items_[position - 1];
    }
    const DescriptorPtr& Item(double position) const;
    const DescriptorPtr& Item(qint16 position) const { return Item(static_cast<qint32>(position)); }

    qint32 Count() const { return static_cast<qint32>(items_.size()); }

    // Removes the descriptor at a 1-based position; the rest move up.
    void Remove(qint32 position);
    void Remove(double position);
    // Removes the descriptors from a 1-based position to the end at once;
    // Count + 1 removes none. Outside 1..Count + 1: Failure (invalid
    // argument).
    void RemoveFrom(qint32 position);

    // Position-order iteration.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    qint32 checkedIndex(double position) const;
    [[noreturn]] static void outside();
    template <class... Args>
    DescriptorPtr append(Args&&... args);
    void dropped();
    QVector<DescriptorPtr> items_;
    // The run new descriptors are stored in; a new run is started when it
    // is full (its storage never moves).
    std::shared_ptr<std::vector<clsDescriptor>> run_;
};

using DescriptorCollectionPtr = std::shared_ptr<coll_Descriptor>;

// Position of record r of a slot whose first descriptor sits at `first` and
// carries record number `firstRecord` (live set), and of record r in a
// working set whose position 1 holds record `firstRecord`.
inline double LivePosition(qint32 first, qint32 firstRecord, qint32 r) { return double(first) + r - firstRecord; }
inline double WorkingSetPosition(qint32 firstRecord, qint32 r) { return double(r) + 1 - firstRecord; }
