// Finds the structure transclusions in the texts of the exported wiki pages.
#include "stub_gen/wiki/structure_references.hpp"

#include "platform/regex.hpp"

namespace orvane::stub_gen {

std::unordered_set<std::string> wiki_structure_references(const TextMap& pages) {
  const platform::Regex transclusion(R"re(\{\{:Struct(?:ure)? (\w+))re");
  std::unordered_set<std::string> names;
  for (const auto& [title, text] : pages) {
    for (const platform::RegexMatch& match : transclusion.find_all(text)) {
      if (std::optional<std::string_view> name = match.group(1)) names.emplace(*name);
    }
  }
  return names;
}

}  // namespace orvane::stub_gen
