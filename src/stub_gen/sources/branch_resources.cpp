// The resource downloads of every branch and what the regeneration derives from them:
// the flavor map, the classic-only lists and the failed downloads.
#include "stub_gen/sources/branch_resources.hpp"

#include <algorithm>
#include <functional>

#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "stub_gen/orchestrate/run_endings.hpp"
#include "stub_gen/shared_pieces.hpp"
#include "stub_gen/sources/fan_out.hpp"
#include "stub_gen/sources/http_retry.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace {

void replace_resource_placeholder(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// An error or sign-in page served in place of the file: its quoted attribute values would
// pass for names, so it counts as a failed download.
bool looks_like_html_page(std::string_view body) {
  const std::size_t start = body.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  std::string head(body.substr(start, 14));
  for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return head.starts_with("<!doctype html") || head.starts_with("<html");
}

// Every character a letter or digit in the Unicode sense (and at least one).
bool is_widget_class_word(std::string_view word) {
  if (word.empty()) return false;
  for (std::size_t at = 0; at < word.size();) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(word, at);
    const char32_t c = decoded.code_point;
    if (!decoded.valid || !(c == U'_' || syntax::unicode::is_alphabetic(c) || syntax::unicode::is_numeric(c))) {
      return false;
    }
    at += decoded.length;
  }
  return true;
}

// The first word of a trimmed line: up to its first white-space character.
std::string_view widget_header_word(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(line, at);
    if (syntax::unicode::is_white_space(decoded.code_point)) return line.substr(0, at);
    at += std::max<std::uint32_t>(1, decoded.length);
  }
  return line;
}

// Names of `sets` that `excluded` lacks, each once, in byte order.
std::vector<std::string> names_outside(const std::vector<const NameSet*>& sets, const NameSet& excluded) {
  NameSet found;
  for (const NameSet* set : sets) {
    for (const std::string& name : *set) {
      if (!excluded.contains(name)) found.insert(name);
    }
  }
  return {found.begin(), found.end()};
}

const WidgetMethodMap::mapped_type* widget_methods_in(const WidgetMethodMap& map, std::string_view widget) {
  const auto found = map.find(widget);
  return found == map.end() ? nullptr : &found->second;
}

// "{widget}:{method}" of every documented method, under its class and under the one live
// widget that lists a method of the class when only one does.
NameSet documented_widget_method_keys(const DocumentedWidgetMethods& documented, const WidgetMethodMap& live) {
  NameSet keys;
  for (const auto& [widget_class, methods] : documented) {
    NameSet owners{widget_class};
    for (const std::string& method : methods) {
      const std::string* only_holder = nullptr;
      std::size_t holders = 0;
      for (const auto& [widget, widget_methods] : live) {
        if (!widget_methods.contains(method)) continue;
        ++holders;
        only_holder = &widget;
      }
      if (holders == 1) owners.insert(*only_holder);
    }
    for (const std::string& owner : owners) {
      for (const std::string& method : methods) keys.insert(owner + ":" + method);
    }
  }
  return keys;
}

}  // namespace

platform::Result<std::string> resource_file_url(const StubSources& sources, const BranchCommits& resource_commits,
                                                std::string_view branch, std::string_view file,
                                                const HttpSettings& settings) {
  const std::string* commit = nullptr;
  for (const auto& [name, hash] : resource_commits) {
    if (name == branch) commit = &hash;
  }
  if (commit == nullptr) internal_error(std::string(branch) + " is not one of RESOURCE_BRANCHES");
  std::string url = sources.resource_url_template;
  replace_resource_placeholder(url, "{commit}", *commit);
  replace_resource_placeholder(url, "{file}", file);
  platform::Result<std::string> text = http_get_with_retry(url, settings);
  if (text.ok() && looks_like_html_page(text.value())) {
    return platform::Failure{url + ": an HTML page, not a resource file"};
  }
  return text;
}

NameSet fetch_resource_file(const StubSources& sources, const BranchCommits& resource_commits,
                            std::string_view branch, std::string_view file, const HttpSettings& settings) {
  static const platform::Regex quoted_name(R"re("([\w.]+)")re");
  platform::Result<std::string> text = resource_file_url(sources, resource_commits, branch, file, settings);
  if (!text.ok()) {
    platform::log_error(STUB_GEN_SOURCES_LOG_TARGET,
                        "FAILED to fetch {} from {}: {} — flavor masks would be wrong, the regen will abort", file,
                        branch, text.failure().message);
    return {};
  }
  NameSet names;
  collect_first_captures_lenient(quoted_name, {std::string_view(text.value())}, names);
  return names;
}

