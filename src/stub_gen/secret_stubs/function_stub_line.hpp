// The one-line function definitions of stub files, and the line model the in-place
// secret-value editors share.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

struct FunctionStubLine {
  std::string name;
  std::vector<std::string> params;
  friend bool operator==(const FunctionStubLine&, const FunctionStubLine&) = default;
};

// "function Name(params" at the first column; nothing for any other line.
std::optional<FunctionStubLine> parse_function_stub_line(std::string_view line);

// A line of at least 3 bytes that begins with "---".
inline bool is_stub_doc_line(std::string_view line) { return line.size() >= 3 && line.substr(0, 3) == "---"; }

// A stub file read whole as UTF-8 and split at "\n" (a "\r" before it dropped with it).
struct StubFileLines {
  std::vector<std::string> lines;
  bool final_line_end = false;
};
std::optional<StubFileLines> read_stub_file_lines(const std::filesystem::path& path);

// `lines` joined with "\n" (and one more when `final_line_end`), replacing the file
// whole; the system's error text on failure.
std::optional<std::string> write_stub_file_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                                 bool final_line_end);

}  // namespace orvane::stub_gen
