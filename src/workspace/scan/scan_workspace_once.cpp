// The one-shot scan: discovery, the Lua class discovery, the XML pass and what the
// configuration learns from them.
#include "workspace/scan/scan_workspace_once.hpp"

#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

#include "workspace/discovery/discover_workspace_files.hpp"
#include "workspace/scan/class_record_merges.hpp"
#include "workspace/scan/discover_workspace_classes.hpp"
#include "workspace/scan/xml_file_scan.hpp"
#include "workspace/unreadable_files.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::workspace {

namespace fs = std::filesystem;
namespace ann = engine::annotations;

namespace {

using XmlOutcome = std::variant<XmlScanResult, UnreadableFile>;

// Gives at most one outcome per path: a file that is gone yields nullopt, which has no place in
// the returned vector, while an unreadable one stays as an UnreadableFile so the caller can report
// it.
std::vector<XmlOutcome> scan_xml_files(const std::vector<fs::path>& xml_files) {
  return workspace::map_files(xml_files, [](const fs::path& path) -> std::optional<XmlOutcome> {
    auto read = read_workspace_file_text(path);
    if (std::holds_alternative<FileMissing>(read)) return std::nullopt;
    if (auto* bad = std::get_if<FileUnreadable>(&read)) return UnreadableFile{path, std::move(bad->error)};
    return XmlOutcome(scan_xml_file(std::get<std::string>(read), path));
  });
}

}  // namespace

WorkspaceClassScan scan_workspace_once(const std::vector<fs::path>& roots, engine::config::ConfigSet& config,
                                       const ann::StubScanIndex& stub_index,
                                       const ann::GlobalCreators& global_creators) {
  // Must run first: discovery gets the configuration writable, and both the class discovery below
  // and the failure list further down read it afterwards.
  workspace::WorkspaceFiles files = workspace::discover_workspace_files(roots, config);
  WorkspaceClassScan scan = discover_workspace_classes(files.lua_files, {}, &config, stub_index, global_creators);
  scan.passed_over = std::move(files.passed_over);

  // Taken before any XML class joins scan.classes, so a name in this set always means a class of
  // the Lua discovery.
  std::unordered_set<std::string> lua_class_names;
  for (const auto& c : scan.classes) lua_class_names.insert(c.name);
  std::vector<ann::ClassDeclaration> xml_classes;
  std::vector<ann::ClassDeclaration> to_merge;
  for (auto& outcome : scan_xml_files(files.xml_files)) {
    if (auto* bad = std::get_if<UnreadableFile>(&outcome)) {
      scan.unreadable.push_back(std::move(*bad));
      continue;
    }
    // The outcome's lists part ways here: the main classes wait for the split by name, the globals
    // go straight behind the Lua ones, and the extra classes are always merged, whatever their
    // name.
    auto& xml = std::get<XmlScanResult>(outcome);
    std::move(xml.classes.begin(), xml.classes.end(), std::back_inserter(xml_classes));
    std::move(xml.globals.begin(), xml.globals.end(), std::back_inserter(scan.globals));
    std::move(xml.extra_classes.begin(), xml.extra_classes.end(), std::back_inserter(to_merge));
    scan.xml_mixin_names.merge(xml.mixin_names);
  }
  // An XML frame named like a Lua class describes that class rather than a second one.
  auto split = split_class_records_by_name(std::move(xml_classes), lua_class_names);
  // If Lua declares A and the XML files declare A and B, B is appended here and A goes to
  // to_merge. Appending comes before the merge so that the merge is handed a list already holding
  // the XML-only classes.
  std::move(split.unmatched.begin(), split.unmatched.end(), std::back_inserter(scan.classes));
  std::move(split.matched.begin(), split.matched.end(), std::back_inserter(to_merge));
  merge_class_declarations_by_name(scan.classes, std::move(to_merge));

  // Rebuilt in a new vector because the configuration's failures have to precede the Lua and XML
  // entries already gathered in scan.unreadable.
  std::vector<UnreadableFile> unreadable;
  unreadable.reserve(config.read_failures().size() + scan.unreadable.size());
  for (const auto& failure : config.read_failures()) unreadable.push_back(UnreadableFile{failure.path, failure.message});
  std::move(scan.unreadable.begin(), scan.unreadable.end(), std::back_inserter(unreadable));
  scan.unreadable = std::move(unreadable);

  // Both calls replace what the configuration holds, so an empty result skips the call and leaves
  // the earlier value standing.
  if (!scan.global_patterns.empty()) config.replace_index_globals(scan.global_patterns);
  if (!scan.xml_mixin_names.empty()) {
    config.replace_declared_globals(std::unordered_set<std::string>(scan.xml_mixin_names.begin(), scan.xml_mixin_names.end()));
  }
  return scan;
}

}  // namespace orvane::workspace
