// The constructor method names of every file table, indexed once: a method definition
// asks whether its name is some table's constructor without visiting every table.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::ir {

class ConstructorNameIndex {
 public:
  // Some file table lists the name among its constructor method names. Tables appended
  // since the last question are read first.
  bool contains(const AnalysisData& data, std::string_view name);
  // A name added to a table already read.
  void add(std::string_view name) { names_.insert(std::string(name)); }

 private:
  StringSet names_;
  std::size_t tables_read_ = 0;
};

// The same answer by visiting every file table (the index's reference).
bool any_table_has_constructor_name(const AnalysisData& data, std::string_view name);

}  // namespace orvane::engine::analysis::ir
