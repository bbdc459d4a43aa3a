// What the `local` and assignment handlers share: the statement's doc comments, the
// further values of a final `...` or call, multi-value correlations, and a class
// declared on the statement taking the fields of the value it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/ast.hpp"
#include "syntax/significant_tokens.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// The `---@` lines above the statement and its same-line trailing `@type` list.
struct StatementDocs {
  // Only a statement with comments above it has one: most have none, and an empty block
  // is large to build and drop.
  std::shared_ptr<const annotations::AnnotationBlock> parsed;
  std::vector<annotations::AnnotationType> trailing;
  const annotations::AnnotationBlock& block() const;
  // The block's class name, when it declares one.
  std::optional<std::string> class_name() const;
  std::uint8_t guard_flag() const { return block().flavor_narrows.bits(); }
  // The block's `---@type` at position i (the first type is position 0).
  const annotations::AnnotationType* declared_type_at(std::size_t i) const;
};
StatementDocs statement_docs(const syntax::SyntaxNode& statement);
// The same from the statement's end tokens, for a caller that has them; without type comments
// in the file (`type_comments` false) the trailing `---@type` is not looked for.
StatementDocs statement_docs(const syntax::SyntaxNode& statement, const std::optional<syntax::TokenSpan>& tokens,
                             bool type_comments = true);

// The statement's value expressions, in order.
std::vector<syntax::AstExpr> statement_values(const syntax::SyntaxNode& statement);

// The same list, held inline up to a few values (most statements have one or two) for
// the handler that reads it while it handles the statement; it stays where it is made.
class StatementValues {
 public:
  explicit StatementValues(const syntax::SyntaxNode& statement);
  StatementValues(const StatementValues&) = delete;
  StatementValues& operator=(const StatementValues&) = delete;

  std::span<const syntax::AstExpr> items() const { return {data(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const syntax::AstExpr& operator[](std::size_t i) const { return data()[i]; }
  const syntax::AstExpr& back() const { return data()[size_ - 1]; }

 private:
  static constexpr std::size_t INLINE = 4;
  const syntax::AstExpr* inline_items() const {
    return std::launder(reinterpret_cast<const syntax::AstExpr*>(inline_));
  }
  const syntax::AstExpr* data() const { return spilled_.empty() ? inline_items() : spilled_.data(); }

  alignas(syntax::AstExpr) unsigned char inline_[INLINE * sizeof(syntax::AstExpr)];
  std::vector<syntax::AstExpr> spilled_;
  std::size_t size_ = 0;
};

// `select(N, ...)` with a number literal N: N.
std::optional<std::uint64_t> select_vararg_position(const syntax::AstExpr& value);

// Value k >= 1 of a final `...`: at file level the second value is a fresh add-on
// namespace table; otherwise VarargValue(k), noted with its scope.
ExprId further_vararg_value(AnalysisContext& ctx, std::uint64_t k, bool file_level, ScopeIndex scope);

// The symbols that took results of one call, and the call's range.
struct Correlations {
  CorrelatedReturn record;
  // Adds (result index, symbol) when the value is a Call.
  void note(const AnalysisData& data, ExprId value, SymbolIndex symbol);
  // Two or more: each symbol maps to the whole list.
  void commit(AnalysisContext& ctx) const;
};

// A class declared on the statement over a value: the class table takes the fields
// of the value's table, or of a setmetatable call's first argument.
void merge_value_into_class(AnalysisContext& ctx, TableIndex class_table, ExprId value);

// The class table the block's `---@class` (or a class comment above the statement) declares;
// `tokens` is the statement's token span.
std::optional<TableIndex> statement_class_table(const AnalysisData& data, const StatementDocs& docs,
                                                const syntax::SyntaxNode& statement,
                                                const std::optional<syntax::TokenSpan>& tokens);

}  // namespace orvane::engine::analysis::ir
