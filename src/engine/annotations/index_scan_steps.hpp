// Small per-element steps of the class and index scans: generic type texts of a defining
// function, the single name of a node, the stub function returns of a global.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A generic type text split at its outer angle brackets: `Pool<Frame, Button>`.
struct GenericTypeText {
  std::string base;
  std::vector<std::string> args;  // trimmed, empty pieces dropped; never empty
  friend bool operator==(const GenericTypeText&, const GenericTypeText&) = default;
};

// For the generic entry named `generic_name`: its constraint split into base and arguments;
// nothing without "<", without ">", with the last ">" before the first "<", or with no argument.
std::optional<GenericTypeText> split_generic_type_text(const GenericDoc& entry, std::string_view generic_name);

// For the generic entry named `generic_name`: its constraint up to the first "<" (all of it
// without one); nothing for another entry or one without a constraint.
std::optional<std::string> generic_base_name(const GenericDoc& entry, std::string_view generic_name);

// The node's static path when it has exactly one segment.
std::optional<std::string> single_name_of(const syntax::SyntaxNode& node);

// The last name of a global's path: a member's name, else the part of `name` after its last ".".
std::string_view global_leaf_name(const ExternalGlobal& global);

// The returns entry of a global with a dotted path (declared types need not be present; the
// index builder only passes globals that have some). Stops with "a function path fits in u32".
std::optional<StubFunctionReturns> stub_function_returns_of(const ExternalGlobal& global);

}  // namespace orvane::engine::annotations
