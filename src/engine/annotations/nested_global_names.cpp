// Global variables assigned in nested code (`Count = 0` in a body, `_G.Frame = f`, `a, b = {}, {}`).
#include <utility>

#include "engine/annotations/nested_walk.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/table_shapes.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

// Expects a path of one segment, left after any `_G` removal and alias expansion. The local-name
// test covers the whole file, not a scope: `local Count` in one function keeps `Count = 0` in
// another from being recorded.
void record_nested_global(ScanState& state, NestedWalkSets& sets, const NestedTarget& target) {
  const std::string& name = target.path.front();
  // A name declared as a local anywhere in the file is never a global here; `_G.N` always is.
  if (!target.stripped_g && has_name(sets.scoped_local_names(), name)) return;

  const syntax::TextRange statement_range = nested_node_range(target.statement);
  ExternalGlobal g;
  g.name = name;
  // Remains the answer for a value that is no table and for a target without a value, such as `b`
  // in `a, b = {}`.
  g.kind = global_kind::Value{value_kind::Unknown{}};
  if (target.position < target.values.size()) {
    const syntax::AstExpr value = strip_and_or(target.values[target.position]);
    if (value.kind() == syntax::AstExpr::Kind::TableConstructor) {
      const ValueKindContext kinds = state.value_kind_context();
      const CallValueContext calls = state.call_value_context();
      g.kind = global_kind::Table{};
      g.edit_working().table_fields = table_shape(value.node(), [&](const syntax::SyntaxNode& field, const FieldKeyValue& split) {
        return table_value_kind(field, split.value, kinds, calls);
      });
      // A nil kind would say too much about a field that other code may fill, so it is kept as
      // unknown.
      for (ScannedField& f : g.edit_working().table_fields) f.kind = FieldValueKind::nil_to_unknown(std::move(f.kind));
    }
  }
  // For `_G.Frame = f` the declaration covers just the token `Frame`. For `a, b = {}, {}` both
  // records share the statement's range and differ only in their name ranges.
  const syntax::TextRange decl = target.stripped_g && target.name_range ? *target.name_range : statement_range;
  const syntax::TextRange name_range = target.name_range.value_or(statement_range);
  g.decl_start = decl.start;
  g.decl_end = decl.end;
  g.name_start = name_range.start;
  g.name_end = name_range.end;
  g.source_path = state.source_path;
  state.globals.push_back(std::move(g));
}

}  // namespace orvane::engine::annotations
