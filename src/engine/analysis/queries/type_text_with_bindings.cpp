// Type text with type variables replaced by the types they are bound to.
#include <algorithm>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/effective_flavors.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/table_text.hpp"
#include "engine/analysis/queries/text_budget.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

using core::TypeKind;
using core::ValueType;

namespace {

// Writes a type as text with its type variables replaced by the types bound to them.
// type_text_with_bindings opens the text budget and enters write_bound_type, which runs one step
// on a grown stack and then notes how much text came out. The step first asks
// mentions_type_variable whether substitution can matter; if not, it hands the type to
// type_to_text, otherwise it takes the type apart and sends the parts back through
// write_bound_type. Depths 0 to 8 are written, and from 9 on a type becomes "?".
constexpr std::uint64_t BOUND_TEXT_DEPTH_LIMIT = 9;

// Whether a type variable occurs in the type, the functions it names included (each
// function once: their parameter and return types may name the function again).
bool mentions_type_variable(const AnalysisData& data, const ValueType& type, std::vector<FunctionIndex>& seen) {
  // Each nesting level recurses through this lambda, so deeply nested types need the stack to grow
  // here.
  return platform::grow_stack([&]() -> bool {
    switch (type.kind()) {
      case TypeKind::TypeVariable: return true;
      case TypeKind::Union:
      case TypeKind::Intersection:
        return std::any_of(type.members().begin(), type.members().end(),
                           [&](const ValueType& m) { return mentions_type_variable(data, m, seen); });
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive:
      case TypeKind::OpaqueAlias: return mentions_type_variable(data, type.inner(), seen);
      case TypeKind::FunctionSig: {
        const core::FunctionShape& shape = type.function_shape();
        return std::any_of(shape.params.begin(), shape.params.end(),
                           [&](const core::ShapeParam& p) { return mentions_type_variable(data, p.ty, seen); }) ||
               std::any_of(shape.returns.begin(), shape.returns.end(),
                           [&](const ValueType& r) { return mentions_type_variable(data, r, seen); });
      }
      case TypeKind::TableShape: {
        const core::TableShape& shape = type.table_shape();
        return std::any_of(shape.fields.begin(), shape.fields.end(),
                           [&](const core::TableShapeField& f) { return mentions_type_variable(data, f.type, seen); }) ||
               (shape.key_type && mentions_type_variable(data, *shape.key_type, seen)) ||
               (shape.value_type && mentions_type_variable(data, *shape.value_type, seen));
      }
      case TypeKind::Function: {
        const std::optional<FunctionIndex> id = type.function_index();
        // A function seen before adds nothing new: its first visit reports any variable it finds,
        // so false here merely ends the cycle.
        if (!id || std::find(seen.begin(), seen.end(), *id) != seen.end()) return false;
        // Recorded before its parts are scanned; otherwise a function returning itself would
        // recurse without end.
        seen.push_back(*id);
        const model::Function& f = data.function(*id);
        if (std::any_of(f.return_annotations.begin(), f.return_annotations.end(),
                        [&](const ValueType& r) { return mentions_type_variable(data, r, seen); }))
          return true;
        for (const core::ResolvedOverload& o : f.overloads) {
          if (std::any_of(o.returns.begin(), o.returns.end(),
                          [&](const ValueType& r) { return mentions_type_variable(data, r, seen); }) ||
              std::any_of(o.params.begin(), o.params.end(), [&](const core::ResolvedOverloadParam& p) {
                return p.typ && mentions_type_variable(data, *p.typ, seen);
              }))
            return true;
        }
        // For parameters, the type looked at is the resolved one of the symbol's first version; a
        // symbol without versions, or with an unresolved first one, counts as having no variable.
        return std::any_of(f.args.begin(), f.args.end(), [&](model::SymbolIndex arg) {
          const model::Symbol& s = data.symbol(arg);
          return !s.versions.empty() && s.versions.front().resolved &&
                 mentions_type_variable(data, *s.versions.front().resolved, seen);
        });
      }
      default: return false;
    }
  });
}

std::string write_bound_type(const AnalysisData& data, const ValueType& type, std::uint64_t depth,
                             const GenericBindings& bindings);

// The separator goes between members, so one member gets none and an empty list gives empty text.
// Callers pass a depth already raised by one.
std::string joined_bound_members(const AnalysisData& data, std::span<const ValueType> members, std::uint64_t depth,
                                 const GenericBindings& bindings, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) text += separator;
    text += write_bound_type(data, members[i], depth, bindings);
  }
  return text;
}