WidgetMethodMap parse_widget_api(std::string_view text) {
  WidgetMethodMap widgets;
  NameSet* current = nullptr;
  bool in_methods = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t indent = 0;
    while (indent < line.size() && line[indent] == '\t') ++indent;
    const std::string_view trimmed = syntax::unicode::trim_white_space(line);
    if (indent == 1 && trimmed.ends_with('{') && trimmed.find(" = ") != std::string_view::npos) {
      const std::string_view word = widget_header_word(trimmed);
      if (is_widget_class_word(word)) {
        // A repeated header keeps what the earlier one listed.
        current = &widgets.try_emplace(std::string(word)).first->second;
        in_methods = false;
      }
    } else if (indent == 2) {
      in_methods = trimmed == "methods = {";
    } else if (indent == 3 && in_methods && trimmed.starts_with('"')) {
      const std::string_view rest = trimmed.substr(1);
      const std::string_view name = rest.substr(0, rest.find('"'));
      if (!name.empty() && current != nullptr) current->emplace(name);
    }
  }
  return widgets;
}

WidgetMethodMap fetch_widget_api(const StubSources& sources, const BranchCommits& resource_commits,
                                 std::string_view branch, const HttpSettings& settings) {
  platform::Result<std::string> text = resource_file_url(sources, resource_commits, branch, "WidgetAPI.lua", settings);
  if (!text.ok()) {
    platform::log_error(STUB_GEN_SOURCES_LOG_TARGET,
                        "FAILED to fetch WidgetAPI.lua from {}: {} — classic-only widget methods would be wrong, the "
                        "regen will abort",
                        branch, text.failure().message);
    return {};
  }
  return parse_widget_api(text.value());
}

