// Test helper: a structural dump of an AnnotationType that shows every variant and payload.
#pragma once

#include <string>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations::testing {

// Renders an AnnotationType as a compact tagged string, so tests can compare nested types with one
// string comparison. dump picks a format for the variant at hand and recurses into whatever types
// it holds, directly for a single inner type and through dump_list for a sequence. The two
// functions call each other, which is why dump is declared ahead of dump_list. Both only read
// their argument and build a new string.
inline std::string dump(const AnnotationType& t);

// Adds no brackets of its own; each caller supplies them. An empty list gives an empty string, so
// a union without members dumps as `U[]`.
inline std::string dump_list(const std::vector<AnnotationType>& l) {
  std::string out;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i) out += ", ";
    out += dump(l[i]);
  }
  return out;
}

inline std::string dump(const AnnotationType& t) {
  return t.visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // `if constexpr` is required here: the branches read members that exist only on their own
        // variant, and a plain `if` would not compile.
        if constexpr (std::is_same_v<V, ty::Simple>) {
          return "S(" + v.text + ")";
        } else if constexpr (std::is_same_v<V, ty::Union>) {
          return "U[" + dump_list(v.members) + "]";
        } else if constexpr (std::is_same_v<V, ty::Intersection>) {
          return "I[" + dump_list(v.members) + "]";
        } else if constexpr (std::is_same_v<V, ty::Array>) {
          return "Arr(" + dump(*v.inner) + ")";
        } else if constexpr (std::is_same_v<V, ty::Backtick>) {
          return "BT(" + dump(*v.inner) + ")";
        } else if constexpr (std::is_same_v<V, ty::NonNil>) {
          return "NN(" + dump(*v.inner) + ")";
        } else if constexpr (std::is_same_v<V, ty::VarArgs>) {
          return "VA(" + dump(*v.inner) + ")";
        } else if constexpr (std::is_same_v<V, ty::Parameterized>) {
          return "P(" + v.name + ";" + dump_list(v.args) + ")";
        } else if constexpr (std::is_same_v<V, ty::IndexedAccess>) {
          return "IA(" + v.name + ";" + dump(*v.key) + ")";
        } else if constexpr (std::is_same_v<V, ty::KeyOf>) {
          return "K(" + v.name + ")";
        } else if constexpr (std::is_same_v<V, ty::Fun>) {
          // Parameters come before the semicolon and returns after it, so `fun(): A, B` gives
          // `F(;S(A), S(B))`. The `;va` mark follows the returns.
          std::string out = "F(";
          for (std::size_t i = 0; i < v.params.size(); ++i) {
            if (i) out += ", ";
            out += v.params[i].name + (v.params[i].optional ? "?" : "") + ":" + dump(v.params[i].typ);
          }
          out += ";" + dump_list(v.returns) + (v.is_vararg ? ";va" : "") + ")";
          return out;
        } else if constexpr (std::is_same_v<V, ty::TableLiteral>) {
          std::string out = "T{";
          for (std::size_t i = 0; i < v.entries.size(); ++i) {
            if (i) out += ", ";
            out += v.entries[i].key + ":" + dump(v.entries[i].typ);
          }
          return out + "}";
        } else {
          // A position's name follows its type after a space, while the description of the whole
          // tuple follows the closing parenthesis, as in `Tup(S(nil), S(string))@on failure`.
          std::string out = "Tup(";
          for (std::size_t i = 0; i < v.positions.size(); ++i) {
            if (i) out += ", ";
            out += dump(v.positions[i].typ);
            if (v.positions[i].name) out += " " + *v.positions[i].name;
          }
          out += ")";
          if (v.description) out += "@" + *v.description;
          return out;
        }
      });
}

}  // namespace orvane::engine::annotations::testing
