// The label forms of a vararg parameter and of one return in function texts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/analysis/model/function.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::queries {

// "...T" as written, else "...: " + the annotation's text.
std::string vararg_label(const annotations::AnnotationType& annotation);

// The last return of a function with a vararg return gets a leading "..."; a return
// written as an intersection of one vararg annotation gets a leading "& ".
std::string return_label(std::string text, std::uint64_t index, const model::Function& function);

}  // namespace orvane::engine::analysis::queries
