// Field records of assignments in nested code: the kind of the assigned value, where it came from
// (a call, a function-body local, a call-initialised file local), the statement's types.
#include <utility>

#include "core/text_equal.hpp"
#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/nested_walk.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Built on the first call and returned from the cache afterwards, so later calls cost one test. An
// assignment `A.B = { k = 1 }` yields "A.B.k", and record_nested_field looks its targets up under
// the same dotted form.
const StringKeySet& NestedWalkSets::table_field_paths() {
  if (field_paths_) return *field_paths_;
  StringKeySet paths;
  std::vector<std::string> path;
  const bool g_is_local = has_name(state_.local_first_decl, "_G");
  // Accepts a value only when it is itself a table constructor. The walk also reaches statements
  // like `T = x or {}`, but such a value fails this test and adds no paths.
  const auto table_value = [](const AstExpr& value) { return value.kind() == AstExpr::Kind::TableConstructor; };
  for_each_static_table_value(state_.scan_root, table_value, [&](const SyntaxNode& target, const AstExpr& value) {
    path.clear();
    target.static_path_segments(path);
    // `_G.T = { k = 1 }` and `T = { k = 1 }` must give the same key "T.k", so the root is dropped
    // unless the file declares its own local `_G`. A bare `_G` keeps its one segment.
    if (path.size() >= 2 && path.front() == "_G" && !g_is_local) path.erase(path.begin());
    if (path.empty()) return;
    std::string prefix;
    for (const std::string& segment : path) prefix += (prefix.empty() ? "" : ".") + segment;
    prefix += '.';
    // Positional entries and computed keys have no name to join, so only named fields enter the
    // set.
    for (const SyntaxNode& field : value.node().table_fields()) {
      const syntax::FieldParts parts = syntax::Field::parts(field);
      if (parts.kind == syntax::FieldParts::Kind::Named) paths.insert(prefix + parts.key);
    }
  });
  field_paths_ = std::move(paths);
  return *field_paths_;
}

namespace {

// Where an assigned value came from.
struct NestedValueSource {
  // Types from the statement's doc block win. Failing those, a file local's declared type may
  // stand here.
  std::vector<AnnotationType> types;
  // Binding key of a function-body local or the name of a file local. It stays empty when the
  // statement carries types of its own.
  std::optional<std::string> name;
  FieldValueKind kind;
  // Start offset of the initialising call, set only where no statement type already settles the
  // value.
  std::optional<syntax::TextSize> call;
};

bool nested_is_call_kind(const FieldValueKind& kind) { return kind.kind() == FieldValueKindIndex::FunctionCall; }

// The `---@type` type, then the `---@class` name, of the statement's doc block.
std::vector<AnnotationType> nested_statement_types(ScanState& state, const SyntaxNode& statement) {
  const AnnotationBlock& block = state.annotation_block(statement);
  std::vector<AnnotationType> types;
  if (block.declared_type) types.push_back(*block.declared_type);
  if (block.type_name) types.push_back(AnnotationType::simple(*block.type_name));
  return types;
}

// Tries a function-body local first, then a call-initialised file local, then a direct call. An
// empty result means the value has no usable source, and record_nested_field then picks a kind
// from the value's syntax or gives up.
std::optional<NestedValueSource> nested_value_source(ScanState& state, const NestedTarget& target) {
  if (target.target_count != 1 || target.values.size() != 1) return std::nullopt;
  const AstExpr value = strip_and_or(target.values.front());
  // Only a name or a call can be a source: the statement's types are read for those alone.
  if (value.kind() != AstExpr::Kind::Var && value.kind() != AstExpr::Kind::Call) return std::nullopt;
  const syntax::TextSize position = nested_node_range(target.statement).start;
  std::vector<AnnotationType> types = nested_statement_types(state, target.statement);

  if (value.kind() == AstExpr::Kind::Var) {
    const SyntaxNode n = value.node();
    // Values such as `x[1]` or `f().y` have no fixed name to look up. The next test narrows this
    // further to a path of one segment.
    if (n.has_non_string_bracket_key() || !is_name_chain(n)) return std::nullopt;
    const std::optional<std::string_view> sole = sole_path_segment(n);
    if (!sole) return std::nullopt;
    // Names outside function bodies resolve to no local.
    const std::optional<NameToken> first = target.in_function ? first_name_token(n) : std::nullopt;
    if (const NameResolution* resolution = first ? state.local_bindings.resolution_at(*first) : nullptr) {
      // A local of a function body: only a call local bound once is a source.
      const std::optional<std::uint64_t> local = state.local_bindings.unreassigned_call_local(*resolution);
      // Returns instead of falling through: a name that resolves to a function-body local must not
      // pick up the facts of a file local with the same spelling.
      if (!local) return std::nullopt;
      FieldValueKind kind = state.local_value_kind(*local);
      if (!types.empty()) return NestedValueSource{std::move(types), std::nullopt, std::move(kind), std::nullopt};
      const CallLocal& bound = state.local_bindings.call_locals[*local];
      std::optional<syntax::TextSize> call;
      if (nested_is_call_kind(kind)) call = nested_node_range(bound.call).start;
      return NestedValueSource{{}, bound.key, std::move(kind), call};
    }
    const std::string_view name = *sole;
    const syntax::TextSize* call_offset = find_name(state.call_initialised_locals, name);
    if (!call_offset) return std::nullopt;
    const syntax::TextSize* first_decl = find_name(state.local_first_decl, name);
    // A file local first declared after the statement cannot be what the name reads. With the
    // declaration at offset 200 and the statement at 120, there is no source.
    if (!first_decl || *first_decl > position) return std::nullopt;
    const ScanMaps maps = state.scan_maps();
    FieldValueKind kind = path_value_kind(maps, {std::string(name)});
    if (!types.empty()) return NestedValueSource{std::move(types), std::nullopt, std::move(kind), std::nullopt};
    std::vector<AnnotationType> declared;
    if (std::optional<AnnotationType> type = declared_name_type(maps, name)) declared.push_back(std::move(*type));
    // A declared type is enough by itself, so name and call are left out. For a constructed class
    // local they are kept next to the type, through the return below.
    if (!declared.empty() && !has_name(state.constructed_class_locals, name)) {
      return NestedValueSource{std::move(declared), std::nullopt, std::move(kind), std::nullopt};
    }
    return NestedValueSource{std::move(declared), std::string(name), std::move(kind), *call_offset};
  }

  if (value.kind() == AstExpr::Kind::Call) {
    FieldValueKind kind = call_value_kind(value.node(), state.call_value_context());
    // Without a doc type, only a value still classed as a plain function call is worth a source.
    // With one, any kind passes.
    if (types.empty() && !nested_is_call_kind(kind)) return std::nullopt;
    std::optional<syntax::TextSize> call;
    // Read before `types` is moved into the result, since the test depends on it still being
    // filled.
    if (types.empty()) call = nested_node_range(value.node()).start;
    return NestedValueSource{std::move(types), std::nullopt, std::move(kind), call};
  }
  return std::nullopt;
}

std::string nested_joined_path(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& segment : path) out += (out.empty() ? "" : ".") + segment;
  return out;
}

}  // namespace