std::string write_bound_type_step(const AnalysisData& data, const ValueType& type, std::uint64_t depth,
                                  const GenericBindings& bindings) {
  // Tested before the scan below, so no work is spent on a type that ends up as "?".
  if (depth >= BOUND_TEXT_DEPTH_LIMIT || text_budget_spent()) return "?";
  // Must start empty for each step: a list carried over from an outer type would make functions
  // already visited there answer false, and their variables would stay unreplaced.
  std::vector<FunctionIndex> seen;
  if (bindings.empty() || !mentions_type_variable(data, type, seen)) return type_to_text(data, type, depth);
  switch (type.kind()) {
    case TypeKind::Function:
      // The bindings go along by address, so parameters and returns can be substituted as well. A
      // function type without an index leaves the switch and gets the plain text.
      if (const std::optional<FunctionIndex> id = type.function_index()) return function_text(data, *id, depth, &bindings);
      break;
    case TypeKind::Table:
      if (const std::optional<TableIndex> id = type.table_index()) {
        const TableInfo& table = data.table(*id);
        if (!table.name && table.value_type) {
          if (depth >= 5) return "table";
          return table_text_with_bindings(data, table.key_type, *table.value_type, table.is_map_type, depth, bindings);
        }
      }
      break;
    case TypeKind::Union: {
      const std::span<const ValueType> members = type.members();
      const auto nils = std::count_if(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::Nil); });
      // A pair of one nil and one other type is written as an optional, whichever comes first;
      // three or more members keep nil in the " | " list.
      if (members.size() == 2 && nils == 1) {
        const ValueType& other = members[0].is(TypeKind::Nil) ? members[1] : members[0];
        const std::string text = write_bound_type(data, other, depth + 1, bindings);
        // The parentheses make the "?" apply to the whole function; without them it would read as
        // part of the function's last return type.
        if (other.is(TypeKind::Function) && other.function_index()) return "(" + text + ")?";
        return text + "?";
      }
      return joined_bound_members(data, members, depth + 1, bindings, " | ");
    }
    case TypeKind::Intersection: return joined_bound_members(data, type.members(), depth + 1, bindings, " & ");
    case TypeKind::TypeVariable:
      // The bound type is written by type_to_text, without the bindings, so variables inside it
      // are not replaced again and a variable bound to a type that mentions itself cannot loop
      // here. An unbound variable keeps its own name.
      if (const ValueType* bound = bindings.find(type.text())) return type_to_text(data, *bound, depth);
      return type.text();
    case TypeKind::OpaqueAlias: return type.text();
    case TypeKind::Secret:
      if (secrets_possible(data) && !secrets_ruled_out())
        return "secret<" + write_bound_type(data, type.inner(), depth + 1, bindings) + ">";
      // With no wrapper written, the inner type takes the wrapper's place and keeps its depth; the
      // "secret<" form above counts as a level.
      return write_bound_type(data, type.inner(), depth, bindings);
    default: break;
  }
  return type_to_text(data, type, depth);
}

std::string write_bound_type(const AnalysisData& data, const ValueType& type, std::uint64_t depth,
                             const GenericBindings& bindings) {
  // Read before the step runs, because nested writes note their own text meanwhile; the mark and
  // the final size are then reported together.
  const std::size_t before = text_budget_used();
  std::string text = platform::grow_stack([&] { return write_bound_type_step(data, type, depth, bindings); });
  text_budget_note(before, text.size());
  return text;
}

}  // namespace

std::string type_text_with_bindings(const AnalysisData& data, const ValueType& type, std::uint64_t depth,
                                    const GenericBindings& bindings) {
  // Opened here and not in write_bound_type, so the recursion below shares one scope, which lasts
  // until the text has been built.
  TextBudgetScope scope;
  return write_bound_type(data, type, depth, bindings);
}

}  // namespace orvane::engine::analysis::queries
