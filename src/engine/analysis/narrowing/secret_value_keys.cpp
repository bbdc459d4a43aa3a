// The identity of values for secret matching, and the argument expressions of a call node.
#include <algorithm>

#include "engine/analysis/narrowing/secret_context.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// Gives expressions keys that compare equal when they stand for the same value, so that a check on
// one expression can be matched with a later use of another. secret_value_key strips the narrowing
// wrappers, then tries strings, numbers, nil, a symbol at its definition and a field path from
// such a symbol; anything else has no key. Separately, call_argument_ids finds a call node's
// lowered arguments through a span map that is kept in the narrowing state and filled on demand.
constexpr int kWrapperSteps = 16;
constexpr int kVersionSteps = 16;

// Start 2 and end 5 give 0x0000000200000005; spans stay distinct as long as offsets fit in 32
// bits.
std::uint64_t call_span_key(TextSize start, TextSize end) {
  return (static_cast<std::uint64_t>(start) << 32) | static_cast<std::uint64_t>(end);
}

}  // namespace

ExprId skip_transparent_wrappers(const AnalysisData& data, ExprId expr) {
  for (int step = 0; step < kWrapperSteps; ++step) {
    const Expr& e = data.expr(expr);
    if (const auto* w = e.as<Expr::SameAs>()) {
      expr = w->inner;
    } else if (const auto* w = e.as<Expr::NonNilView>()) {
      expr = w->inner;
    } else if (const auto* w = e.as<Expr::TruthyView>()) {
      expr = w->inner;
    } else if (const auto* w = e.as<Expr::ClassNarrow>()) {
      expr = w->inner;
    } else if (const auto* w = e.as<Expr::NarrowExcludeType>()) {
      expr = w->inner;
    } else if (const auto* w = e.as<Expr::NarrowByType>()) {
      expr = w->inner;
    } else {
      break;
    }
  }
  return expr;
}

// Walks back over versions that only refer to another version of the same symbol, so a narrowed
// variable keeps the key of its assignment. If version 2 wraps a reference to version 1, defined
// at 10 to 15, both give (10, 15). A branch merge has no single definition and gives none, as does
// running out of steps.
std::optional<std::pair<TextSize, TextSize>> symbol_definition_key(const AnalysisData& data, SymbolIndex symbol,
                                                                   std::uint64_t version) {
  for (int step = 0; step < kVersionSteps; ++step) {
    const Symbol& sym = data.symbol(symbol);
    if (version >= sym.versions.size()) return std::nullopt;
    const SymbolVersion& v = sym.versions[version];
    if (!v.source) return std::make_pair(v.def.start, v.def.end);
    const Expr& source = data.expr(skip_transparent_wrappers(data, *v.source));
    if (const auto* ref = source.as<Expr::SymbolRef>(); ref && ref->symbol == symbol && ref->version != version) {
      version = ref->version;
      continue;
    }
    if (source.as<Expr::BranchMerge>()) return std::nullopt;
    return std::make_pair(v.def.start, v.def.end);
  }
  return std::nullopt;
}

std::optional<SecretValueKey> secret_value_key(const AnalysisData& data, ExprId expr) {
  const ExprId e = skip_transparent_wrappers(data, expr);
  // Strings and numbers are looked up by expression id first, because the constant branch below
  // has a key for nil alone.
  if (auto it = data.string_values.find(e); it != data.string_values.end()) return SecretKeyString{it->second};
  if (auto it = data.number_values.find(e); it != data.number_values.end()) return SecretKeyNumber{it->second};
  const Expr& value = data.expr(e);
  if (const auto* c = value.as<Expr::Constant>()) {
    if (c->type.is(core::TypeKind::Nil)) return SecretKeyNil{};
    return std::nullopt;
  }
  if (const auto* ref = value.as<Expr::SymbolRef>()) {
    const auto range = symbol_definition_key(data, ref->symbol, ref->version);
    if (!range) return std::nullopt;
    return SecretKeySymbol{ref->symbol, range->first, range->second};
  }
  if (!value.as<Expr::FieldAccess>()) return std::nullopt;
  // Field names are met outermost first; expression ids only point backwards, so the
  // chain ends.
  std::vector<std::string> names;
  ExprId current = e;
  while (const auto* access = data.expr(current).as<Expr::FieldAccess>()) {
    names.push_back(access->name);
    // For a.b.c the loop gathers c, then b, and stops at a; the names are turned round afterwards.
    current = skip_transparent_wrappers(data, access->receiver);
  }
  const auto* root = data.expr(current).as<Expr::SymbolRef>();
  if (!root) return std::nullopt;
  const auto range = symbol_definition_key(data, root->symbol, root->version);
  if (!range) return std::nullopt;
  std::reverse(names.begin(), names.end());
  return SecretKeyPath{std::move(names), root->symbol, range->first, range->second};
}

std::vector<ExprId> call_argument_ids(AnalysisContext& ctx, const syntax::SyntaxNode& call) {
  NarrowingState& state = ctx.narrowing_state;
  // Expressions are only appended, so the map catches up from where it stopped.
  for (std::size_t i = state.call_ranges_indexed; i < ctx.exprs.size(); ++i)
    if (const auto* c = ctx.exprs[i].as<Expr::Call>())
      state.call_ranges.try_emplace(call_span_key(c->range.start, c->range.end), ExprId(i));
  state.call_ranges_indexed = ctx.exprs.size();
  const syntax::TextRange range = call.text_range().value_or(syntax::TextRange{0, 0});
  auto it = state.call_ranges.find(call_span_key(range.start, range.end));
  if (it == state.call_ranges.end()) return {};
  const auto* c = ctx.expr(it->second).as<Expr::Call>();
  if (!c) return {};
  // The caller gets its own copy, which stays valid while more expressions are appended.
  return std::vector<ExprId>(c->args.begin(), c->args.end());
}

}  // namespace orvane::engine::analysis::narrowing
