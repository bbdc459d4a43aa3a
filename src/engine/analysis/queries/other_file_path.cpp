// Whether a path names a file other than the one analysed.
#include "engine/analysis/queries/other_file_path.hpp"

#include "core/path_key.hpp"

namespace orvane::engine::analysis::queries {

std::optional<std::string> other_file_path(const AnalysisData& data, std::string_view path) {
  if (data.current_path && core::path_key_equal(*data.current_path, path)) return std::nullopt;
  return std::string(path);
}

}  // namespace orvane::engine::analysis::queries
