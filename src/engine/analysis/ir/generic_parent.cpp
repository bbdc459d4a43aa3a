// Generic parents of created classes: bound parameters and re-typed fields.
#include "engine/analysis/ir/generic_parent.hpp"

#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/annotations/text_scan.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::ir {

namespace ty = annotations::ty;
using annotations::AnnotationType;

namespace {

// The type names one of `names` as a Simple or KeyOf name or an indexed access's base,
// anywhere inside (a Parameterized type's own name is not compared).
bool mentions_any(const AnnotationType& type, std::span<const std::string> names) {
  // Exact text comparison, so a name inside a longer word does not count as a mention.
  auto named = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  auto any_of = [&](const std::vector<AnnotationType>& list) {
    for (const AnnotationType& t : list)
      if (platform::grow_stack([&] { return mentions_any(t, names); })) return true;
    return false;
  };
  // Nested types go through grow_stack because the recursion is as deep as the annotation is
  // nested.
  auto inner = [&](const AnnotationType& t) { return platform::grow_stack([&] { return mentions_any(t, names); }); };
  // The visit stops at the first hit. Each alternative is asked about its own name, if that is
  // compared, and then about the types it holds.
  return type.visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ty::Simple>) return named(v.text);
        else if constexpr (std::is_same_v<T, ty::KeyOf>) return named(v.name);
        else if constexpr (std::is_same_v<T, ty::IndexedAccess>) return named(v.name) || inner(*v.key);
        else if constexpr (std::is_same_v<T, ty::Union> || std::is_same_v<T, ty::Intersection>) return any_of(v.members);
        else if constexpr (std::is_same_v<T, ty::Parameterized>) return any_of(v.args);
        else if constexpr (std::is_same_v<T, ty::Fun>) {
          for (const annotations::ParamInfo& p : v.params)
            if (inner(p.typ)) return true;
          return any_of(v.returns);
        } else if constexpr (std::is_same_v<T, ty::TableLiteral>) {
          for (const annotations::TableEntry& e : v.entries)
            if (inner(e.typ)) return true;
          return false;
        } else if constexpr (std::is_same_v<T, ty::Tuple>) {
          for (const annotations::TuplePosition& p : v.positions)
            if (inner(p.typ)) return true;
          return false;
        } else {
          // Whatever is not named above must wrap one type in `inner`. An alternative without that
          // member fails to compile here, so a new kind of type cannot be skipped unnoticed.
          return inner(*v.inner);
        }
      });
}

}  // namespace

// Works in three steps: split the arguments out of the constraint text, bind the parent's
// parameters to tables through them, then re-type the fields of `created` whose annotation
// mentions a bound parameter. Each early return leaves the created class as it was.
void instantiate_generic_parent(AnalysisContext& ctx, TableIndex created, const std::optional<std::string>& constraint,
                                TableIndex parent, const ClassBindings& inputs) {
  if (!constraint) return;
  const std::size_t open = constraint->find('<');
  if (open == std::string::npos) return;
  // For `Base<P, Q>` this leaves `P, Q>`, and the loop below cuts it to `P, Q`.
  std::string_view rest = std::string_view(*constraint).substr(open + 1);
  while (!rest.empty() && rest.back() == '>') rest.remove_suffix(1);
  std::vector<std::string> arguments;
  // For `P, Q` (size 4) the first comma is at 1, giving `P` and start 2. No further comma is
  // found, so the end is clamped to 4, giving `Q` and start 5, which ends the loop. An empty text
  // gets one pass whose empty piece is dropped.
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t comma = std::min(rest.find(',', start), rest.size());
    std::string_view piece = annotations::text::trim(rest.substr(start, comma - start));
    if (!piece.empty()) arguments.emplace_back(piece);
    start = comma + 1;
  }

  const std::vector<std::string> params = ctx.table(parent).generic_params;
  // Parameters and arguments pair up by position, and the loop below indexes `arguments` with a
  // parameter's index, so the counts must agree first.
  if (params.size() != arguments.size()) return;
  ClassBindings bindings;
  if (!inputs.empty()) {
    // With parameter `T`, argument `P` and `P` bound to a table in `inputs`, `T` becomes bound to
    // that table. An argument that `inputs` does not know leaves its parameter unbound, while the
    // others still bind.
    for (std::size_t u = 0; u < params.size(); ++u)
      if (auto it = inputs.find(arguments[u]); it != inputs.end()) bindings.insert_or_assign(params[u], it->second);
  }
  if (bindings.empty()) return;
  std::vector<std::string> bound;
  for (const auto& [name, table] : bindings) bound.push_back(name);

  // Names and annotations are copied out first, since the loop below pushes expressions and writes
  // to the same table's fields, which must not happen while they are being iterated.
  std::vector<std::pair<std::string, AnnotationType>> selected;
  for (const auto& [name, field] : ctx.table(created).fields)
    if (field.annotation && mentions_any(*field.annotation, bound)) selected.emplace_back(name, *field.annotation);

  for (const auto& [name, annotation] : selected) {
    const AnnotationType substituted = substitute_class_generics(ctx, annotation, bindings);
    std::optional<core::ValueType> type = annotation_to_value_type(ctx, substituted, GenericScope{});
    // An annotation that yields no value type leaves the field's value and type untouched.
    if (!type) continue;
    // The constant takes a copy of the type, so it has to be built before the type is moved into
    // the field below.
    const ExprId value = ctx.push_expr(Expr::Constant{*type});
    // The field is looked up again by name, so no pointer into the table is held across the calls
    // above.
    if (FieldInfo* field = ctx.table_mut(created).fields.find(name)) {
      // Value and type are replaced together to keep them in agreement. The stored annotation
      // still names the parameter.
      field->value_expr = value;
      field->ty = std::move(*type);
    }
  }
}

