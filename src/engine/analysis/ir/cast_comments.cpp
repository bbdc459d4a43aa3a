// `---@cast` comments applied to the variables they name.
#include "engine/analysis/ir/cast_comments.hpp"

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/annotations/comment_lines.hpp"

namespace orvane::engine::analysis::ir {

namespace {

constexpr std::uint8_t SIGN_ADD = 1;
constexpr std::uint8_t SIGN_REMOVE = 2;

void apply_one(AnalysisContext& ctx, const CastComment& comment, ScopeIndex scope) {
  const std::optional<annotations::CastComment> cast = annotations::parse_cast_comment(comment.text);
  if (!cast) return;
  const std::string_view name = cast->variable;
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), scope);
  if (!symbol) {
    if (name.find_first_of(".:[") != std::string_view::npos) return;
    // The parser hands back slices of the comment, so the name's offset is exact.
    const auto at = static_cast<TextSize>(name.data() - comment.text.data());
    const TextSize start = comment.start + at;
    ctx.ir.unresolved_cast_targets.push_back(
        CastTarget{std::string(name), start, start + static_cast<TextSize>(name.size()), scope});
    return;
  }
  if (symbol->is_global()) return;
  const std::optional<core::ValueType> type =
      lower_declared_annotation(ctx, annotations::parse_annotation_type(cast->type_text));
  if (!type) return;
  if (cast->sign != SIGN_ADD && cast->sign != SIGN_REMOVE) {
    narrowing_hooks(ctx).push_typed_version(ctx, *symbol, *type, scope);
    return;
  }
  const std::uint64_t visible = visible_version(ctx, *symbol, scope);
  const ExprId ref = ctx.push_expr(Expr::SymbolRef{*symbol, visible});
  const ExprId view = cast->sign == SIGN_ADD ? ctx.push_expr(Expr::WidenWith{ref, *type})
                                             : ctx.push_expr(Expr::NarrowExcludeType{ref, *type});
  append_version(ctx, *symbol, ctx.version(*symbol, visible).def, scope, view);
}

}  // namespace

void apply_cast_comments(AnalysisContext& ctx, std::span<const CastComment> comments, ScopeIndex scope) {
  for (const CastComment& comment : comments) {
    if (!ctx.ir_state.applied_cast_offsets.insert(comment.start).second) continue;
    apply_one(ctx, comment, scope);
  }
}

}  // namespace orvane::engine::analysis::ir
