// Type tests of guards, class matching, empty functions, event payloads and binding maps.
#include "engine/analysis/resolve/type_tests.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/number_literal.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// One member other than nil is enough, so `number|nil` passes. A union without members fails.
bool non_nil_passes(const ValueType& type) {
  if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      if (!m.is(TypeKind::Nil)) return true;
    }
    return false;
  }
  return !type.is(TypeKind::Nil);
}

// Only nil and the literal `false` are ruled out. Plain `boolean` passes because its value may be
// true.
bool truthy_passes(const ValueType& type) {
  if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      if (!m.is(TypeKind::Nil) && !m.is_boolean_literal(false)) return true;
    }
    return false;
  }
  return !type.is(TypeKind::Nil) && !type.is_boolean_literal(false);
}

// Plain `boolean` and the literal `false` count, the literal `true` does not. Numbers and strings
// fail because Lua treats even 0 and the empty string as true.
bool falsy_member(const ValueType& type) {
  return type.is(TypeKind::Nil) || (type.is(TypeKind::Boolean) && !type.is_boolean_literal(true));
}

bool falsy_passes(const ValueType& type) {
  if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      if (falsy_member(m)) return true;
    }
    return false;
  }
  return falsy_member(type);
}

// An operator outside the four orderings lets every value through.
bool compare_holds(double value, model::OperatorCode op, double literal) {
  switch (op) {
    case model::OperatorCode::Less: return value < literal;
    case model::OperatorCode::Greater: return value > literal;
    case model::OperatorCode::LessEqual: return value <= literal;
    case model::OperatorCode::GreaterEqual: return value >= literal;
    default: return true;
  }
}

// A number literal whose text does not parse, and every other type, may pass.
bool number_member_passes(const ValueType& type, model::OperatorCode op, double literal) {
  if (!type.is(TypeKind::NumberLiteral)) return true;
  // For the literal type 5 and the check `< 3`, 5 < 3 fails and the type is ruled out; for `> 3`
  // it stays.
  const std::optional<double> value = parse_lua_number_literal(type.text());
  return !value || compare_holds(*value, op, literal);
}

// When the guard's own number does not parse, nothing can be ruled out and every type passes, nil
// included.
bool number_compare_passes(const ValueType& type, const narrow::NumberCompare& check) {
  const std::optional<double> literal = parse_lua_number_literal(check.number);
  if (!literal) return true;
  if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      // Ordering nil against a number raises an error in Lua, so nil cannot be the value that
      // passed. With `> 3`, `5|nil` passes through 5, while `2|nil` fails.
      if (m.is(TypeKind::Nil)) continue;
      if (number_member_passes(m, check.op, *literal)) return true;
    }
    return false;
  }
  if (type.is(TypeKind::Nil)) return false;
  return number_member_passes(type, check.op, *literal);
}

// The analysis's own classes come first and hide a class of the same name in the store. The store
// is read only when `shared` is set.
std::optional<TableIndex> class_table_named(const AnalysisData& data, std::string_view name) {
  if (const TableIndex* found = data.classes.get(name)) return *found;
  if (!data.shared) return std::nullopt;
  const auto& store_classes = data.store().classes;
  if (store_classes.empty()) return std::nullopt;
  auto it = store_classes.find(name);
  if (it == store_classes.end()) return std::nullopt;
  return it->second;
}

// An equal name settles the match without any lookup. Otherwise the named class must be known, and
// either side may be the ancestor: if Button extends Frame, a Frame value may turn out to be a
// Button, and a Button is a Frame.
bool table_matches_class(const AnalysisData& data, TableIndex table, std::string_view class_name) {
  const std::optional<std::string>& name = data.table(table).name;
  if (name && *name == class_name) return true;
  const std::optional<TableIndex> class_table = class_table_named(data, class_name);
  if (!class_table) return false;
  return is_subclass_of(data, table, *class_table) || is_subclass_of(data, *class_table, table);
}

// Every part of the record that describes a signature has to be empty. A function with one unused
// parameter is not empty, and callers drop what passes here, so a new signature field needs a test
// here too.
bool is_empty_function(const Function& f) {
  return f.args.empty() && !f.is_vararg && f.rets.empty() && f.return_annotations.empty() && f.overloads.empty() &&
         !f.returns_self && !f.returns_built && !f.has_vararg_return;
}

