// Test helper: a snippet's IR build, then its resolution.
#include "resolve_fixture.hpp"

#include "engine/analysis/resolve/stages.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {

// Turns a source snippet into an analysis context for the resolver tests and looks things up in it
// by name. Names are searched from the newest symbol backwards, so a redeclared name gives its
// last declaration. build_only stops after the IR build, while resolve_source continues from that
// result through resolution.
std::optional<SymbolIndex> Resolved::symbol_named(std::string_view name) const {
  for (std::size_t i = ctx.symbols.size(); i-- > 0;) {
    const std::string* text = ctx.symbols[i].name.text();
    if (text && *text == name) return SymbolIndex(i);
  }
  return std::nullopt;
}

FunctionIndex Resolved::function_named(std::string_view name) const {
  // The name must be declared, and its version 0 must hold a function literal, since neither step
  // is checked here.
  const Expr& source = ctx.expr(*ctx.version(*symbol_named(name), 0).source);
  return source.as<Expr::FunctionLiteral>()->function;
}

std::string Resolved::last_type_text(std::string_view name) const {
  const std::optional<SymbolIndex> symbol = symbol_named(name);
  if (!symbol) return "<no symbol>";
  const std::optional<core::ValueType>& type = ctx.last_version(*symbol).resolved;
  return type ? core::to_debug_string(*type) : "?";
}

Resolved build_only(std::string_view source, ResolveSetup setup) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  Resolved out{ir::build_ir(std::move(tree), std::move(setup.store), std::move(setup.options), setup.ir_hooks)};
  // Hooks go in after the IR build and before resolve_types, so resolution already runs with them.
  out.ctx.resolve_state.hooks = std::move(setup.hooks);
  return out;
}

Resolved resolve_source(std::string_view source, ResolveSetup setup) {
  Resolved out = build_only(source, std::move(setup));
  resolve::resolve_types(out.ctx);
  return out;
}

}  // namespace orvane::engine::analysis::testing
