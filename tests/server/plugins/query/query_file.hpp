// Test helper: a Lua snippet analysed by the engine, with its plug-in snapshot and lookups
// by name for the query tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query::testing {

class QueryFile {
 public:
  explicit QueryFile(std::string_view source);
  QueryFile(std::string_view source, engine::analysis::model::StoreRef store);
  QueryFile(const QueryFile&) = delete;
  QueryFile& operator=(const QueryFile&) = delete;

  const PluginSnapshot& snapshot() const { return snapshot_; }
  const analysis::FileAnalysis& file() const { return file_; }
  // For tests that shape a record the analysis would not make; the snapshot reads it too.
  analysis::FileAnalysis& edit_file() { return file_; }
  const std::string& text() const { return text_; }

  // The `nth` symbol named `name` (any scope), in list order; fails the test when absent.
  std::uint64_t symbol(std::string_view name, std::size_t nth = 0) const;
  // The value expression of the named symbol's first version.
  std::uint64_t init_of(std::string_view name, std::size_t nth = 0) const;
  // The function of the `nth` function literal among the expressions.
  std::uint64_t function_literal(std::size_t nth = 0) const;
  // The source text a range covers.
  std::string text_of(model::TextRange range) const;

 private:
  std::string text_;
  analysis::FileAnalysis file_;
  PluginSnapshot snapshot_;
};

// A store with nothing in it but the empty `_G`.
engine::analysis::model::StoreRef plain_store();

}  // namespace orvane::server::plugins::query::testing
