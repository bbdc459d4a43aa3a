// Test helper standing in for the subsystems the analysis queries call: answers
// come from maps and callbacks the test fills, everything else keeps the defaults.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/analysis_services.hpp"
#include "engine/annotations/generics.hpp"

namespace orvane::engine::analysis::testing {

// Answers analysis queries from maps, callbacks and single values that a test fills, so the code
// under test sees exactly the answers chosen for it. An override with no matching entry gives
// nothing, false, null or an empty list, but collect_call_signatures then hands back the type it
// was given and table_type_with_fields uses the base class. The counters are mutable because the
// overrides are const. install_fake_services shares one fake between the data and the test, so
// answers added after installing are seen too.
class FakeServices : public AnalysisServices {
 public:
  // resolve_expr's answers; counted.
  IdMap<ExprId, core::ValueType> resolved;
  // display_type_of_expr's answers; counted, with the depth last asked.
  IdMap<ExprId, core::ValueType> displayed;
  std::function<bool(const core::ValueType&, const core::ValueType&)> structurally_compatible;
  IdMap<TableIndex, std::vector<core::ValueType>> field_chains;
  IdMap<ExprId, BindingMap> call_bindings;
  IdMap<ExprId, IterationCall> iteration_calls;
  IdMap<ExprId, std::vector<ExprId>> stored_values;
  // Serves both annotation_to_value_type and resolve_annotation_type, so the two agree for the
  // same annotation.
  std::function<std::optional<core::ValueType>(const annotations::AnnotationType&)> lower;
  StringMap<ParameterizedAlias> parameterized;
  std::function<std::optional<core::ValueType>(const core::ValueType&)> instantiate;
  StringSet open_fields;  // "Class.field"
  // When set, it is the answer for every expression, whatever list or state is passed.
  std::optional<DisplaySources> fields_answer;
  std::function<std::optional<core::ValueType>(std::span<const SymbolIndex>, std::uint64_t)> slot_type;
  IdMap<SymbolIndex, std::string> value_texts;
  IdMap<TableIndex, AccessPathRecord> paths;
  // A single answer for all syntax nodes; the node asked about is ignored.
  std::optional<core::ValueType> member_owner;
  IdMap<SymbolIndex, core::ValueType> function_list_types;

  mutable int resolve_calls = 0;
  mutable int display_calls = 0;
  // Holds the latest depth only. It is 0 before the first call as well, so display_calls is needed
  // to tell a call at depth 0 from no call.
  mutable std::uint32_t last_display_depth = 0;
  mutable int fields_calls = 0;

