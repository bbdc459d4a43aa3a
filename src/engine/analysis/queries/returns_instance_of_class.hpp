// Whether a function hands back a plain table shaped as an instance of a named class.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/function.hpp"

namespace orvane::engine::analysis::queries {

// True when the function's single return value is a table without a class name of its
// own, with at least one field, every field name of which the class `class_name` holds
// (its table or a table it inherits from; the file's classes first, then the store's).
// False otherwise, and when no class of that name exists.
bool returns_instance_of_class(const FileAnalysis& analysis, const model::Function& function,
                               std::string_view class_name);

}  // namespace orvane::engine::analysis::queries