BranchResources fetch_branch_resources(const StubSources& sources, const std::filesystem::path& combined_dir,
                                       const NameSet& api_function_names,
                                       const DocumentedWidgetMethods& documented_widget_methods,
                                       const NameSet& tooltip_method_keys, const BranchCommits& resource_commits,
                                       const HttpSettings& settings) {
  static constexpr std::string_view LIST_FILES[] = {"GlobalAPI.lua", "FrameXML.lua"};
  BranchResources out;

  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "Downloading BlizzardInterfaceResources (parallel)...");
  struct ListJob {
    std::string_view branch;
    std::string_view file;
  };
  std::vector<ListJob> list_jobs;
  for (std::string_view file : LIST_FILES) {
    for (std::string_view branch : RESOURCE_BRANCHES) list_jobs.push_back({branch, file});
  }
  std::vector<std::function<NameSet()>> jobs;
  for (const ListJob& job : list_jobs) {
    jobs.emplace_back([&, job] { return fetch_resource_file(sources, resource_commits, job.branch, job.file, settings); });
  }
  const std::vector<NameSet> lists = fetch_each_in_parallel(jobs);
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (lists[i].empty()) out.failed_sources.push_back(std::string(list_jobs[i].branch) + "/" + std::string(list_jobs[i].file));
  }
  // RESOURCE_BRANCHES order: live, classic_era, classic, forever.
  const NameSet& g_live = lists[0];
  const NameSet& g_classic_era = lists[1];
  const NameSet& g_classic = lists[2];
  const NameSet& g_forever = lists[3];
  const NameSet& f_live = lists[4];
  const NameSet& f_classic_era = lists[5];
  const NameSet& f_classic = lists[6];
  const NameSet& f_forever = lists[7];

  out.retail_names = g_live;
  out.retail_names.insert(f_live.begin(), f_live.end());
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Retail globals from BlizzardInterfaceResources: {} names",
                     out.retail_names.size());
  out.retail_global_api = g_live;

  // A documented name that some classic list has is retail too, though live's list lacks it.
  NameSet retail = g_live;
  for (const std::string& name : api_function_names) {
    if (g_classic.contains(name) || g_classic_era.contains(name) || g_forever.contains(name)) retail.insert(name);
  }
  out.flavor_map = build_flavor_map({{retail, core::FlavorSet::retail(), f_live},
                                     {g_classic, core::FlavorSet::classic(), f_classic},
                                     {g_classic_era, core::FlavorSet::classic_era(), f_classic_era},
                                     {g_forever, core::FlavorSet::forever(), f_forever}});
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Flavor map: {} non-universal entries", out.flavor_map.size());

  const std::vector<std::string> classic_apis = names_outside({&g_classic_era, &g_classic, &g_forever}, retail);
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Found {} classic-only APIs", classic_apis.size());
  const std::vector<std::string> classic_framexml = names_outside({&f_classic_era, &f_classic, &f_forever}, f_live);
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Found {} classic-only FrameXML functions", classic_framexml.size());

  // One walk of the stub folder gathers the three name sets the steps below consult.
  static const platform::Regex function_line(R"((?m)^function ([\w.]+)\s*\()");
  static const platform::Regex assignment_line(R"((?m)^([\w.]+)\s*=\s*)");
  static const platform::Regex widget_method_line(R"((?m)^function (\w+:\w+)\s*\()");
  NameSet defined_functions;
  NameSet existing_widget_methods;
  const std::vector<std::string> skipped = {"ClassicGlobals.lua", "Wiki.lua", "Enum.lua", "CVar.lua", "Event.lua"};
  for_each_lua_file_text(combined_dir, skipped, [&](std::string_view text) {
    collect_single_regex_captures{function_line, defined_functions}(text);
    collect_regex_captures{function_line, assignment_line, out.defined_names}(text);
    collect_single_regex_captures{widget_method_line, existing_widget_methods}(text);
  });
  for (const std::string& name : classic_apis) {
    if (!defined_functions.contains(name)) out.apis_to_generate.push_back(name);
  }
  for (const std::string& name : classic_framexml) {
    if (!defined_functions.contains(name)) out.framexml_to_generate.push_back(name);
  }
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  {} APIs to generate, {} FrameXML", out.apis_to_generate.size(),
                     out.framexml_to_generate.size());

  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "Downloading WidgetAPI.lua for all branches (parallel)...");
  const std::vector<WidgetMethodMap> widget_maps = fetch_in_parallel(
      [&](std::string_view branch) { return fetch_widget_api(sources, resource_commits, branch, settings); });
  for (std::size_t i = 0; i < widget_maps.size(); ++i) {
    if (widget_maps[i].empty()) out.failed_sources.push_back(std::string(RESOURCE_BRANCHES[i]) + "/WidgetAPI.lua");
  }
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Existing widget methods in stubs: {}",
                     existing_widget_methods.size());

  const WidgetMethodMap& w_live = widget_maps[0];
  if (!w_live.empty()) {
    const NameSet documented_keys = documented_widget_method_keys(documented_widget_methods, w_live);
    struct ClassicWidgetList {
      const WidgetMethodMap& map;
      core::FlavorSet flavor;
    };
    const ClassicWidgetList classic_lists[] = {{widget_maps[1], core::FlavorSet::classic_era()},
                                               {widget_maps[2], core::FlavorSet::classic()},
                                               {widget_maps[3], core::FlavorSet::forever()}};
    NameSet classic_widgets;
    for (const ClassicWidgetList& list : classic_lists) {
      for (const auto& [widget, methods] : list.map) classic_widgets.insert(widget);
    }
    for (const std::string& widget : classic_widgets) {
      NameSet methods;
      for (const ClassicWidgetList& list : classic_lists) {
        if (const NameSet* listed = widget_methods_in(list.map, widget)) methods.insert(listed->begin(), listed->end());
      }
      const NameSet* live_methods = widget_methods_in(w_live, widget);
      for (const std::string& method : methods) {
        core::FlavorSet mask;
        for (const ClassicWidgetList& list : classic_lists) {
          const NameSet* listed = widget_methods_in(list.map, widget);
          if (listed != nullptr && listed->contains(method)) mask |= list.flavor;
        }
        if (live_methods != nullptr && live_methods->contains(method)) continue;
        const std::string key = widget + ":" + method;
        if (existing_widget_methods.contains(key) || tooltip_method_keys.contains(key) || documented_keys.contains(key)) {
          continue;
        }
        out.flavor_map.insert_or_assign(widget + "." + method, mask);
        out.widget_methods_to_generate.emplace_back(widget, method);
      }
    }
    std::sort(out.widget_methods_to_generate.begin(), out.widget_methods_to_generate.end());
  }
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Classic-only widget methods needing stubs: {}",
                     out.widget_methods_to_generate.size());
  return out;
}

}  // namespace orvane::stub_gen
