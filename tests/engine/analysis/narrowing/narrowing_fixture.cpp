// Test helper: the IR build of a snippet with the production narrowing hooks.
#include "narrowing_fixture.hpp"

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/production_hooks.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {

// Parses a snippet, builds its IR with the narrowing hooks installed, and answers lookups by
// source text. A marker becomes the byte offset of its first occurrence, the offset selects the
// narrowest scope range around it, and name lookup starts from that scope. A marker that does not
// occur counts as offset 0, so it silently selects the scope at the start of the file.
TextSize NarrowBuilt::offset_of(std::string_view marker) const {
  const std::size_t at = source.find(marker);
  return at == std::string::npos ? 0 : static_cast<TextSize>(at);
}

ScopeIndex NarrowBuilt::scope_at(std::string_view marker) const {
  const TextSize at = offset_of(marker);
  std::optional<ScopeIndex> best;
  TextSize width = 0;
  for (const auto& range : ctx.scope_ranges) {
    // Ranges are half open, and `<=` lets a later range of equal width replace an earlier one.
    if (range.start <= at && at < range.end && (!best || range.end - range.start <= width)) {
      best = range.scope;
      width = range.end - range.start;
    }
  }
  // An offset that no range covers falls back to scope 0.
  return best ? *best : ScopeIndex(0);
}

std::optional<SymbolIndex> NarrowBuilt::symbol(std::string_view name, ScopeIndex scope) const {
  return lookup_name(ctx, SymbolNameRef::name(name), scope);
}

NarrowBuilt build_narrowed(std::string_view source, StoreRef store) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  ir::IrBuildHooks hooks;
  hooks.narrowing = narrowing::production_narrowing_hooks();
  AnalysisContext ctx = ir::build_ir(tree, std::move(store), ir::AnalysisOptions{}, hooks);
  // The text is copied because markers are searched in it after the caller's view may be gone.
  return NarrowBuilt{tree, std::move(ctx), std::string(source)};
}

}  // namespace orvane::engine::analysis::testing
