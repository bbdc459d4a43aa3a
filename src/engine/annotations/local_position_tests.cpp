// Tests of file-level local names at a position of the declaration pass.
#include "engine/annotations/local_position_tests.hpp"

#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

namespace {

bool declared_by(const ScanState& state, std::string_view name, syntax::TextSize position) {
  const syntax::TextSize* first = find_name(state.local_first_decl, name);
  return first && *first <= position;
}

}  // namespace

bool namespace_name_test(const ScanState& state, std::string_view name) {
  return (state.addon_ns_var && *state.addon_ns_var == name) || has_name(state.local_classes, name) ||
         has_name(state.local_type_names, name);
}

bool table_local_test(const ScanState& state, std::string_view name, syntax::TextSize position) {
  return declared_by(state, name, position) && has_name(state.table_locals, name) && !namespace_name_test(state, name);
}

bool plain_local_test(const ScanState& state, std::string_view name, syntax::TextSize position) {
  return declared_by(state, name, position) && !has_name(state.table_locals, name) &&
         !namespace_name_test(state, name);
}

std::optional<std::string> table_local_of_value(const ScanState& state, const syntax::AstExpr& value,
                                                syntax::TextSize position) {
  std::vector<std::string> path = static_path_strings(value.node());
  if (path.size() != 1 || !table_local_test(state, path[0], position)) return std::nullopt;
  return std::move(path[0]);
}

std::optional<std::pair<std::string, FieldValueKind>> call_local_value_kind(const ScanState& state,
                                                                            const syntax::AstExpr& value,
                                                                            syntax::TextSize position) {
  std::vector<std::string> path = static_path_strings(value.node());
  if (path.size() != 1 || !has_name(state.call_initialised_locals, path[0]) ||
      !declared_by(state, path[0], position)) {
    return std::nullopt;
  }
  const FieldValueKind* kind = find_name(state.call_value_kinds, path[0]);
  if (!kind) return std::nullopt;
  return std::make_pair(std::move(path[0]), *kind);
}

std::string trimmed_literal_text(std::string raw) { return std::string(trim_quotes(raw)); }

}  // namespace orvane::engine::annotations
