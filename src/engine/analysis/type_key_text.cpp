// Key texts and simple names of value types.
#include "engine/analysis/type_key_text.hpp"

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Deeper than this, every type reads "?".
constexpr std::uint32_t MAX_KEY_DEPTH = 9;

// append_key writes the text of one type, and append_nested takes it one level down, so the two
// call each other for element, member, parameter and field types. They all append to one string,
// which type_key_text creates and returns. Missing types and types below the depth limit get a
// mark of their own, so the text has a place for each part.
void append_key(const AnalysisData& data, const ValueType* type, std::uint32_t depth, std::string& out);

void append_nested(const AnalysisData& data, const ValueType* type, std::uint32_t depth, std::string& out) {
  // Depth grows only here. A case of append_key that called itself directly with the same depth
  // would not end on a table that holds itself.
  platform::grow_stack([&] { append_key(data, type, depth + 1, out); });
}

template <class Range, class Each>
void append_joined(Range&& items, char separator, std::string& out, Each&& each) {
  // The separator goes before each item but the first, so an empty range writes nothing: a
  // signature without parameters and returns reads "fun():".
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += separator;
    first = false;
    each(item);
  }
}

void append_key(const AnalysisData& data, const ValueType* type, std::uint32_t depth, std::string& out) {
  // Tested before the null check, so a missing type at depth 9 reads "?" and not "_". An unnamed
  // table that is its own value type, started at depth 0, writes "T(" nine times, and the
  // innermost reads "T(?,?)".
  if (depth >= MAX_KEY_DEPTH) {
    out += '?';
    return;
  }
  if (!type) {
    out += '_';
    return;
  }
  const ValueType& t = *type;
  switch (t.kind()) {
    case TypeKind::Any: out += "any"; return;
    case TypeKind::Nil: out += "nil"; return;
    case TypeKind::Boolean:
      // A known value enters the key, so the types true, false and boolean give three different
      // texts.
      if (const std::optional<bool> v = t.boolean_value()) {
        out += *v ? "true" : "false";
      } else {
        out += "boolean";
      }
      return;
    case TypeKind::Number: out += "number"; return;
    case TypeKind::String:
      if (const std::string* text = t.string_text()) {
        // The quotes keep a literal such as "number" apart from the type number.
        out += '"';
        out += *text;
        out += '"';
      } else {
        out += "string";
      }
      return;
    case TypeKind::Function: out += "function"; return;
    case TypeKind::Table: {
      const std::optional<TableIndex> id = t.table_index();
      if (!id) {
        out += "table";
        return;
      }
      const TableInfo& info = data.table(*id);
      // A named table ends the text at its name; its key and value types are not walked.
      if (info.name) {
        out += *info.name;
        return;
      }
      // An unnamed table is described by its key and value types alone. A list of strings keyed by
      // number reads "T(number,string)", and a table with neither type reads "T(_,_)".
      out += "T(";
      append_nested(data, info.key_type ? &*info.key_type : nullptr, depth, out);
      out += ',';
      append_nested(data, info.value_type ? &*info.value_type : nullptr, depth, out);
      out += ')';
      return;
    }
    case TypeKind::Union:
    case TypeKind::Intersection:
      // Members keep the order in which the type holds them; nothing is sorted here. A union of
      // number and nil, held in that order, reads "U(number|nil)".
      out += t.is(TypeKind::Union) ? "U(" : "I(";
      append_joined(t.members(), t.is(TypeKind::Union) ? '|' : '&', out,
                    [&](const ValueType& m) { append_nested(data, &m, depth, out); });
      out += ')';
      return;
    // The leading sign keeps kinds with the same text apart: a type variable T reads "$T", an
    // opaque alias T reads "@T". What lies under the alias is not written.
    case TypeKind::TypeVariable: out += '$'; out += t.text(); return;
    case TypeKind::Userdata: out += "userdata"; return;
    case TypeKind::Thread: out += "thread"; return;
    case TypeKind::OpaqueAlias: out += '@'; out += t.text(); return;
    case TypeKind::NumberLiteral: out += '#'; out += t.text(); return;
    case TypeKind::KeyOf: out += "keyof "; out += t.text(); return;
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      out += t.is(TypeKind::Secret) ? "secret<" : "nocase<";
      append_nested(data, &t.inner(), depth, out);
      out += '>';
      return;
    case TypeKind::FunctionSig: {
      const core::FunctionShape& shape = t.function_shape();
      // Only the types of parameters are written, not their names. Number and string in, boolean
      // out reads "fun(number,string):boolean".
      out += "fun(";
      append_joined(shape.params, ',', out, [&](const core::ShapeParam& p) { append_nested(data, &p.ty, depth, out); });
      out += "):";
      append_joined(shape.returns, ',', out, [&](const ValueType& r) { append_nested(data, &r, depth, out); });
      return;
    }
    case TypeKind::TableShape:
      out += "S({";
      append_joined(t.table_shape().fields, ',', out, [&](const core::TableShapeField& f) {
        out += f.name;
        out += ':';
        append_nested(data, &f.type, depth, out);
      });
      out += "})";
      return;
  }
}

}  // namespace

// The caller picks the starting depth, and a higher one gives a shorter key: from 8, only the
// outermost level is written out and all parts below it read "?".
std::string type_key_text(const AnalysisData& data, const ValueType* type, std::uint32_t depth) {
  std::string out;
  append_key(data, type, depth, out);
  return out;
}

// Gives a name only where one word covers the whole type. Literal values, unions, wrappers and
// signatures give none, so a caller must handle an empty result.
std::optional<std::string> simple_type_name(const AnalysisData& data, const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Any: return "any";
    case TypeKind::Nil: return "nil";
    case TypeKind::Boolean: return type.is_plain_boolean() ? std::optional<std::string>("boolean") : std::nullopt;
    case TypeKind::Number: return "number";
    case TypeKind::String: return type.is_plain_string() ? std::optional<std::string>("string") : std::nullopt;
    case TypeKind::Function: return type.is_plain_function() ? std::optional<std::string>("function") : std::nullopt;
    case TypeKind::Table:
      // A table with an id yields its record's name, which is none for an unnamed table; "table"
      // is left for one without an id.
      if (const std::optional<TableIndex> id = type.table_index()) return data.table(*id).name;
      return "table";
    default: return std::nullopt;
  }
}

}  // namespace orvane::engine::analysis
