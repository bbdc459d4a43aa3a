// How the build passes read a scanned global.
#include "engine/pre_globals/scanned_globals.hpp"

namespace orvane::engine::pre_globals {

namespace kinds = annotations::global_kind;

// The result borrows its path and name from `global` and must not outlive it.
std::optional<MemberTarget> member_target(const annotations::ExternalGlobal& global) {
  if (const auto* m = global.kind.as<kinds::Method>()) return MemberTarget{m->owner_path, m->name};
  if (const auto* f = global.kind.as<kinds::Field>()) return MemberTarget{f->owner_path, f->name};
  if (const auto* w = global.kind.as<kinds::Member>()) return MemberTarget{w->owner_path, w->name};
  return std::nullopt;
}

std::uint8_t type_marker(const annotations::ExternalGlobal& global) {
  // The bits combine: an annotation alone gives 1, a class-derived type alone 2, both 3.
  return static_cast<std::uint8_t>((global.has_type_annotation ? 1 : 0) | (global.type_from_class ? 2 : 0));
}

bool member_marker(const annotations::ExternalGlobal& global) {
  // Only the written annotation counts here; a type taken from a class does not mark a member.
  return global.has_type_annotation && member_target(global).has_value();
}

std::optional<std::string> source_path_text(const annotations::ExternalGlobal& global) {
  if (!global.source_path) return std::nullopt;
  return global.source_path->string();
}

std::optional<core::ExternalLocation> declaration_location(const annotations::ExternalGlobal& global) {
  if (!global.source_path) return std::nullopt;
  // Made in place, the path text copied once.
  std::optional<core::ExternalLocation> location(std::in_place);
  fill_declaration_location(*location, global);
  return location;
}

void fill_declaration_location(core::ExternalLocation& into, const annotations::ExternalGlobal& global) {
  // Dereferences the path unchecked, so the caller must have made sure that there is one, as
  // declaration_location does. Fields not set here keep their default values.
  into.path = global.source_path->native();
  into.start = global.decl_start;
  into.end = global.decl_end;
}

bool is_string_literal_text(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == '"' || text.front() == '\'') return true;
  // Looks at the first two characters only, so a table index such as `[x]` is not taken for a
  // string, and neither is a lone `[`.
  return text.size() >= 2 && text.front() == '[' && (text[1] == '[' || text[1] == '=');
}

std::string unquote_string_literal(std::string_view text) {
  auto is_quote = [](char c) { return c == '"' || c == '\''; };
  if (!text.empty() && is_quote(text.front())) {
    // Whole runs of quotes go, of either kind: `"'a'"` gives a. For text made of quotes alone,
    // `begin` reaches `end` and the result is empty. Escape sequences stay as written.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_quote(text[begin])) ++begin;
    while (end > begin && is_quote(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
  }
  // Four characters is the shortest long bracket, `[[]]`.
  if (text.size() >= 4 && text.front() == '[') {
    std::size_t level = 1;
    while (level < text.size() && text[level] == '=') ++level;
    // Length of the opening bracket, which the closing one must equal. For `[=[x]=]`, `level`
    // stops at 2 and `open` is 3, so the 7 characters leave one inside: x.
    const std::size_t open = level + 1;
    // Requiring twice the bracket length keeps the opening and closing brackets from overlapping.
    if (level < text.size() && text[level] == '[' && text.size() >= 2 * open) {
      const std::string_view close = text.substr(text.size() - open);
      // From index 1 on, the first character that is not `=` must be the final `]`. `[=[x]]`
      // fails, as its last three characters start with x, and the text is returned unchanged.
      if (close.front() == ']' && close.back() == ']' && close.find_first_not_of('=', 1) == open - 1)
        return std::string(text.substr(open, text.size() - 2 * open));
    }
  }
  return std::string(text);
}

bool value_carries_no_type(const annotations::FieldValueKind& value) {
  return value.kind() == annotations::FieldValueKindIndex::Unknown ||
         value.kind() == annotations::FieldValueKindIndex::Injected;
}

bool has_untyped_param(const annotations::ExternalGlobal& global) {
  for (const annotations::ParamInfo& param : global.params) {
    if (param.name == "...") continue;
    // A type that is not simple text gives a null pointer and so counts as written.
    if (const std::string* text = param.typ.simple_text(); text && text->empty()) return true;
  }
  return false;
}

std::optional<core::ValueType> literal_value_type(const annotations::FieldValueKind& value) {
  switch (value.kind()) {
    case annotations::FieldValueKindIndex::String: return core::ValueType::string();
    case annotations::FieldValueKindIndex::Number: return core::ValueType::number();
    case annotations::FieldValueKindIndex::Boolean: return core::ValueType::boolean();
    // A nil literal gives the type nil, which differs from the empty result for values that aren't
    // plain literals.
    case annotations::FieldValueKindIndex::Nil: return core::ValueType::nil();
    default: return std::nullopt;
  }
}

}  // namespace orvane::engine::pre_globals