  std::optional<core::ValueType> resolve_expr(AnalysisContext&, ExprId expr) const override {
    // Counted before the lookup, so queries without an answer count as well.
    ++resolve_calls;
    return find(resolved, expr);
  }
  bool types_structurally_compatible(const AnalysisData&, const core::ValueType& a, const core::ValueType& b,
                                     std::uint32_t) const override {
    // Calling an empty std::function throws, so it is tested first, and an unset callback means
    // not compatible.
    return structurally_compatible && structurally_compatible(a, b);
  }
  std::optional<std::vector<core::ValueType>> resolve_field_type_in_chain(AnalysisContext&, TableIndex table,
                                                                          bool) const override {
    return find(field_chains, table);
  }
  std::optional<BindingMap> call_binding_map(const AnalysisData&, ExprId call) const override {
    return find(call_bindings, call);
  }
  std::optional<IterationCall> iteration_call_of(const AnalysisData&, ExprId expr) const override {
    return find(iteration_calls, expr);
  }
  std::optional<core::ValueType> collect_call_signatures(AnalysisContext&, const core::ValueType& type,
                                                         const CallInputs&,
                                                         std::vector<FunctionIndex>& signatures) const override {
    // One fixed index is appended on each call, before the callback runs, so the caller receives a
    // signature even when instantiate returns nothing. Entries already in the list stay.
    signatures.push_back(FunctionIndex(7));
    // An unset callback and one that returns nullopt differ: the first passes `type` through
    // unchanged, the second gives the caller no type.
    if (!instantiate) return type;
    return instantiate(type);
  }
  std::vector<ExprId> stored_value_arguments(AnalysisContext&, ExprId call, std::uint64_t) const override {
    // The result is a plain list, so a call with no entry and a call with an empty entry look the
    // same to the caller.
    return find(stored_values, call).value_or(std::vector<ExprId>{});
  }
  std::optional<core::ValueType> annotation_to_value_type(AnalysisContext&, const annotations::AnnotationType& a,
                                                          std::span<const annotations::GenericDecl>) const override {
    return lower ? lower(a) : std::nullopt;
  }
  std::optional<annotations::AnnotationType> expand_parameterized_alias(
      const AnalysisContext&, std::string_view name,
      std::span<const annotations::AnnotationType> args) const override {
    auto it = parameterized.find(name);
    // Parameters and arguments are handed on as two separate lists, so their counts must match: an
    // alias with two parameters asked with one argument gives nothing. The end test comes first
    // because the second half reads the entry.
    if (it == parameterized.end() || it->second.params.size() != args.size()) return std::nullopt;
    return annotations::substitute_annotation_generics(it->second.body, it->second.params, args);
  }
  std::optional<core::ValueType> resolve_annotation_type(const AnalysisData&, const annotations::AnnotationType& a,
                                                         std::span<const annotations::GenericDecl>) const override {
    return lower ? lower(a) : std::nullopt;
  }
  bool shared_field_is_open(const AnalysisData&, const FieldInfo&, std::string_view class_name,
                            std::string_view field_name) const override {
    // The two names are joined with a dot, so class `Widget` and field `size` look up
    // `Widget.size`.
    return open_fields.contains(std::string(class_name) + "." + std::string(field_name));
  }
  std::optional<core::ValueType> display_type_of_expr(const AnalysisData&, ResolvedTypes, ExprId expr,
                                                      VisitedSet&, std::uint32_t depth) const override {
    ++display_calls;
    last_display_depth = depth;
    return find(displayed, expr);
  }
  DisplaySources table_type_with_fields(const AnalysisData& data, ExprId expr, std::span<const ExprId> list,
                                        bool with_fields, const DisplayState& state) const override {
    ++fields_calls;
    if (fields_answer) return *fields_answer;
    // The qualified name skips virtual dispatch; a plain call would enter this override again
    // without end. Such calls have already been counted above.
    return AnalysisServices::table_type_with_fields(data, expr, list, with_fields, state);
  }
  std::optional<core::ValueType> return_slot_type(const AnalysisData&, std::span<const SymbolIndex> rets,
                                                  std::uint64_t slot) const override {
    return slot_type ? slot_type(rets, slot) : std::nullopt;
  }
  std::optional<std::string> value_text_at_offset(const AnalysisData&, SymbolIndex symbol,
                                                  TextSize) const override {
    return find(value_texts, symbol);
  }
  std::optional<AccessPathRecord> access_path_of_expr(const AnalysisData&, TableIndex table) const override {
    return find(paths, table);
  }
  std::optional<core::ValueType> member_owner_at(const AnalysisData&, const syntax::SyntaxNode&) const override {
    return member_owner;
  }
  const core::ValueType* symbol_in_function_list(const AnalysisData&, SymbolIndex symbol) const override {
    auto it = function_list_types.find(symbol);
    // The pointer leads into the fake's own map, so it is good only while the fake and that entry
    // exist.
    return it == function_list_types.end() ? nullptr : &it->second;
  }

 private:
  // Returns a copy of the value, so a caller cannot alter the stored answer through it.
  template <class Map, class Key>
  static std::optional<typename Map::mapped_type> find(const Map& map, Key key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
  }
};

// A new reference to a new local whose type the fake answers with `type` (resolved
// or displayed, by `map`).
template <class Builder>
ExprId expr_of_type(Builder& b, IdMap<ExprId, core::ValueType>& map, std::optional<core::ValueType> type) {
  // The name uses the number of expressions so far, and the reference adds one, so with three
  // expressions present this gives `v3` and the next call `v4`. The 0 refers to the version made
  // by the declaration.
  const ExprId e = b.ref(b.local("v" + std::to_string(b.ctx().exprs.size()), b.root()), 0);
  // Without a type the map gets no entry, so the fake answers nothing for this expression.
  if (type) map[e] = std::move(*type);
  return e;
}

// Installs a fresh fake on the context and returns it for filling.
inline std::shared_ptr<FakeServices> install_fake_services(AnalysisData& data) {
  auto fake = std::make_shared<FakeServices>();
  // Replaces the services the data held before.
  data.services = fake;
  return fake;
}

}  // namespace orvane::engine::analysis::testing
