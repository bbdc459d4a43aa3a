// Writing types for the documentation.
#include "doc/doc_type.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/analysis/queries/join_with_comma.hpp"
#include "engine/annotations/type_queries.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::doc {

namespace {

using core::TypeKind;
using core::ValueType;
using engine::analysis::model::Function;
using engine::analysis::model::PreResolvedGlobals;
using engine::analysis::model::Symbol;
using engine::analysis::model::TableInfo;
using engine::annotations::AnnotationType;

// Separators go between the texts, so an empty list gives an empty string and a single text comes
// back unchanged.
std::string join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

// The map flag is not kept in the stub blob, so a loaded `table<string, V>` is known as a
// map by its key type alone; only number keys read as a list.
bool is_keyed(const TableInfo& table) {
  return table.is_map_type || (table.key_type && !table.key_type->is(TypeKind::Number));
}

// Writes one type as text by recursion. Nested types come back through `text`, and the two sets
// record what is being written at the moment, so the recursion ends on types that contain
// themselves. The store is held by reference and must outlive the writer.
class DocTypeWriter {
 public:
  explicit DocTypeWriter(const PreResolvedGlobals& store) : store_(store) {}

  std::string text(const ValueType& type) {
    // Nested types pass through here again, so the stack check is repeated at each level of a
    // deeply nested type.
    return platform::grow_stack([&] { return variant_text(type); });
  }

 private:
  std::string variant_text(const ValueType& type) {
    switch (type.kind()) {
      case TypeKind::Any: return "any";
      case TypeKind::Nil: return "nil";
      case TypeKind::Boolean:
        // A boolean type may carry a known value, which is written in place of the type's name.
        if (const auto value = type.boolean_value()) return *value ? "true" : "false";
        return "boolean";
      case TypeKind::Number: return "number";
      case TypeKind::String:
        // The quotes tell the literal from a type name: a string type holding `number` is written
        // "number" in quotes.
        if (const std::string* literal = type.string_text()) return "\"" + *literal + "\"";
        return "string";
      case TypeKind::Function:
        if (const auto index = type.function_index()) return function_text(index->position());
        return "function";
      case TypeKind::Table:
        if (const auto index = type.table_index()) return table_text(index->position());
        return "table";
      case TypeKind::Union: return union_text(type);
      case TypeKind::Intersection: return members_text(type, " & ");
      case TypeKind::TypeVariable: return type.text();
      case TypeKind::Userdata: return "userdata";
      case TypeKind::Thread: return "thread";
      case TypeKind::OpaqueAlias: return type.text();
      case TypeKind::NumberLiteral: return type.text();
      case TypeKind::KeyOf: return "keyof " + type.text();
      case TypeKind::Secret: return "secret<" + text(type.inner()) + ">";
      // The wrapper leaves no trace in the text; the inner type is written alone.
      case TypeKind::CaseInsensitive: return text(type.inner());
      case TypeKind::FunctionSig: return "function";
      case TypeKind::TableShape: {
        std::vector<std::string> fields;
        // Two fields, `x` of number and `y` of string, give `{ x: number, y: string }`, in the
        // order the shape holds them.
        for (const core::TableShapeField& field : type.table_shape().fields) {
          fields.push_back(field.name + ": " + text(field.type));
        }
        return "{ " + join(fields, ", ") + " }";
      }
    }
    // Reached for a kind value that none of the cases above handles.
    return "any";
  }

  std::string members_text(const ValueType& type, std::string_view separator) {
    std::vector<std::string> members;
    for (const ValueType& member : type.members()) members.push_back(text(member));
    return join(members, separator);
  }

  std::string union_text(const ValueType& type) {
    const auto members = type.members();
    // The `!=` holds when exactly one of the two members is nil, in either order: `nil | number`
    // and `number | nil` both become `number?`. A union of three, such as `string | number | nil`,
    // is written out in full.
    if (members.size() == 2 && members[0].is(TypeKind::Nil) != members[1].is(TypeKind::Nil)) {
      const ValueType& other = members[0].is(TypeKind::Nil) ? members[1] : members[0];
      // Without the parentheses the mark would read as part of the return type: `fun():number?` is
      // a function returning an optional number, `(fun():number)?` an optional function.
      if (other.is(TypeKind::Function)) return "(" + text(other) + ")?";
      return text(other) + "?";
    }
    return members_text(type, " | ");
  }

  std::string function_text(std::uint64_t position) {
    // A failed insert means this function is already being written further up the call chain. A
    // function that returns itself thus comes out as `fun():function` instead of recursing without
    // end.
    if (!functions_.insert(position).second) return "function";
    const Function& function = store_.functions.get(position);
    std::vector<std::string> params;
    for (std::size_t i = 0; i < function.args.size(); ++i) params.push_back(param_text(function, i));
    if (function.is_vararg) {
      params.push_back(function.vararg_annotation ? "...: " + function.vararg_annotation->to_text() : "...");
    }
    std::vector<std::string> returns;
    if (function.returns_self) {
      returns.push_back("self");
    } else {
      for (const ValueType& ret : function.return_annotations) returns.push_back(text(ret));
      // The vararg mark goes on the last return, and the empty check is needed before `back()`.
      if (function.has_vararg_return && !returns.empty()) returns.back().insert(0, "...");
    }
    // The set marks functions in progress, not functions seen. Once removed, the same function can
    // be written in full again elsewhere in the type, for example as a second parameter.
    functions_.erase(position);
    std::string written = "fun(" + join(params, ", ") + ")";
    // With no returns the colon is dropped too, leaving just `fun(...)` with its parameters.
    if (!returns.empty()) written += ":" + engine::analysis::queries::join_with_comma(returns);
    return written;
  }

