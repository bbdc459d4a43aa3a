// The writer files behind a deferred key and their discovery analyses.
#include "engine/analysis/deferred/writer_groups.hpp"

namespace orvane::engine::analysis::deferred {

std::vector<std::string> files_of_key(const model::PreResolvedGlobals& index, const DeferredKey& key) {
  if (key.is_file()) return {key.text};
  std::vector<std::string> out;
  const auto it = index.class_writer_files.find(key.text);
  if (it == index.class_writer_files.end()) return out;
  out.reserve(it->second.size());
  for (const model::WriterEntry& writer : it->second) out.push_back(writer.path);
  return out;
}

}  // namespace orvane::engine::analysis::deferred
