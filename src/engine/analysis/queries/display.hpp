// Type display: the one writer of types for users, and the display types of
// expressions and fields it is built on. Everything here only reads the analysis.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/queries/join_with_comma.hpp"
#include "engine/analysis/visited_set.hpp"
#include "engine/analysis/resolve_result.hpp"

namespace orvane::engine::analysis::queries {

using model::ExprId;
using model::FieldInfo;
using model::FunctionIndex;
using model::TableIndex;

// The stored type of an expression: a finished analysis's compacted list, or type
// resolution's memo while the analysis is still being built (an entry counts only
// while its stamp is the memo's current one).
class ResolvedTypeView {
 public:
  ResolvedTypeView() = default;
  explicit ResolvedTypeView(std::span<const std::optional<core::ValueType>> compacted) : compacted_(compacted) {}
  ResolvedTypeView(std::span<const MemoEntry> memo, std::uint32_t stamp) : memo_(memo), stamp_(stamp) {}

  // The compacted list (empty for a memo view).
  std::span<const std::optional<core::ValueType>> compacted() const { return compacted_; }

  const core::ValueType* find(ExprId expr) const {
    const std::uint64_t i = expr.value();
    if (i < compacted_.size()) return compacted_[i] ? &*compacted_[i] : nullptr;
    if (i < memo_.size() && memo_[i].stamp == stamp_ && stamp_ != 0) return &memo_[i].type;
    return nullptr;
  }

 private:
  std::span<const std::optional<core::ValueType>> compacted_;
  std::span<const MemoEntry> memo_;
  std::uint32_t stamp_ = 0;
};

// Type-variable name to the type it is bound to: a few entries, looked up by exact name.
class GenericBindings {
 public:
  GenericBindings() = default;
  GenericBindings(std::initializer_list<std::pair<std::string, core::ValueType>> entries) {
    for (const auto& [name, type] : entries) set(name, type);
  }
  // A name bound again takes the new type.
  void set(std::string name, core::ValueType type) {
    for (auto& entry : entries_)
      if (entry.first == name) {
        entry.second = std::move(type);
        return;
      }
    entries_.emplace_back(std::move(name), std::move(type));
  }
  const core::ValueType* find(std::string_view name) const {
    for (const auto& entry : entries_)
      if (entry.first == name) return &entry.second;
    return nullptr;
  }
  bool empty() const noexcept { return entries_.empty(); }
  std::span<const std::pair<std::string, core::ValueType>> entries() const noexcept { return entries_; }
  std::size_t size() const noexcept { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, core::ValueType>> entries_;
};

// ---- display types
// The type shown for an expression: its stored type, else a walk over the expression
// tables (depth limit 20,000; the visited set holds the expressions on the walk's path).
std::optional<core::ValueType> display_type_of_expr(const AnalysisData& data, ResolvedTypeView resolved,
                                                    ExprId expr, VisitedSet& visited, std::uint64_t depth);
std::optional<core::ValueType> display_type_of_expr(const FileAnalysis& data, ExprId expr, VisitedSet& visited,
                                                    std::uint64_t depth);
// display_type_of_expr from a fresh visited set at depth 0.
std::optional<core::ValueType> expr_display_type(const AnalysisData& data, ResolvedTypeView resolved, ExprId expr);
// With the stored types of `data`, through the memo of a finished analysis's open scope.
std::optional<core::ValueType> expr_display_type(const AnalysisData& data, ExprId expr);
// True when `expr_display_type(data, expr)` is sure to show no type, or one that is neither a
// secret nor a union with a member holding one: answered from the stored, kept and leaf types
// and a field access's declared fields, without a walk. False when unsure.
bool display_surely_not_secret(const AnalysisData& data, ExprId expr);

// The type shown for a field.
std::optional<core::ValueType> field_display_type(const AnalysisData& data, const FieldInfo& field);
// The text shown for a field's type; the type itself is written at depth + 1.
std::string field_type_text(const AnalysisData& data, const FieldInfo& field, std::uint64_t depth);

// ---- texts
// A nested type is written at depth + 1; "?" from depth 9; tables and shapes are spelled
// out only below depth 5.
std::string type_to_text(const AnalysisData& data, const core::ValueType& type, std::uint64_t depth);
// The short text of inlay hints and the call-operator display.
std::string compact_type_text(const AnalysisData& data, const core::ValueType& type);
// type_to_text with type variables replaced by what they are bound to.
std::string type_text_with_bindings(const AnalysisData& data, const core::ValueType& type, std::uint64_t depth,
                                    const GenericBindings& bindings);
// The one-line "fun(...)" text of a function.
std::string function_text(const AnalysisData& data, FunctionIndex function, std::uint64_t depth,
                          const GenericBindings* bindings = nullptr);
// The return texts of a function at a depth: the one rule for inline text, hover and
// the documentation writer.
std::vector<std::string> function_signature_text(const AnalysisData& data, FunctionIndex function,
                                                 std::uint64_t depth, const GenericBindings* bindings = nullptr);

// The type of a function's return slot at an index is call resolution's
// `inferred_return_type` (engine/analysis/resolve_call/call_resolution.hpp).

}  // namespace orvane::engine::analysis::queries
