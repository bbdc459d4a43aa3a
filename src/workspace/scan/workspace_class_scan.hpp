// WorkspaceClassScan: what the one-shot scan of the command-line tools learns about a workspace.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "workspace/discovery/walk_report.hpp"

namespace orvane::workspace {

// A workspace file the scan could not read, with the reason as the platform words it.
struct UnreadableFile {
  std::filesystem::path path;
  std::string error;
  friend bool operator==(const UnreadableFile&, const UnreadableFile&) = default;
};

struct WorkspaceClassScan {
  // Annotation classes in file order, then those of the class-pattern and built-name scans.
  std::vector<engine::annotations::ClassDeclaration> classes;
  std::vector<engine::annotations::AliasDeclaration> aliases;
  // The workspace's globals in scan order, then the fields assigned through `self` from calls.
  std::vector<engine::annotations::ExternalGlobal> globals;
  std::vector<engine::annotations::EventDeclaration> events;
  // Each pattern once, in order of first appearance.
  std::vector<std::string> global_patterns;
  std::vector<engine::annotations::EventRegistration> callback_registrations;
  std::vector<engine::annotations::EventTable> self_calls;
  // The configuration's unreadable files first, then the Lua files', then the XML files'.
  std::vector<UnreadableFile> unreadable;
  // The links the discovery did not follow and the folders it could not list.
  workspace::WalkReport passed_over;
  // File path to the file's add-on namespace class name.
  std::map<std::string, std::string> global_scan_texts;
  std::unordered_set<std::string> annotation_names;
  std::set<std::string> xml_mixin_names;
};

}  // namespace orvane::workspace
