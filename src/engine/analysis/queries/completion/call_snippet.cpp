// Call snippets: a function's required parameters as numbered placeholders.
#include "engine/analysis/queries/completion/call_snippet.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvane::engine::analysis::queries {

std::optional<std::string> call_snippet(const AnalysisData& data, std::string_view name, FunctionIndex function,
                                        bool is_method) {
  const Function& f = data.function(function);
  const std::size_t pairs = std::min(f.args.size(), f.param_optional.size());
  std::size_t first = 0;
  if (is_method && pairs > 0) {
    const std::string* self = data.symbol(f.args[0]).name.text();
    if (self && *self == "self") first = 1;
  }
  std::vector<std::pair<std::string_view, bool>> params;
  for (std::size_t i = first; i < pairs; ++i) {
    const std::string* text = data.symbol(f.args[i]).name.text();
    if (!text || text->empty()) continue;
    params.emplace_back(*text, f.param_optional[i]);
  }
  while (!params.empty() && params.back().second) params.pop_back();
  if (params.empty() && !f.is_vararg) return std::nullopt;

  std::string out(name);
  out += '(';
  std::size_t number = 0;
  for (const auto& [param, optional] : params) {
    if (number > 0) out += ", ";
    out += "${" + std::to_string(++number) + ":";
    out += param;
    out += '}';
  }
  if (f.is_vararg) {
    if (number > 0) out += ", ";
    out += "${" + std::to_string(++number) + ":...}";
  }
  out += ')';
  return out;
}

}  // namespace orvane::engine::analysis::queries
