// Collecting the workspace: the XML pass, then the Lua pass, each on the worker pool.
#include "workspace/scan/workspace_collection.hpp"

#include <optional>
#include <variant>

#include "workspace/discovery/discover_workspace_files.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/scan/declaration_scan.hpp"
#include "workspace/scan/xml_file_scan.hpp"
#include "workspace/unreadable_files.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::workspace {
namespace {

// One file's outcome: scanned, unreadable, or nothing (gone, "#!", no parse, failed scan).
template <class Scan>
using FileOutcome = std::variant<std::monostate, Scan, UnreadableFile>;

// The editor's text when the document is open, else the disk's; nothing when the file is gone.
std::optional<std::variant<std::string, UnreadableFile>> read_text(const std::filesystem::path& path,
                                                                   const OpenTexts* open_texts) {
  // A null open_texts means disk only. When the editor has the document, the disk is not touched,
  // so an open file is scanned even if it is missing or unreadable there.
  if (open_texts) {
    if (auto open = open_texts->text_of(path.string())) return std::variant<std::string, UnreadableFile>(std::move(*open));
  }
  auto read = read_workspace_file_text(path);
  if (std::holds_alternative<FileMissing>(read)) return std::nullopt;
  if (auto* bad = std::get_if<FileUnreadable>(&read)) {
    return std::variant<std::string, UnreadableFile>(UnreadableFile{path, std::move(bad->error)});
  }
  return std::variant<std::string, UnreadableFile>(std::move(std::get<std::string>(read)));
}

// Moves the records out of outcomes, which is spent afterwards. Both output lists are appended to
// in outcome order, and monostate entries are dropped. With one file scanned, one gone and one
// unreadable, scans and unreadable each grow by one.
template <class Scan>
void gather(std::vector<FileOutcome<Scan>>& outcomes, std::vector<Scan>& scans,
            std::vector<UnreadableFile>& unreadable) {
  for (auto& outcome : outcomes) {
    if (auto* scan = std::get_if<Scan>(&outcome)) {
      scans.push_back(std::move(*scan));
    } else if (auto* bad = std::get_if<UnreadableFile>(&outcome)) {
      unreadable.push_back(std::move(*bad));
    }
  }
}

}  // namespace

WorkspaceCollection scan_workspace_file_lists(const std::vector<std::filesystem::path>& lua_files,
                                              const std::vector<std::filesystem::path>& xml_files,
                                              const engine::config::ConfigSet& config,
                                              const OpenTexts* open_texts) {
  WorkspaceCollection out;
  // Has to precede both gather calls, which only append; that is what puts the configuration's
  // failures at the head of the list.
  for (const auto& failure : config.read_failures()) out.unreadable.push_back(UnreadableFile{failure.path, failure.message});

  auto xml = workspace::map_files(xml_files, [&](const std::filesystem::path& path) {
    // The null argument makes this pass read XML from the disk even when open_texts is given.
    auto read = read_text(path, nullptr);
    if (!read) return std::optional<FileOutcome<XmlFileScan>>(std::monostate{});
    if (auto* bad = std::get_if<UnreadableFile>(&*read)) return std::optional<FileOutcome<XmlFileScan>>(std::move(*bad));
    // A scan that fails under the guard comes back empty and becomes a monostate: the file is
    // missing from xml_scans without being listed as unreadable, and the other files carry on.
    auto result = run_isolated(IsolationPhase::scanning_declarations(), path,
                               [&] { return scan_xml_file(std::get<std::string>(*read), path); });
    if (!result) return std::optional<FileOutcome<XmlFileScan>>(std::monostate{});
    return std::optional<FileOutcome<XmlFileScan>>(XmlFileScan{path, std::move(*result)});
  });
  // Gathered before the Lua outcomes so that unreadable XML files are listed ahead of unreadable
  // Lua files.
  gather(xml, out.xml_scans, out.unreadable);

  // The workspace index adds creator-made globals in its own pass.
  const engine::annotations::GlobalCreators no_creators;
  auto lua = workspace::map_files(lua_files, [&](const std::filesystem::path& path) {
    auto read = read_text(path, open_texts);
    if (!read) return std::optional<FileOutcome<WorkspaceFileScan>>(std::monostate{});
    if (auto* bad = std::get_if<UnreadableFile>(&*read)) {
      return std::optional<FileOutcome<WorkspaceFileScan>>(std::move(*bad));
    }
    // The text moves into shared ownership before the scan, so the scan's result can hold on to
    // this same string without a copy. `read` no longer has the text after this line.
    auto text = std::make_shared<const std::string>(std::move(std::get<std::string>(*read)));
    // Both settings are looked up by path, as they can differ from file to file. The scan takes
    // them inverted, hence the negations in the call: a setting that is on arrives as false.
    const bool correlated = config.correlated_return_overloads_for(path);
    const bool protected_prefix = config.implicit_protected_prefix_for(path);
    auto scan = run_isolated(IsolationPhase::scanning_declarations(), path, [&] {
      return scan_lua_file_declarations(path, text, !correlated, !protected_prefix, no_creators);
    });
    // Two layers can be empty: the outer one when the guard stopped a failed scan, the inner one
    // when the scan ran but had nothing to give. Both leave the file out silently, and the double
    // dereference below relies on this check.
    if (!scan || !*scan) return std::optional<FileOutcome<WorkspaceFileScan>>(std::monostate{});
    return std::optional<FileOutcome<WorkspaceFileScan>>(WorkspaceFileScan{path, std::move(**scan)});
  });
  gather(lua, out.lua_scans, out.unreadable);
  return out;
}

WorkspaceCollection collect_workspace_files(const std::vector<std::filesystem::path>& roots,
                                            engine::config::ConfigSet& config, const OpenTexts* open_texts) {
  // Discovery comes first because it also completes the configuration, whose read failures and
  // per-file settings the scan then reads. From here on the configuration is only passed as const.
  const workspace::WorkspaceFiles files = workspace::discover_workspace_files(roots, config);
  return scan_workspace_file_lists(files.lua_files, files.xml_files, config, open_texts);
}

}  // namespace orvane::workspace
