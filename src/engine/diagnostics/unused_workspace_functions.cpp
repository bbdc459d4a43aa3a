// Candidates are tested against the reference index's counts, so the search never visits
// another file's record; the store's hash tables are walked in name order so that equal
// inputs always give the same list.
#include "engine/diagnostics/unused_workspace_functions.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "engine/diagnostics/code_table.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::model::FunctionIndex;
using analysis::model::PreResolvedGlobals;
using analysis::model::SymbolIndex;
using analysis::model::TableIndex;
using annotations::ExternalGlobal;

// Positions below stub_symbols_end belong to the stub layer. With an end of 100, global position
// 99 is rejected and 100 accepted; an id that is not global fails before its position is looked
// at.
bool workspace_symbol(const PreResolvedGlobals& store, SymbolIndex id) {
  return id.is_global() && id.position() >= store.stub_symbols_end;
}

// Functions have a boundary of their own, so a function id must never be tested against
// stub_symbols_end.
bool workspace_function(const PreResolvedGlobals& store, FunctionIndex id) {
  return id.is_global() && id.position() >= store.stub_functions_end;
}

// Cuts after the last dot or colon: "A.B:run" gives "run", and a name with neither comes back
// whole. The result borrows the argument's text and must not outlive it.
std::string_view short_name(std::string_view qualified) {
  const auto cut = qualified.find_last_of(".:");
  return cut == std::string_view::npos ? qualified : qualified.substr(cut + 1);
}

// Judges by the first parameter's name alone, so the spelling of the qualified name plays no part.
// A missing function, an empty parameter list, a parameter that is not global or a symbol without
// a text name all answer false.
bool first_parameter_is_self(const PreResolvedGlobals& store, FunctionIndex id) {
  const auto* function = store.functions.find(id.position());
  if (!function || function->args.empty()) return false;
  const SymbolIndex first = function->args.front();
  if (!first.is_global()) return false;
  const auto* symbol = store.symbols.find(first.position());
  const std::string* name = symbol ? symbol->name.text() : nullptr;
  return name && *name == "self";
}

// The name's range when the location recorded one, else the whole definition.
std::pair<std::uint32_t, std::uint32_t> reported_range(const core::ExternalLocation& at) {
  // The test is on name_end because a name may start at offset 0, while a recorded name cannot end
  // there.
  if (at.name_end != 0) return {at.name_start, at.name_end};
  return {at.start, at.end};
}

// A file without a record counts as not meta, so its functions remain candidates.
bool is_meta_record(const WorkspaceReferenceIndex& index, std::string_view file) {
  const auto it = index.files.find(file);
  return it != index.files.end() && it->second.is_meta_file;
}

}  // namespace

bool declares_function_value(const ExternalGlobal& global) {
  if (global.kind.kind() == annotations::GlobalKindIndex::Function) return true;
  const auto* value = global.kind.as<annotations::global_kind::Value>();
  return value && value->value.kind() == annotations::FieldValueKindIndex::Function;
}

