// CheckStats: the counters of `check`, per file and for the whole run.
#pragma once

#include <cstdint>

namespace orvane::cli {

struct CheckStats {
  std::uint64_t files = 0;
  std::uint64_t lines = 0;
  std::uint64_t functions = 0;
  std::uint64_t annotated_functions = 0;
  std::uint64_t classes = 0;
  std::uint64_t symbols = 0;
  std::uint64_t resolved_symbols = 0;
  // Errors also count failed configuration loads and files whose analysis failed.
  std::uint64_t errors = 0;
  // Warnings also count configuration problems.
  std::uint64_t warnings = 0;
  // Hints are counted whether they are printed or not.
  std::uint64_t hints = 0;
  std::uint64_t library_skipped = 0;

  CheckStats& operator+=(const CheckStats& other) {
    files += other.files;
    lines += other.lines;
    functions += other.functions;
    annotated_functions += other.annotated_functions;
    classes += other.classes;
    symbols += other.symbols;
    resolved_symbols += other.resolved_symbols;
    errors += other.errors;
    warnings += other.warnings;
    hints += other.hints;
    library_skipped += other.library_skipped;
    return *this;
  }
  friend bool operator==(const CheckStats&, const CheckStats&) = default;
};

}  // namespace orvane::cli
