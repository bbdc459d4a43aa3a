// Generic parameter names bound to classes, replaced by the names of those classes.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/ids.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

// The class name of a class table; none when the table has none.
using ClassNameOfTable = std::function<std::optional<std::string>(core::TableIndex)>;

// A copy of the type in which every Simple name bound in `bindings` (generic name, class
// table) is the class name of its table, through all members.
AnnotationType substitute_generic_class_names(const AnnotationType& type,
                                              std::span<const std::pair<std::string, core::TableIndex>> bindings,
                                              const ClassNameOfTable& class_name_of);

}  // namespace orvane::engine::annotations