  std::string param_text(const Function& function, std::size_t i) {
    const Symbol& symbol = store_.symbols.get(function.args[i].position());
    const std::string* name = symbol.name.text();
    std::string written = name ? *name : "?";
    const AnnotationType* annotation =
        i < function.param_annotations.size() ? &function.param_annotations[i] : nullptr;
    // The "?" is added unless the annotation already contains nil, so optionality is not shown
    // twice.
    const bool optional = i < function.param_optional.size() && function.param_optional[i] &&
                          !(annotation && engine::annotations::contains_nil(*annotation));
    if (optional) written += "?";
    // A declared type is written in its annotation's own text, ahead of the resolved type.
    if (annotation && annotation_names_a_type(*annotation)) return written + ": " + annotation->to_text();
    if (!symbol.versions.empty() && symbol.versions.front().resolved) {
      const ValueType& resolved = *symbol.versions.front().resolved;
      // An optional `b` resolved to `string | nil` becomes `b?: string`: the "?" stands in for the
      // nil.
      return written + ": " + text(optional ? without_nil_member(resolved) : resolved);
    }
    // With no known type the name stands alone, where `doc_param_of` would write "any".
    return written;
  }

  std::string table_text(std::uint64_t position) {
    const TableInfo& table = store_.tables.get(position);
    // A named table is written by name and not expanded, so a class that refers to itself ends
    // here without needing the set.
    if (table.name) return *table.name;
    // Without a value type there is no element to describe, even if a key type is known.
    if (!table.value_type) return "table";
    if (!tables_.insert(position).second) return "table";
    std::string written;
    // A value type of `string` gives `string[]` for a list and `table<boolean, string>` for
    // boolean keys. A table flagged as a map but lacking a key type gives `table<any, string>`.
    if (!is_keyed(table)) {
      written = text(*table.value_type) + "[]";
    } else {
      written = "table<" + (table.key_type ? text(*table.key_type) : std::string("any")) + ", " +
                text(*table.value_type) + ">";
    }
    // Removed after the key and value are written, so a sibling use of the same table is still
    // written in full.
    tables_.erase(position);
    return written;
  }

  const PreResolvedGlobals& store_;
  // The functions and tables being written, so a type that contains itself ends.
  std::unordered_set<std::uint64_t> functions_;
  // Kept apart from `functions_` because positions count within their own list: function 3 and
  // table 3 are unrelated.
  std::unordered_set<std::uint64_t> tables_;
};

}  // namespace

bool annotation_names_a_type(const AnnotationType& annotation) {
  // An empty text and "any" both count as nothing declared, which sends the callers on to the
  // resolved type.
  if (const std::string* simple = annotation.simple_text()) return !simple->empty() && *simple != "any";
  // An empty union is the other form of "nothing declared".
  if (const auto* members = annotation.as<engine::annotations::ty::Union>()) return !members->members.empty();
  return true;
}

ValueType without_nil_member(const ValueType& type) {
  // A bare nil gives the same empty union as a union whose members are all nil.
  if (type.is(TypeKind::Nil)) return ValueType::union_of({});
  if (!type.is(TypeKind::Union)) return type;
  std::vector<ValueType> kept;
  for (const ValueType& member : type.members()) {
    // Just the outermost members are tested. A nil deeper down, as in a table whose values are
    // `string | nil`, stays.
    if (!member.is(TypeKind::Nil)) kept.push_back(member);
  }
  return ValueType::union_of(std::move(kept));
}

std::string render_doc_type_with_generics(const ValueType& type,
                                          std::span<const engine::analysis::model::GenericParam> generics,
                                          const PreResolvedGlobals& store) {
  // Angle brackets are for a type that is itself a variable. One nested in a larger type, as in a
  // list of `T`, goes through the plain writer and appears as `T`.
  if (!type.is(TypeKind::TypeVariable)) return render_doc_type(type, store);
  const std::string& name = type.text();
  const auto declared = std::find_if(generics.begin(), generics.end(),
                                     [&](const engine::analysis::model::GenericParam& g) { return g.name == name; });
  // `T` declared with the constraint `number` gives `<T:number>`. A `T` without a constraint, or
  // not found among the generics, gives `<T>`.
  if (declared != generics.end() && declared->constraint) {
    return "<" + name + ":" + render_doc_type(*declared->constraint, store) + ">";
  }
  return "<" + name + ">";
}

std::string render_doc_annotation(const AnnotationType& annotation) {
  // The inner text goes in angle brackets, the same form a type variable gets: a captured `T` is
  // written `<T>`.
  if (const auto* captured = annotation.as<engine::annotations::ty::Backtick>()) {
    return "<" + captured->inner->to_text() + ">";
  }
  return annotation.to_text();
}

std::string render_doc_type(const ValueType& type, const PreResolvedGlobals& store) {
  // A fresh writer for each call starts with both sets empty, so one rendering cannot affect the
  // next.
  return DocTypeWriter(store).text(type);
}

}  // namespace orvane::doc
