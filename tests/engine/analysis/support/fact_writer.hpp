// Test helper standing in for narrowing: records flow facts in a ScopeFacts block
// the way the narrowing writers do, optionally with the offset a fact starts at.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/scope_facts.hpp"

namespace orvane::engine::analysis::testing {

using namespace model;

// Gives tests a chainable writer over a ScopeFacts block that it refers to but does not own, so
// the block must outlive the writer. Calls write straight through with no closing step, which is
// why a temporary writer is enough. Facts that may concern a field path take a FactTarget, made
// with sym or path, and the others take a plain SymbolIndex.
class FactWriter {
 public:
  explicit FactWriter(ScopeFacts& facts) : facts_(facts) {}

  FactWriter& non_nil(ScopeIndex scope, FactTarget target, std::optional<TextSize> from = std::nullopt);
  FactWriter& truthy(ScopeIndex scope, FactTarget target, std::optional<TextSize> from = std::nullopt);
  FactWriter& falsy(ScopeIndex scope, SymbolIndex symbol, std::optional<TextSize> from = std::nullopt);
  FactWriter& narrowed(ScopeIndex scope, FactTarget target, core::ValueType type,
                       std::optional<TextSize> from = std::nullopt);
  FactWriter& excluded(ScopeIndex scope, FactTarget target, core::ValueType type,
                       std::optional<TextSize> from = std::nullopt);
  FactWriter& type_fact(ScopeIndex scope, SymbolIndex symbol, core::ValueType type,
                        std::optional<TextSize> from = std::nullopt);
  // The four methods from here on leave fact_starts alone; the offset given to reassigned is the
  // value of the fact and not its start.
  FactWriter& class_fact(ScopeIndex scope, FactTarget target, ExprId witness);
  FactWriter& class_eq(ScopeIndex scope, SymbolIndex symbol, std::string class_name);
  FactWriter& comparison(ScopeIndex scope, SymbolIndex symbol, OperatorCode op, std::string number);
  FactWriter& reassigned(ScopeIndex scope, SymbolIndex symbol, TextSize offset);

 private:
  void start(ScopeIndex scope, ScopeFactKind kind, const FactTarget& target, std::optional<TextSize> from);
  // Being a reference, it makes copies of a writer share the same block.
  ScopeFacts& facts_;
};

// `a.b.c` as a fact target.
inline FactTarget path(SymbolIndex root, std::vector<std::string> names) { return FactTarget::path(root, std::move(names)); }
inline FactTarget sym(SymbolIndex symbol) { return FactTarget::symbol(symbol); }

}  // namespace orvane::engine::analysis::testing
