// Tests of file-level local names at a position of the declaration pass.
#include "engine/annotations/local_position_tests.hpp"

#include "engine/annotations/call_local_kinds.hpp"
#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

namespace {

// A name with no entry in `local_first_decl` counts as undeclared. The bound is inclusive: with a
// stored offset of 40, position 39 fails and 40 passes.
bool declared_by(const ScanState& state, std::string_view name, syntax::TextSize position) {
  const syntax::TextSize* first = find_name(state.local_first_decl, name);
  return first && *first <= position;
}

}  // namespace

// Takes no position, so a name that passes does so even above its declaration.
bool namespace_name_test(const ScanState& state, std::string_view name) {
  return (state.addon_ns_var && *state.addon_ns_var == name) || has_name(state.local_classes, name) ||
         has_name(state.local_type_names, name);
}

// Never true together with `plain_local_test`; both fail for undeclared and namespace names.
// `RootNameFacts::local_root` answers the same question from facts read beforehand, so the two
// must change together.
bool table_local_test(const ScanState& state, std::string_view name, syntax::TextSize position) {
  return declared_by(state, name, position) && has_name(state.table_locals, name) && !namespace_name_test(state, name);
}

bool plain_local_test(const ScanState& state, std::string_view name, syntax::TextSize position) {
  return declared_by(state, name, position) && !has_name(state.table_locals, name) &&
         !namespace_name_test(state, name);
}

std::optional<std::string> table_local_of_value(const ScanState& state, const syntax::AstExpr& value,
                                                syntax::TextSize position) {
  // Only a value that is a single name gets through; a longer path gives no name and so no local.
  const std::optional<std::string_view> name = sole_path_segment(value.node());
  if (!name || !table_local_test(state, *name, position)) return std::nullopt;
  return std::string(*name);
}

// Unlike `table_local_of_value`, this does not ask `namespace_name_test`, so a local also bound to
// a class can still give its call's kind.
std::optional<std::pair<std::string, FieldValueKind>> call_local_value_kind(const ScanState& state,
                                                                            const syntax::AstExpr& value,
                                                                            syntax::TextSize position) {
  const std::optional<std::string_view> name = sole_path_segment(value.node());
  if (!name || !has_name(state.call_initialised_locals, *name) || !declared_by(state, *name, position)) {
    return std::nullopt;
  }
  // Membership in `call_initialised_locals` does not promise a kind here, hence the second check.
  const FieldValueKind* kind = state.call_value_kinds.find(*name);
  if (!kind) return std::nullopt;
  return std::make_pair(std::string(*name), *kind);
}

// The result is copied into its own string because `raw` ends with the call.
std::string trimmed_literal_text(std::string raw) { return std::string(trim_quotes(raw)); }

}  // namespace orvane::engine::annotations
