#include "model/Descriptor.h"

#include "platform/Failure.h"

#include <algorithm>
#include <cmath>

namespace {
// The size of a new run: the collection's size so far, within these bounds
// (a small collection stays small, a large one is not held by a few
// descriptors in one large run).
constexpr size_t SmallestRun = 8;
constexpr size_t LargestRun = 256;
} // namespace

template <class... Args>
DescriptorPtr coll_Descriptor::append(Args&&... args)
{
    if (!run_ || run_->size() == run_->capacity()) {
        auto run = std::make_shared<std::vector<clsDescriptor>>();
        run->reserve(std::clamp(size_t(items_.size()), SmallestRun, LargestRun));
        run_ = std::move(run);
    }
    // Within the capacity: the run's descriptors stay where they are. A
    // descriptor made from its members is made with braces (not every
    // compiler the project builds with makes an aggregate from parentheses)
    // and moved in: its texts are taken over, not copied.
    if constexpr (sizeof...(Args) == 1)
        run_->emplace_back(std::forward<Args>(args)...);
    else
        run_->push_back(clsDescriptor {std::forward<Args>(args)...});
    DescriptorPtr d(run_, &run_->back());
    items_.push_back(d);
    return d;
}

// After a removal: an empty collection lets go of its run, so the storage
// goes with the last holder of its descriptors.
void coll_Descriptor::dropped()
{
    if (items_.isEmpty())
        run_.reset();
}

DescriptorPtr coll_Descriptor::Add(qint16 Module, qint16 Record_number, qint16 Class, qint16 Instance,
                                   qint16 parameter_address, QString module_name, qint16 version_major,
                                   qint16 version_minor, QString module_type, QString data_type, qint16 bit_offset,
                                   qint16 number_of_bits, QString attrib, QString storage_location,
                                   QString expert_view_access, QString configuration_wizard_access,
                                   QString data_assembly_access, QString maximum_value, QString minimum_value,
                                   QString default_value, qint16 decimal_points, QString control_type,
                                   QString balloon_text, QString help_index, QString raw_Value)
{
    // Made from its arguments, member by member (the members stand in the
    // arguments' order, after the key).
    return append(QString(), Module, Record_number, Class, Instance, parameter_address, std::move(module_name),
                  version_major, version_minor, std::move(module_type), std::move(data_type), bit_offset,
                  number_of_bits, std::move(attrib), std::move(storage_location), std::move(expert_view_access),
                  std::move(configuration_wizard_access), std::move(data_assembly_access), std::move(maximum_value),
                  std::move(minimum_value), std::move(default_value), decimal_points, std::move(control_type),
                  std::move(balloon_text), std::move(help_index), std::move(raw_Value));
}

DescriptorPtr coll_Descriptor::AddCopy(const clsDescriptor& d) { return append(d); }
DescriptorPtr coll_Descriptor::AddCopy(clsDescriptor&& d) { return append(std::move(d)); }

qint32 coll_Descriptor::checkedIndex(double position) const
{
    if (!std::isfinite(position) || position != std::floor(position) || position < 1 || position > Count())
        outside();
    return static_cast<qint32>(position) - 1;
}

void coll_Descriptor::outside() { throw Failure::invalidArgument(); }

const DescriptorPtr& coll_Descriptor::Item(double position) const { return items_.at(checkedIndex(position)); }

void coll_Descriptor::Remove(qint32 position)
{
    items_.removeAt(checkedIndex(position));
    dropped();
}

void coll_Descriptor::Remove(double position)
{
    items_.removeAt(checkedIndex(position));
    dropped();
}

void coll_Descriptor::RemoveFrom(qint32 position)
{
    if (position != Count() + 1)
        checkedIndex(position);
    items_.resize(position - 1);
    dropped();
}
