// One reported problem of a file, with its further related locations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::diagnostic_codes {

// LSP severity numbering.
inline constexpr std::uint32_t SEVERITY_ERROR = 1;
inline constexpr std::uint32_t SEVERITY_WARNING = 2;
inline constexpr std::uint32_t SEVERITY_INFORMATION = 3;
inline constexpr std::uint32_t SEVERITY_HINT = 4;

struct RelatedInfo {
  std::string message;
  // Absent: the diagnostic's own file.
  std::optional<std::filesystem::path> file;
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  bool operator==(const RelatedInfo&) const = default;
};

struct Diagnostic {
  std::string message;
  std::vector<RelatedInfo> related;
  // Points into static storage: a code table entry, SYNTAX_ERROR_CODE, or a
  // string the producer keeps alive for the whole process.
  std::string_view code;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint32_t severity = SEVERITY_WARNING;

  bool operator==(const Diagnostic&) const = default;
};

}  // namespace orvane::engine::diagnostic_codes