// Each scanned declaration is judged by itself, so an unused global declared twice yields two
// candidates. find_unused_workspace_functions goes by symbol instead and yields one for the name.
std::vector<UnusedFunctionCandidate> find_unused_global_functions(std::span<const ExternalGlobal> globals,
                                                                  const PreResolvedGlobals& workspace,
                                                                  const WorkspaceReferenceIndex& index,
                                                                  const ReferenceExclusion& excluded) {
  std::vector<UnusedFunctionCandidate> out;
  for (const ExternalGlobal& global : globals) {
    // Without a source path there is no file to report on, nor one to hand to the exclusion test.
    if (!global.source_path || !declares_function_value(global)) continue;
    const auto symbol = workspace.scope0_symbols.find(analysis::model::SymbolNameRef::name(global.name));
    // A name that leads to a stub symbol is dropped here, even when a scanned file declares it as
    // a function.
    if (symbol == workspace.scope0_symbols.end() || !workspace_symbol(workspace, symbol->second)) continue;
    const std::string file = global.source_path->generic_string();
    if (is_function_referenced(index, global.name, file, excluded)) continue;
    // The same fallback as reported_range, applied to the offsets that the scanned global carries
    // itself.
    const bool named = global.name_end != 0;
    out.push_back({file, global.name, named ? global.name_start : global.decl_start,
                   named ? global.name_end : global.decl_end, false});
  }
  auto members = find_unused_member_functions(workspace, index, excluded);
  out.insert(out.end(), std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
  return out;
}

std::vector<UnusedFunctionCandidate> find_unused_workspace_functions(const PreResolvedGlobals& workspace,
                                                                     const WorkspaceReferenceIndex& index,
                                                                     const ReferenceExclusion& excluded) {
  // The views borrow the store's own names, which is enough for sorting; a candidate gets its own
  // copy of the text when it is pushed.
  std::vector<std::pair<std::string_view, SymbolIndex>> globals;
  for (const auto& [name, id] : workspace.scope0_symbols) {
    const std::string* text = name.text();
    if (text && workspace_symbol(workspace, id)) globals.emplace_back(*text, id);
  }
  std::sort(globals.begin(), globals.end());

  std::vector<UnusedFunctionCandidate> out;
  for (const auto& [name, id] : globals) {
    const auto* symbol = workspace.symbols.find(id.position());
    if (!symbol || symbol->versions.empty()) continue;
    // The last version decides: a name that first holds a function and later a table is no
    // candidate. The emptiness test above must come first, since back() needs at least one
    // version.
    const auto& resolved = symbol->versions.back().resolved;
    if (!resolved || !resolved->is(core::TypeKind::Function)) continue;
    const core::ExternalLocation* location = workspace.symbol_locations.get(id);
    if (!location) continue;
    const core::ExternalLocation& at = *location;
    if (is_function_referenced(index, name, at.path, excluded)) continue;
    const auto [start, end] = reported_range(at);
    out.push_back({at.path, std::string(name), start, end, false});
  }
  auto members = find_unused_member_functions(workspace, index, excluded);
  out.insert(out.end(), std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
  return out;
}

// Works in two passes. The first gathers the names and the owners of every method, the second
// judges each name. They cannot be joined, because a method may be left out on account of an owner
// that the table yields only later.
std::vector<UnusedFunctionCandidate> find_unused_member_functions(const PreResolvedGlobals& workspace,
                                                                  const WorkspaceReferenceIndex& index,
                                                                  const ReferenceExclusion& excluded) {
  std::vector<std::pair<std::string_view, FunctionIndex>> functions;
  // A set of owners, so two functions of one table with the same short name count as one owner.
  std::map<std::string_view, std::set<TableIndex>> owners_by_short_name;
  for (const auto& [id, name] : workspace.qualified_function_names) {
    if (!workspace_function(workspace, id)) continue;
    functions.emplace_back(name, id);
    // Functions without `self` add no owner. If A.init takes `self` and B.init does not, "init"
    // has one owner and A.init can still be reported.
    if (!first_parameter_is_self(workspace, id)) continue;
    const auto owner = workspace.function_owners.find(id);
    if (owner != workspace.function_owners.end()) owners_by_short_name[short_name(name)].insert(owner->second.table);
  }
  std::sort(functions.begin(), functions.end());

  std::vector<UnusedFunctionCandidate> out;
  for (const auto& [name, id] : functions) {
    const core::ExternalLocation* location = workspace.function_locations.get(id);
    if (!location) continue;
    const core::ExternalLocation& at = *location;
    const std::string_view short_form = short_name(name);
    // The underscore is looked for in the short name, so `_T.run` stays a candidate and `T._run`
    // does not. The other reserved prefixes of global names are not tested for members.
    if (short_form.starts_with("_")) continue;
    if (excluded && excluded(at.path)) continue;
    if (is_meta_record(index, at.path)) continue;
    // Unlike the test for globals, this one makes no allowance for the defining file: a reference
    // from any record, its own included, marks the member as used. Looking for the key is enough
    // because names with a zero count are erased.
    if (index.function_name_counts.contains(std::string(name))) continue;
    if (first_parameter_is_self(workspace, id)) {
      const auto owners = owners_by_short_name.find(short_form);
      // If A:update and B:update are both unreferenced, "update" has two owners and neither is
      // reported.
      if (owners != owners_by_short_name.end() && owners->second.size() >= 2) continue;
    }
    const auto [start, end] = reported_range(at);
    out.push_back({at.path, std::string(name), start, end, true});
  }
  return out;
}

std::map<std::string, std::vector<Diagnostic>> push_unused_function_diagnostics(
    std::span<const UnusedFunctionCandidate> candidates) {
  std::map<std::string, std::vector<Diagnostic>> out;
  for (const UnusedFunctionCandidate& candidate : candidates) {
    // The map entry is created by a file's first candidate, so a file without candidates has no
    // key rather than an empty list.
    push_diagnostic(codes::UNUSED_FUNCTION, out[candidate.file],
                    "unused function '" + candidate.name + "' (no references in workspace)", candidate.start,
                    candidate.end);
  }
  return out;
}

}  // namespace orvane::engine::diagnostics