// Builds a new annotation of the same shape and leaves the input alone. A Parameterized type keeps
// its own name, and its arguments are substituted.
AnnotationType substitute_class_generics(const AnalysisData& data, const AnnotationType& annotation,
                                         const ClassBindings& bindings) {
  auto rename = [&](const std::string& name) -> std::string {
    if (bindings.empty()) return name;
    auto it = bindings.find(name);
    if (it == bindings.end()) return name;
    const std::optional<std::string>& class_name = data.table(it->second).name;
    // A name bound to a table without a class name stays as written, since there is nothing to put
    // in its place.
    return class_name ? *class_name : name;
  };
  auto sub = [&](const AnnotationType& t) {
    return platform::grow_stack([&] { return substitute_class_generics(data, t, bindings); });
  };
  auto sub_list = [&](const std::vector<AnnotationType>& list) {
    std::vector<AnnotationType> out;
    out.reserve(list.size());
    for (const AnnotationType& t : list) out.push_back(sub(t));
    return out;
  };
  return annotation.visit(
      [&](const auto& v) -> AnnotationType {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ty::Simple>) return ty::Simple{rename(v.text)};
        else if constexpr (std::is_same_v<T, ty::KeyOf>) return ty::KeyOf{rename(v.name)};
        else if constexpr (std::is_same_v<T, ty::IndexedAccess>) return ty::IndexedAccess{rename(v.name), sub(*v.key)};
        else if constexpr (std::is_same_v<T, ty::Parameterized>) return ty::Parameterized{v.name, sub_list(v.args)};
        else if constexpr (std::is_same_v<T, ty::Union>) return ty::Union{sub_list(v.members)};
        else if constexpr (std::is_same_v<T, ty::Intersection>) return ty::Intersection{sub_list(v.members)};
        else if constexpr (std::is_same_v<T, ty::Fun>) {
          // Parameter types and return types are substituted; names, optional marks, descriptions
          // and the vararg flag are carried over.
          ty::Fun out{{}, sub_list(v.returns), v.is_vararg};
          for (const annotations::ParamInfo& p : v.params)
            out.params.push_back(annotations::ParamInfo{p.name, sub(p.typ), p.optional, p.description});
          return out;
        } else if constexpr (std::is_same_v<T, ty::TableLiteral>) {
          ty::TableLiteral out;
          for (const annotations::TableEntry& e : v.entries) out.entries.push_back(annotations::TableEntry{e.key, sub(e.typ)});
          return out;
        } else if constexpr (std::is_same_v<T, ty::Tuple>) {
          ty::Tuple out{{}, v.description};
          for (const annotations::TuplePosition& p : v.positions)
            out.positions.push_back(annotations::TuplePosition{sub(p.typ), p.name});
          return out;
        } else {
          // Starts from a default-constructed value and fills in `inner` alone, so an alternative
          // with further members needs a branch of its own to keep them.
          T out;
          out.inner = sub(*v.inner);
          return out;
        }
      });
}

}  // namespace orvane::engine::analysis::ir
