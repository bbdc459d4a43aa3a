// Test helper: the IR build of a snippet.
#include "ir_fixture.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/ir/dump_ir.hpp"
#include "platform/text_sink.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {

// Parses a snippet into a shared syntax tree, runs the IR build over it and wraps the resulting
// context in a Built, whose helpers answer from that context.
std::optional<TableIndex> Built::class_table(std::string_view name) const {
  const TableIndex* id = ctx.classes.get(name);
  return id ? std::optional<TableIndex>(*id) : std::nullopt;
}

std::string Built::field_names(TableIndex table) const {
  std::string out;
  for (const auto& [name, field] : ctx.table(table).fields) out += (out.empty() ? "" : " ") + name;
  return out;
}

Built build(std::string_view source, StoreRef store, ir::AnalysisOptions options, const ir::IrBuildHooks& hooks) {
  // The tree is shared and const, and the local handle is moved into the build.
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  return Built{ir::build_ir(std::move(tree), std::move(store), std::move(options), hooks)};
}

std::string dump_text(const AnalysisContext& ctx) {
  platform::StringSink sink;
  // The expectation is not fatal: after a failed dump the caller still gets what reached the sink.
  EXPECT_TRUE(ir::dump_ir(ctx, sink));
  return sink.take();
}

}  // namespace orvane::engine::analysis::testing
