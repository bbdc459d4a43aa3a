// Index upkeep touches only the names of the replaced and the new record, so an update
// costs the size of one file's record whatever the number of files.
#include "engine/diagnostics/workspace_reference_index.hpp"

#include <utility>

namespace orvane::engine::diagnostics {

namespace {

using Counts = analysis::model::StringMap<std::uint32_t>;

// Adds one per listed name, so a count equals a number of records only while a list holds each
// name once. The lookup uses the view, and a string is built only for a name not counted yet.
void count_in(Counts& counts, const NameList& names) {
  for (const std::string_view name : names) {
    if (const auto it = counts.find(name); it != counts.end()) {
      ++it->second;
    } else {
      counts.emplace(std::string(name), 1);
    }
  }
}

void count_out(Counts& counts, const NameList& names) {
  for (const std::string_view name : names) {
    const auto it = counts.find(name);
    if (it == counts.end()) continue;
    // Erasing at zero lets other code ask `contains` instead of comparing a count.
    if (--it->second == 0) counts.erase(it);
  }
}

// Root names have no counts, since they matter only to the file that holds them. The record may be
// the one stored in the index, so this must run before it is overwritten or erased.
void take_out(WorkspaceReferenceIndex& index, const FunctionReferences& record) {
  count_out(index.global_name_counts, record.global_names);
  count_out(index.function_name_counts, record.function_names);
}

std::uint32_t count_of(const Counts& counts, std::string_view name) {
  const auto it = counts.find(std::string(name));
  return it == counts.end() ? 0 : it->second;
}

bool is_reserved_name(std::string_view name) {
  return name.starts_with("_") || name.starts_with("SLASH_") || name.starts_with("BINDING_HEADER_") ||
         name.starts_with("BINDING_NAME_");
}

}  // namespace

bool update_file_references(WorkspaceReferenceIndex& index, std::string_view path, FunctionReferences record) {
  auto it = index.files.find(path);
  if (it != index.files.end()) {
    if (it->second == record) return false;
    // A name in both records goes down and up again, say 3 to 2 to 3, and ends unchanged.
    take_out(index, it->second);
    count_in(index.global_name_counts, record.global_names);
    count_in(index.function_name_counts, record.function_names);
    it->second = std::move(record);
    return true;
  }
  // Counting comes before the move, which gives the record's lists away.
  count_in(index.global_name_counts, record.global_names);
  count_in(index.function_name_counts, record.function_names);
  index.files.emplace(std::string(path), std::move(record));
  return true;
}

bool remove_file_references(WorkspaceReferenceIndex& index, std::string_view path) {
  const auto it = index.files.find(path);
  if (it == index.files.end()) return false;
  take_out(index, it->second);
  index.files.erase(it);
  return true;
}

bool is_function_referenced(const WorkspaceReferenceIndex& index, std::string_view name, std::string_view defining_file,
                            const ReferenceExclusion& excluded) {
  if (is_reserved_name(name)) return true;
  if (excluded && excluded(defining_file)) return true;
  const auto own = index.files.find(defining_file);
  const FunctionReferences* record = own == index.files.end() ? nullptr : &own->second;
  if (record && record->is_meta_file) return true;
  // The defining file's own reference is in the count; only another file's counts here.
  const std::string key(name);
  // If the defining file and one other read the name, the count is 2 against 1 and it is used. If
  // only the defining file does, 1 is not above 1 and the root names decide. Without a record the
  // allowance is 0, so any count is enough.
  const std::uint32_t own_reference = record && record->global_names.contains(key) ? 1 : 0;
  if (count_of(index.global_name_counts, name) > own_reference) return true;
  return record && record->root_names.contains(key);
}

}  // namespace orvane::engine::diagnostics
