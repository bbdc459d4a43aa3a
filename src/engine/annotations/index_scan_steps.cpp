// Per-element steps of the class and index scans.
#include "engine/annotations/index_scan_steps.hpp"

#include <cstdint>
#include <limits>

#include "platform/invariant.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::annotations {

std::optional<GenericTypeText> split_generic_type_text(const GenericDoc& entry, std::string_view generic_name) {
  if (entry.name != generic_name || !entry.constraint) return std::nullopt;
  const std::string_view text = *entry.constraint;
  // Taking the first "<" and the last ">" keeps any inner brackets inside the argument text. For
  // `Pool<Frame, Button>` these are positions 4 and 18, so the base is `Pool` and the 13
  // characters between them are split at the comma.
  const std::size_t open = text.find('<');
  const std::size_t close = text.rfind('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  GenericTypeText out;
  out.base = std::string(text.substr(0, open));
  std::string_view inner = text.substr(open + 1, close - open - 1);
  while (true) {
    const std::size_t comma = inner.find(',');
    // With no comma left, `comma` is npos and substr takes the whole remainder, so the last
    // argument goes through the same path as the others.
    const std::string_view piece = syntax::unicode::trim_white_space(inner.substr(0, comma));
    if (!piece.empty()) out.args.emplace_back(piece);
    // This exit must come before the prefix is removed: npos + 1 wraps to 0, which would remove
    // nothing and repeat the same piece forever.
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  if (out.args.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> generic_base_name(const GenericDoc& entry, std::string_view generic_name) {
  if (entry.name != generic_name || !entry.constraint) return std::nullopt;
  const std::string_view text = *entry.constraint;
  return std::string(text.substr(0, text.find('<')));
}

std::optional<std::string> single_name_of(const syntax::SyntaxNode& node) {
  std::vector<std::string> segments;
  node.static_path_segments(segments);
  // The count check also keeps `front()` from being called on an empty list.
  if (segments.size() != 1) return std::nullopt;
  return std::move(segments.front());
}

// The result is a view into the record's own text, so it must not outlive `global`.
std::string_view global_leaf_name(const ExternalGlobal& global) {
  if (const auto* method = global.kind.as<global_kind::Method>()) return method->name;
  const std::string_view name = global.name;
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::optional<StubFunctionReturns> stub_function_returns_of(const ExternalGlobal& global) {
  std::optional<std::string> path = global.full_path();
  if (!path) return std::nullopt;
  // Relies on the full path ending in the leaf name: `A.B.Run` has 7 characters and its leaf 3, so
  // the leaf starts at 4. The size is read here because the path is moved out below.
  const std::size_t leaf_start = path->size() - global_leaf_name(global).size();
  platform::invariant(leaf_start <= std::numeric_limits<std::uint32_t>::max(), "a function path fits in u32");
  StubFunctionReturns out;
  out.path = std::move(*path);
  out.leaf_start = static_cast<std::uint32_t>(leaf_start);
  out.returns = global.rare().types;
  out.built_name = global.rare().built_name.has_value();
  return out;
}

}  // namespace orvane::engine::annotations