// The length prefix keeps pairs apart that join to the same text: ("ab", "c") gives "2:abc" and
// ("a", "bc") gives "1:abc".
std::string payload_memo_key(std::string_view key1, std::string_view key2) {
  std::string key = std::to_string(key1.size());
  key += ':';
  key += key1;
  key += key2;
  return key;
}

}  // namespace

bool type_may_pass_check(const AnalysisData& data, const ValueType& type, const NarrowKind& check) {
  return std::visit(
      [&](const auto& k) -> bool {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, narrow::NonNil>) {
          return non_nil_passes(type);
        } else if constexpr (std::is_same_v<K, narrow::Truthy>) {
          return truthy_passes(type);
        } else if constexpr (std::is_same_v<K, narrow::Falsy>) {
          return falsy_passes(type);
        } else if constexpr (std::is_same_v<K, narrow::ClassEq>) {
          return type_matches_class(data, type, k.class_name);
        } else {
          // The last branch takes whatever alternative is left as a number comparison. A new kind
          // of check needs its own branch before this one.
          return number_compare_passes(type, k);
        }
      },
      check);
}

// `any` matches every class. A table type without an index matches none, since there is no record
// to compare.
bool type_matches_class(const AnalysisData& data, const ValueType& type, std::string_view class_name) {
  switch (type.kind()) {
    case TypeKind::Any: return true;
    case TypeKind::Union:
      for (const ValueType& m : type.members()) {
        // Unions are flat, so a member is never a union itself.
        if (type_matches_class(data, m, class_name)) return true;
      }
      return false;
    case TypeKind::Table:
      if (const std::optional<TableIndex> table = type.table_index()) return table_matches_class(data, *table, class_name);
      return false;
    default: return false;
  }
}

bool is_empty_function_type(const AnalysisData& data, const ValueType& type) {
  // A plain `function` type has no record and so is not an empty stub;
  // `replace_empty_function_types` relies on this to keep it.
  const std::optional<FunctionIndex> function = type.is(TypeKind::Function) ? type.function_index() : std::nullopt;
  return function && is_empty_function(data.function(*function));
}

void replace_empty_function_types(const AnalysisData& data, std::vector<ValueType>& types) {
  // Compacts the list in place and keeps the order of the rest: [stub, string, stub] becomes
  // [string, function], and [stub, function] becomes [function].
  std::size_t kept = 0;
  bool removed = false;
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (is_empty_function_type(data, types[i])) {
      removed = true;
      continue;
    }
    // Skips the move while nothing has been dropped yet, which would move an element onto itself.
    if (kept != i) types[kept] = std::move(types[i]);
    ++kept;
  }
  // Without a removed stub the list stays as it was, and no plain `function` is added.
  if (!removed) return;
  types.resize(kept);
  const ValueType plain = ValueType::function();
  for (const ValueType& t : types) {
    if (t == plain) return;
  }
  types.push_back(plain);
}

std::vector<ValueType> event_payload_types(AnalysisContext& ctx, std::string_view key1, std::string_view key2,
                                           std::span<const annotations::EventPayloadParam> params) {
  // The memo key holds the two keys but not `params`, so callers must pass the same parameters
  // whenever they pass the same keys; later calls get the first result.
  std::string key = payload_memo_key(key1, key2);
  auto& memo = ctx.resolve_state.event_payload_memo;
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  std::vector<ValueType> types;
  types.reserve(params.size());
  for (const annotations::EventPayloadParam& param : params) {
    const annotations::AnnotationType annotation = annotations::parse_annotation_type(param.type_name);
    // A type that cannot be lowered becomes `any` rather than being left out, so position i in the
    // result still belongs to parameter i.
    ValueType type = lower_with_declared_shape(ctx, annotation, GenericScope{}, true).value_or(ValueType::any());
    if (param.nilable) type = ValueType::union_pair(std::move(type), ValueType::nil());
    types.push_back(std::move(type));
  }
  // The memo gets a copy because the list itself is returned. An empty list is stored as well.
  memo.emplace(std::move(key), types);
  return types;
}

std::optional<BindingMap> call_binding_map(const AnalysisData& data, ExprId call) {
  const auto& calls = data.calls.resolved_calls;
  if (calls.empty()) return std::nullopt;
  auto it = calls.find(call);
  if (it == calls.end() || it->second.bindings.empty()) return std::nullopt;
  BindingMap map;
  // If a name is bound twice, the later binding wins.
  for (const GenericBinding& binding : it->second.bindings) map.insert_or_assign(binding.name, binding.type);
  return map;
}

}  // namespace orvane::engine::analysis::resolve
