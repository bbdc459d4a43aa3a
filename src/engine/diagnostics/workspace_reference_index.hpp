// WorkspaceReferenceIndex: the last reference record of every workspace file, with counts
// that say how many records name each global or function without visiting them.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/path_key.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/diagnostics/name_list.hpp"

namespace orvane::engine::diagnostics {

// What one file refers to.
struct FunctionReferences {
  // Names of workspace globals (not stub globals) the file reads.
  NameList global_names;
  // Names of the file's root scope that the file reads.
  NameList root_names;
  // Qualified names of the functions the file refers to.
  NameList function_names;
  bool is_meta_file = false;
  friend bool operator==(const FunctionReferences&, const FunctionReferences&) = default;
};

// Invariant: each count equals the number of records in `files` holding the name, and a
// name whose count would be 0 is absent.
struct WorkspaceReferenceIndex {
  core::PathMap<FunctionReferences> files;
  analysis::model::StringMap<std::uint32_t> global_name_counts;
  analysis::model::StringMap<std::uint32_t> function_name_counts;
};

// Answers true for files whose functions are never reported (library paths, ignored globs).
using ReferenceExclusion = std::function<bool(std::string_view path)>;

// Replaces the file's record; false, with nothing changed, when the stored one is equal.
bool update_file_references(WorkspaceReferenceIndex& index, std::string_view path, FunctionReferences record);

// Takes the file's record out; false when there was none.
bool remove_file_references(WorkspaceReferenceIndex& index, std::string_view path);

// Whether the global or member named `name`, defined in `defining_file`, counts as used:
// a reserved name, an excluded or meta file, another file's reference, or the defining
// file's own root-scope reference.
bool is_function_referenced(const WorkspaceReferenceIndex& index, std::string_view name, std::string_view defining_file,
                            const ReferenceExclusion& excluded);

}  // namespace orvane::engine::diagnostics
