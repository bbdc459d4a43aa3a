// Test helper: a field value kind written as short text, so cases compare as strings.
#pragma once

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"

namespace orvane::engine::annotations::testing {

// Writes field value kinds as short strings, so a nested kind can be checked with one string
// comparison. kind_text selects the form by variant and calls itself for table entries, dotted
// joins the name paths inside references and calls, and fields_text lays out scanned fields in the
// same braces as a table kind.
inline std::string dotted(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& s : path) out += (out.empty() ? "" : ".") + s;
  return out;
}

// S / S:"a" / N / N:1 / B / nil / F / ? / inj / ref(a.b) / {k=N:1, [string]=N}
// / call(a.b|first|x,y|-,U) with one entry per argument path ("-" for none).
inline std::string kind_text(const FieldValueKind& kind) {
  return kind.visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // Literal text is appended as stored, quotes included, so a known string reads `S:"a"` and
        // one whose text is not known reads just `S`.
        if constexpr (std::is_same_v<V, value_kind::String>) return v.text ? "S:" + std::string(*v.text) : "S";
        else if constexpr (std::is_same_v<V, value_kind::Number>) return v.text ? "N:" + std::string(*v.text) : "N";
        else if constexpr (std::is_same_v<V, value_kind::Boolean>) return "B";
        else if constexpr (std::is_same_v<V, value_kind::Nil>) return "nil";
        else if constexpr (std::is_same_v<V, value_kind::Function>) return "F";
        else if constexpr (std::is_same_v<V, value_kind::Unknown>) return "?";
        else if constexpr (std::is_same_v<V, value_kind::Injected>) return "inj";
        else if constexpr (std::is_same_v<V, value_kind::FieldRef>) return "ref(" + dotted(v.path) + ")";
        else if constexpr (std::is_same_v<V, value_kind::Table>) {
          std::string out = "{";
          for (const TableFieldKind& e : v.entries) {
            // The string starts with the brace, so a size above 1 means an entry has already been
            // written and a separator is due.
            if (out.size() > 1) out += ", ";
            out += e.key + "=" + kind_text(e.kind);
          }
          return out + "}";
        } else {
          // The remaining variant is the call. `CreateFrame("Frame", nil, UIParent)` gives
          // `call(CreateFrame|Frame||-,-,UIParent)`: the bars stay even where a part is empty,
          // which keeps the positions readable.
          std::string out = "call(" + dotted(v.callee) + "|" + v.first_string_arg.value_or("-") + "|";
          for (std::size_t i = 0; i < v.string_args.size(); ++i) out += (i ? "," : "") + v.string_args[i];
          out += "|";
          for (std::size_t i = 0; i < v.arg_paths.size(); ++i) {
            // An argument without a path still takes its place as `-`, so the count and order of
            // arguments show in the text.
            out += (i ? "," : "") + (v.arg_paths[i] ? dotted(*v.arg_paths[i]) : std::string("-"));
          }
          return out + ")";
        }
      });
}

// Fields keep their scan order, so expected strings depend on it.
inline std::string fields_text(const std::vector<ScannedField>& fields) {
  std::string out = "{";
  for (const ScannedField& f : fields) {
    if (out.size() > 1) out += ", ";
    out += f.key + "=" + kind_text(f.kind);
  }
  return out + "}";
}

}  // namespace orvane::engine::annotations::testing
