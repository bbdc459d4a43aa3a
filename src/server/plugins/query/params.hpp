// A method's parameters as a plug-in sees them, and the comparisons each is tested with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/plugins/query/calls.hpp"
#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

struct ParamDescription {
  std::optional<std::string> type_name;
  std::string name;
  std::uint64_t symbol = 0;
  std::uint64_t position = 0;
  bool nilable = false;
};

struct ParamComparison {
  std::optional<LiteralValue> literal;
  // The whole `==` or `~=` expression.
  model::TextRange range;
};

// Parameter `position` of function `function`: its name, declared type text and whether it
// may be nil; nothing for a position outside either list or an unnamed symbol.
std::optional<ParamDescription> describe_param(const PluginSnapshot& snapshot, std::uint64_t function,
                                               std::uint64_t position);

// Every `==` and `~=` with a plain reference to the symbol on one side, in recorded order,
// with the other side's literal when it has one.
std::vector<ParamComparison> param_comparisons(const PluginSnapshot& snapshot, std::uint64_t symbol);

}  // namespace orvane::server::plugins::query
