// The resource downloads: one file at a branch's commit; the branch record is not
// filled in yet, so it is empty and fetches nothing.
#include "stub_gen/sources/branch_resources.hpp"

#include "stub_gen/orchestrate/run_endings.hpp"
#include "stub_gen/sources/http_retry.hpp"

namespace orvane::stub_gen {

namespace {

void replace_resource_placeholder(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

BranchResources fetch_branch_resources(const StubSources&, const std::filesystem::path&, const NameSet&,
                                       const DocumentedWidgetMethods&, const NameSet&, const BranchCommits&) {
  return {};
}

platform::Result<std::string> resource_file_url(const StubSources& sources, const BranchCommits& resource_commits,
                                                std::string_view branch, std::string_view file) {
  const std::string* commit = nullptr;
  for (const auto& [name, hash] : resource_commits) {
    if (name == branch) commit = &hash;
  }
  if (commit == nullptr) internal_error(std::string(branch) + " is not one of RESOURCE_BRANCHES");
  std::string url = sources.resource_url_template;
  replace_resource_placeholder(url, "{commit}", *commit);
  replace_resource_placeholder(url, "{file}", file);
  return http_get_with_retry(url);
}

}  // namespace orvane::stub_gen
