#pragma once
// Descriptors built by field name in tests:
//
//     AddDescriptor(live, {.Module = 1, .Record_number = 3, .maximum_value = "100", .default_value = "5"});
//
// The fields are clsDescriptor's members, named in their declaration order
// (Module, Record_number, Class, Instance, parameter_address, module_name,
// version_major, version_minor, module_type, data_type, bit_offset,
// number_of_bits, attrib, storage_location, expert_view_access,
// configuration_wizard_access, data_assembly_access, maximum_value,
// minimum_value, default_value, decimal_points, control_type, balloon_text,
// help_index, raw_Value). A field not named is 0 or the empty text, as if
// coll_Descriptor::Add had been given 0 or "" for it; the key stays empty.
#include "model/Descriptor.h"

#include <utility>

inline DescriptorPtr AddDescriptor(coll_Descriptor& set, clsDescriptor fields)
{
    return set.AddCopy(std::move(fields));
}
