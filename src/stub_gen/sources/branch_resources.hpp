// The resource-repository files of every branch, the branch differences computed from
// them, and the download of one resource file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/sources/git.hpp"
#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

struct BranchResources {
  std::vector<std::string> apis_to_generate;
  std::vector<std::string> framexml_to_generate;
  std::vector<std::pair<std::string, std::string>> widget_methods_to_generate;
  NameSet defined_names;
  // Returned empty; the regeneration fills it with the override stubs' class names.
  NameSet override_classes;
  // "{branch}/{file}" of every download that gave nothing.
  std::vector<std::string> failed_sources;
  NameSet retail_names;
  NameSet retail_global_api;
  FlavorMap flavor_map;
};

// The widget class and the names of its documented methods.
using DocumentedWidgetMethods = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A widget class to the names of its methods, as one branch's WidgetAPI.lua lists them.
using WidgetMethodMap = std::map<std::string, NameSet, std::less<>>;

// Downloads every branch's GlobalAPI.lua, FrameXML.lua and WidgetAPI.lua and derives the
// flavor map, the classic-only lists and the failed downloads; writes no file.
BranchResources fetch_branch_resources(const StubSources& sources, const std::filesystem::path& combined_dir,
                                       const NameSet& api_function_names,
                                       const DocumentedWidgetMethods& documented_widget_methods,
                                       const NameSet& tooltip_method_keys, const BranchCommits& resource_commits,
                                       const HttpSettings& settings = default_http_settings());

// The text of `file` at the commit of `branch` (retried as every GET), or the download's
// failure; a branch that was not resolved is an internal error.
platform::Result<std::string> resource_file_url(const StubSources& sources, const BranchCommits& resource_commits,
                                                std::string_view branch, std::string_view file,
                                                const HttpSettings& settings = default_http_settings());

// The double-quoted names and dotted paths of one resource list; empty (and an error
// line) when the download fails.
NameSet fetch_resource_file(const StubSources& sources, const BranchCommits& resource_commits,
                            std::string_view branch, std::string_view file,
                            const HttpSettings& settings = default_http_settings());

// The widget classes of a branch's WidgetAPI.lua text and their methods.
WidgetMethodMap parse_widget_api(std::string_view text);

// parse_widget_api of the branch's download; empty (and an error line) when it fails.
WidgetMethodMap fetch_widget_api(const StubSources& sources, const BranchCommits& resource_commits,
                                 std::string_view branch, const HttpSettings& settings = default_http_settings());

}  // namespace orvane::stub_gen
