// Debug text of annotation types; nesting goes through stack growth.
#include "engine/annotations/annotation_debug.hpp"

#include <span>

#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::annotations {

namespace {

// Declared ahead because `write_boxed` and `write_debug_form` call each other.
void write_debug_form(std::string& out, const AnnotationType& type);

// Nested types are written through here, so each level of recursion passes `grow_stack` and a deep
// type does not depend on the stack left at the first call. A new branch with a nested type should
// use this instead of calling `write_debug_form` directly.
void write_boxed(std::string& out, const AnnotationType& inner) {
  platform::grow_stack([&] { write_debug_form(out, inner); });
}

// Writes separators only between items, so an empty list comes out as `[]`.
void write_list(std::string& out, std::span<const AnnotationType> items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    write_boxed(out, items[i]);
  }
  out += ']';
}

// Absent text and empty text stay distinguishable: the first is a bare None, the second a quoted
// empty string inside Some.
void write_optional_text(std::string& out, const std::optional<std::string>& text) {
  if (!text) {
    out += "None";
    return;
  }
  out += "Some(";
  out += core::debug_quote(*text);
  out += ')';
}

// The fields come out in the fixed order name, typ, optional, description. The label of the
// description is part of the two `optional` strings, so a change to it must be made in both.
void write_param(std::string& out, const ParamInfo& p) {
  out += "ParamInfo { name: ";
  out += core::debug_quote(p.name);
  out += ", typ: ";
  write_boxed(out, p.typ);
  out += p.optional ? ", optional: true, description: " : ", optional: false, description: ";
  write_optional_text(out, p.description);
  out += " }";
}

// The branches are chosen at compile time by the exact variant type. There is no final else, so a
// variant without a branch would compile and write nothing.
void write_debug_form(std::string& out, const AnnotationType& type) {
  type.visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ty::Simple>) {
          out += "Simple(" + core::debug_quote(v.text) + ")";
        } else if constexpr (std::is_same_v<T, ty::Union>) {
          out += "Union(";
          write_list(out, v.members);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::Array>) {
          out += "Array(";
          write_boxed(out, *v.inner);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::Parameterized>) {
          out += "Parameterized(" + core::debug_quote(v.name) + ", ";
          write_list(out, v.args);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::Backtick>) {
          out += "Backtick(";
          write_boxed(out, *v.inner);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::Fun>) {
          // Parameters are records, not types, so `write_list` cannot print them and the brackets
          // are written by hand. A function with one parameter x of type number gives
          // `Fun([ParamInfo { name: "x", typ: Simple("number"), optional: false, description: None
          // }], [], false)`.
          out += "Fun([";
          for (std::size_t i = 0; i < v.params.size(); ++i) {
            if (i) out += ", ";
            write_param(out, v.params[i]);
          }
          out += "], ";
          write_list(out, v.returns);
          out += v.is_vararg ? ", true)" : ", false)";
        } else if constexpr (std::is_same_v<T, ty::NonNil>) {
          out += "NonNil(";
          write_boxed(out, *v.inner);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::Intersection>) {
          out += "Intersection(";
          write_list(out, v.members);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::TableLiteral>) {
          out += "TableLiteral([";
          for (std::size_t i = 0; i < v.entries.size(); ++i) {
            if (i) out += ", ";
            // Each entry is a pair of quoted key and type, in stored order: a field a of type
            // number gives `TableLiteral([("a", Simple("number"))])`.
            out += '(' + core::debug_quote(v.entries[i].key) + ", ";
            write_boxed(out, v.entries[i].typ);
            out += ')';
          }
          out += "])";
        } else if constexpr (std::is_same_v<T, ty::VarArgs>) {
          out += "VarArgs(";
          write_boxed(out, *v.inner);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::IndexedAccess>) {
          // The name is plain text but the key is a type of its own, so `T[K]` gives
          // `IndexedAccess("T", Simple("K"))`.
          out += "IndexedAccess(" + core::debug_quote(v.name) + ", ";
          write_boxed(out, *v.key);
          out += ')';
        } else if constexpr (std::is_same_v<T, ty::KeyOf>) {
          out += "KeyOf(" + core::debug_quote(v.name) + ")";
        } else if constexpr (std::is_same_v<T, ty::Tuple>) {
          out += "Tuple([";
          for (std::size_t i = 0; i < v.positions.size(); ++i) {
            if (i) out += ", ";
            // A position prints its type before its name, and the name is None when the tuple
            // leaves it out.
            out += "TuplePosition { typ: ";
            write_boxed(out, v.positions[i].typ);
            out += ", name: ";
            write_optional_text(out, v.positions[i].name);
            out += " }";
          }
          out += "], ";
          write_optional_text(out, v.description);
          out += ')';
        }
      });
}

}  // namespace

std::string to_debug_string(const AnnotationType& type) {
  std::string out;
  write_debug_form(out, type);
  return out;
}

// The wrapper shows in the text: a present number type gives `Some(Simple("number"))`, not the
// bare inner form.
std::string to_debug_string(const std::optional<AnnotationType>& type) {
  if (!type) return "None";
  return "Some(" + to_debug_string(*type) + ")";
}

}  // namespace orvane::engine::annotations