// The path needs at least two segments, because the owner path is cut from between the first and
// the last. The refusal for a table owner comes before anything is appended, so a false result
// leaves the globals list untouched.
bool record_nested_field(ScanState& state, NestedWalkSets& sets, const NestedTarget& target, std::string owner,
                         bool table_owner) {
  std::optional<NestedValueSource> source = nested_value_source(state, target);
  if (!source && table_owner) return false;

  const std::vector<std::string>& path = target.path;
  // Stays unknown when the target has no value of its own: in `a.x, a.y = 1` the second target has
  // position 1 but there is only one value.
  FieldValueKind kind = value_kind::Unknown{};
  if (source) {
    kind = std::move(source->kind);
  } else if (target.position < target.values.size()) {
    const AstExpr& value = target.values[target.position];
    if (value.kind() == AstExpr::Kind::FunctionDefinition) {
      kind = value_kind::Function{};
    } else if (value.kind() == AstExpr::Kind::Var && !core::same_text(path.front(), "self")) {
      // Read from some variable, but named by no constructor this file assigns to the path.
      const StringKeySet& named = sets.table_field_paths();
      // After `T = { k = 1 }`, an assignment `T.k = v` finds "T.k" and stays unknown, while `T.m =
      // v` is marked injected. The emptiness test spares joining the path when there is nothing to
      // find.
      const bool constructed = !named.empty() && named.contains(std::string_view(nested_joined_path(path)));
      kind = constructed ? FieldValueKind(value_kind::Unknown{}) : FieldValueKind(value_kind::Injected{});
    }
  }

  // Made in the list itself: a record is large, and moving one in costs nearly a copy. Nothing
  // below appends to the list.
  ExternalGlobal& g = state.globals.emplace_back();
  g.name = std::move(owner);
  // For `T.a.b.k` this holds `a` and `b`, with `k` as the field name. For `T.k` it is empty.
  std::vector<std::string> owner_path(path.begin() + 1, path.end() - 1);
  g.kind = global_kind::Field{std::move(owner_path), path.back(), std::move(kind)};
  if (target.local_root) {
    g.edit_working().owner_label = state.local_bindings.call_locals[*target.local_root].key;
  } else if (has_name(state.constructed_class_locals, path.front())) {
    g.edit_working().owner_label = path.front();
  }
  // Only the kind was moved out of the source above, so its types, name and call are still intact
  // here.
  if (source) {
    // A box opens only for a fact that is set: the scan would drop a blank one at its end.
    if (!source->types.empty()) g.edit_rare().types = std::move(source->types);
    if (source->name) g.edit_working().value_source_label = std::move(source->name);
    g.edit_working().init_call_offset = source->call;
  }
  const syntax::TextRange statement_range = nested_node_range(target.statement);
  const syntax::TextRange name_range = target.name_range.value_or(statement_range);
  g.decl_start = statement_range.start;
  g.decl_end = statement_range.end;
  g.name_start = name_range.start;
  g.name_end = name_range.end;
  g.source_path = state.source_path;
  g.in_function_body = target.in_function;
  return true;
}

}  // namespace orvane::engine::annotations
