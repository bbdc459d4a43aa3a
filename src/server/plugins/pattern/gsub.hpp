// gsub over byte strings: the substitution loop, replacement strings, the 32 MiB result cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/plugins/pattern/match_state.hpp"
#include "server/plugins/pattern/pattern_result.hpp"

namespace orvane::server::plugins {

// One match as a replacement table or function sees it. Its captures are read on demand, so that
// a capture's fault ("unfinished capture") is raised only when a value needs it, as for the
// interpreter's own gsub.
class GsubMatch {
 public:
  GsubMatch(const MatchState& ms, const char* s, const char* e) : ms_(ms), s_(s), e_(e) {}
  std::string_view subject() const { return {ms_.src_init, static_cast<std::size_t>(ms_.src_end - ms_.src_init)}; }
  std::string_view whole() const { return {s_, static_cast<std::size_t>(e_ - s_)}; }
  // The first capture, or the whole match: a table's key.
  PatternResult<CaptureValue> first() const;
  // Every capture, or the whole match: a function's arguments.
  PatternResult<std::vector<CaptureValue>> all() const;

 private:
  const MatchState& ms_;
  const char* s_;
  const char* e_;
};

// What a table or function gave for a match: keep the matched text, append a text, or fail.
struct GsubKeep {};
using GsubValue = std::variant<GsubKeep, std::string, LuaError>;

// The interpreter's side of a gsub call; the engine holds no interpreter.
class GsubCallbacks {
 public:
  virtual ~GsubCallbacks() = default;
  // The replacement of one match when the replacement is a table or a function.
  virtual GsubValue value_for_match(const GsubMatch& match) {
    (void)match;
    return GsubKeep{};
  }
  // The result buffer grows from `from_bytes` to `to_bytes` of capacity; an error refuses it and
  // ends the call.
  virtual std::optional<LuaError> result_grows(std::size_t from_bytes, std::size_t to_bytes) {
    (void)from_bytes;
    (void)to_bytes;
    return std::nullopt;
  }
};

struct GsubRequest {
  std::string_view subject;
  std::string_view pattern;
  // The replacement string (a number already written as one); absent, each match asks
  // GsubCallbacks::value_for_match.
  std::optional<std::string_view> replacement_text;
  // Absent: the subject's length + 1. A given one counts by its low 32 bits read as signed.
  std::optional<std::int64_t> max_substitutions;
};

struct GsubResult {
  std::string text;
  std::int64_t substitutions = 0;
};

PatternResult<GsubResult> substitute_pattern(const GsubRequest& request, RunLimits& limits, GsubCallbacks& callbacks);

}  // namespace orvane::server::plugins
