// One-line debug text of types, shapes and locations (the IR dump prints it).
#include <cstdio>

#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/unicode.hpp"

namespace orvane::core {
namespace {

// Characters written as \u{..}: controls, invisible spaces and format characters.
bool is_unprintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c != ' ' && syntax::unicode::is_white_space(c)) return true;
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || c == 0xAD;
}

void append_hex_escape(std::string& out, char32_t c) {
  // The longest result is three characters, eight hex digits, the closing brace and the
  // terminator, 13 bytes in all, so nothing is cut off.
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
  out += buf;
}

// Declared ahead because the list, optional and shape writers below call it for their parts, while
// it calls them for the payload of a type.
void write(std::string& out, const ValueType& t);

void write_list(std::string& out, std::span<const ValueType> items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes before each item but the first, so an empty list prints as [].
    if (i) out += ", ";
    write(out, items[i]);
  }
  out += ']';
}

void write_opt(std::string& out, const std::optional<ValueType>& t) {
  if (!t) {
    out += "None";
    return;
  }
  out += "Some(";
  write(out, *t);
  out += ')';
}

void write_function_shape(std::string& out, const FunctionShape& f) {
  out += "FunctionShape { params: [";
  for (std::size_t i = 0; i < f.params.size(); ++i) {
    const auto& p = f.params[i];
    if (i) out += ", ";
    out += "ShapeParam { name: ";
    out += debug_quote(p.name);
    out += ", ty: ";
    write(out, p.ty);
    out += p.optional ? ", optional: true }" : ", optional: false }";
  }
  out += "], returns: ";
  write_list(out, f.returns);
  out += f.is_vararg ? ", is_vararg: true }" : ", is_vararg: false }";
}

// Fields print as pairs of name and type, definitions as pairs of name and location. The value
// type comes before the key type.
void write_table_shape(std::string& out, const TableShape& s) {
  out += "TableShape { fields: [";
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    if (i) out += ", ";
    out += '(';
    out += debug_quote(s.fields[i].name);
    out += ", ";
    write(out, s.fields[i].type);
    out += ')';
  }
  out += "], field_defs: [";
  for (std::size_t i = 0; i < s.field_defs.size(); ++i) {
    if (i) out += ", ";
    out += '(';
    out += debug_quote(s.field_defs[i].name);
    out += ", ";
    out += to_debug_string(s.field_defs[i].location);
    out += ')';
  }
  out += "], value_type: ";
  write_opt(out, s.value_type);
  out += ", key_type: ";
  write_opt(out, s.key_type);
  out += s.closed ? ", closed: true }" : ", closed: false }";
}

void write(std::string& out, const ValueType& t) {
  // Types nest to a depth set by the input, and each nested type passes through here again, so
  // guarding the stack at this one point covers the recursion through lists and shapes as well.
  platform::grow_stack([&] {
    // The kind name is written first and the switch adds only a payload. Kinds that reach the
    // default case print as the bare name.
    out += kind_name(t.kind());
    switch (t.kind()) {
      case TypeKind::Boolean:
        // The condition tests whether a value is present, not whether it is true: a literal false
        // still prints Some(false), and only a boolean without a literal prints None.
        if (auto v = t.boolean_value()) out += *v ? "(Some(true))" : "(Some(false))";
        else out += "(None)";
        break;
      case TypeKind::String:
        // A null pointer means that the string type has no literal text. An empty literal has a
        // pointer and prints as Some("").
        if (const auto* s = t.string_text()) {
          out += "(Some(";
          out += debug_quote(*s);
          out += "))";
        } else {
          out += "(None)";
        }
        break;
      case TypeKind::Function:
        if (auto i = t.function_index()) out += "(Some(FunctionIndex(" + std::to_string(i->value()) + ")))";
        else out += "(None)";
        break;
      case TypeKind::Table:
        if (auto i = t.table_index()) out += "(Some(TableIndex(" + std::to_string(i->value()) + ")))";
        else out += "(None)";
        break;
      case TypeKind::Union:
      case TypeKind::Intersection:
        out += '(';
        write_list(out, t.members());
        out += ')';
        break;
      case TypeKind::TypeVariable:
      case TypeKind::NumberLiteral:
      case TypeKind::KeyOf:
        out += '(';
        out += debug_quote(t.text());
        out += ')';
        break;
      case TypeKind::OpaqueAlias:
        out += '(';
        out += debug_quote(t.text());
        out += ", ";
        write(out, t.inner());
        out += ')';
        break;
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive:
        out += '(';
        write(out, t.inner());
        out += ')';
        break;
      case TypeKind::FunctionSig:
        out += '(';
        write_function_shape(out, t.function_shape());
        out += ')';
        break;
      case TypeKind::TableShape:
        out += '(';
        write_table_shape(out, t.table_shape());
        out += ')';
        break;
      default: break;
    }
  });
}

}  // namespace

std::string debug_quote(std::string_view text) {
  std::string out;
  // Room for the text and its two quotes. Escapes are longer than what they replace, so the string
  // may still grow.
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    auto d = syntax::unicode::decode_utf8(text.substr(i));
    char32_t c = d.valid ? d.code_point : 0xFFFD;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (!d.valid || is_unprintable(c)) append_hex_escape(out, c);
        else out.append(text.substr(i, d.length));
    }
    // The step is the decoded length, also for an invalid sequence, so the scan ends only if that
    // length is never zero for non-empty text.
    i += d.length;
  }
  out += '"';
  return out;
}

std::string to_debug_string(const ValueType& type) {
  std::string out;
  write(out, type);
  return out;
}

std::string to_debug_string(const std::optional<ValueType>& type) {
  std::string out;
  write_opt(out, type);
  return out;
}

std::string to_debug_string(const FunctionShape& shape) {
  std::string out;
  write_function_shape(out, shape);
  return out;
}

std::string to_debug_string(const TableShape& shape) {
  std::string out;
  write_table_shape(out, shape);
  return out;
}

std::string to_debug_string(const ExternalLocation& l) {
  std::string out = "ExternalLocation { path: " + debug_quote(l.path);
  out += ", start: " + std::to_string(l.start) + ", end: " + std::to_string(l.end);
  out += ", name_start: " + std::to_string(l.name_start) + ", name_end: " + std::to_string(l.name_end);
  out += ", analyzed_in: ";
  out += l.analyzed_in ? "Some(" + debug_quote(*l.analyzed_in) + ")" : std::string("None");
  out += " }";
  return out;
}

}  // namespace orvane::core
