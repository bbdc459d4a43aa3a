// The (class, field) pairs the self-field scans leave out, and the merge of their record lists.
#pragma once

#include <span>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/annotations/self_fields.hpp"

namespace orvane::workspace {

// Every declared field of the stub classes and of `classes`, except the names a class marks
// as replaceable by a discovered field.
engine::annotations::ClassFieldSet collect_file_name_pairs(std::span<const engine::annotations::StubClass> stub_classes,
                                                           engine::annotations::ClassRefs classes);

// What the self-field scans of a file read of every known class: their names and their declared
// fields (`collect_file_name_pairs`).
struct SelfFieldClasses {
  engine::annotations::ClassNameSet known;
  engine::annotations::ClassFieldSet declared;
};

// The stub classes' and `classes`' names and declared fields.
SelfFieldClasses collect_self_field_classes(std::span<const engine::annotations::StubClass> stub_classes,
                                            engine::annotations::ClassRefs classes);

// `typed`, then each bare record whose (class, field) pair none of `funcall` has.
std::vector<engine::annotations::DiscoveredSelfField> append_unseen_entries(
    std::vector<engine::annotations::DiscoveredSelfField> typed,
    std::span<const engine::annotations::ExternalGlobal> funcall,
    std::vector<engine::annotations::DiscoveredSelfField> bare);

}  // namespace orvane::workspace
