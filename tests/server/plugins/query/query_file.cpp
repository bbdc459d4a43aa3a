// The snippet analysis behind the query tests.
#include "server/plugins/query/query_file.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::plugins::query::testing {

namespace {

// Parses and analyses a Lua snippet when a QueryFile is built, then answers lookups from the
// stored analysis. A lookup returns a position or id that the query functions take. One that finds
// nothing records a test failure and returns the all-ones number, so the test goes on with an id
// that matches no entry.
analysis::FileAnalysis analyse_snippet(std::string_view source, engine::analysis::model::StoreRef store) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  return engine::analysis::pipeline::analyze_file(tree, std::move(store), engine::analysis::ir::AnalysisOptions{});
}

}  // namespace

engine::analysis::model::StoreRef plain_store() {
  static const engine::analysis::model::StoreRef store = engine::analysis::testing::TestStoreBuilder().build();
  return store;
}

QueryFile::QueryFile(std::string_view source) : QueryFile(source, plain_store()) {}

// The snapshot is a view of file_, so file_ has to be declared, and thus initialised, before
// snapshot_.
QueryFile::QueryFile(std::string_view source, engine::analysis::model::StoreRef store)
    : text_(source), file_(analyse_snippet(source, std::move(store))), snapshot_(build_plugin_snapshot(file_, nullptr)) {}

std::uint64_t QueryFile::symbol(std::string_view name, std::size_t nth) const {
  for (std::uint64_t p = 0; p < file_.symbols.size(); ++p) {
    const std::string* text = file_.symbols[p].name.text();
    // nth counts down on matching names alone: with nth 1 the first match leaves 0 and the second
    // is returned.
    if (text && *text == name && nth-- == 0) return p;
  }
  ADD_FAILURE() << "no symbol " << name;
  return ~std::uint64_t{0};
}

std::uint64_t QueryFile::init_of(std::string_view name, std::size_t nth) const {
  const std::uint64_t p = symbol(name, nth);
  // The bound check comes first because symbol() may have returned all ones, which must not index
  // the list.
  if (p >= file_.symbols.size() || !file_.symbols[p].versions.front().source) {
    ADD_FAILURE() << name << " has no initial value";
    return ~std::uint64_t{0};
  }
  return file_.symbols[p].versions.front().source->value();
}

std::uint64_t QueryFile::function_literal(std::size_t nth) const {
  for (std::uint64_t e = 0; e < file_.exprs.size(); ++e)
    if (const auto* literal = file_.exprs[e].as<model::Expr::FunctionLiteral>(); literal && nth-- == 0)
      return literal->function.value();
  ADD_FAILURE() << "no function literal";
  return ~std::uint64_t{0};
}

std::string QueryFile::text_of(model::TextRange range) const {
  // The end is exclusive, so it may equal the text size; an inverted range would wrap the
  // subtraction below.
  if (range.start > range.end || range.end > text_.size()) return "<bad range>";
  return text_.substr(range.start, range.end - range.start);
}

}  // namespace orvane::server::plugins::query::testing
