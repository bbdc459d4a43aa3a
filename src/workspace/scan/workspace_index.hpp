// The workspace index: what every workspace file declares, in per-file tables keyed by path,
// and the per-file records the collection hands to the index build.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/self_fields.hpp"
#include "workspace/scan/shared_list.hpp"
#include "workspace/scan/workspace_class_scan.hpp"
#include "workspace/scan/xml_file_scan.hpp"

namespace orvane::workspace {

// Keyed by the file's path text; walked in path order, so every table and list derived from
// the tables is the same whatever order the files were scanned in.
template <class T>
using PathTable = std::map<std::string, T>;

// What one Lua file declares.
struct FileDeclarationScan {
  // The scanned text; shared so that the index's text table and the layers hold one copy.
  std::shared_ptr<const std::string> text;
  engine::annotations::FileAnnotationIndex annotations;
  // The global scan's records and the file's add-on namespace class.
  engine::annotations::GlobalScanResult globals;
  // Wildcard patterns of globals written under computed names, unique, in first-found order.
  std::vector<std::string> global_patterns;
};

struct WorkspaceFileScan {
  std::filesystem::path path;
  FileDeclarationScan scan;
};

struct XmlFileScan {
  std::filesystem::path path;
  XmlScanResult result;
};

struct WorkspaceCollection {
  std::vector<WorkspaceFileScan> lua_scans;  // in discovery order
  std::vector<XmlFileScan> xml_scans;        // in discovery order
  // The configuration's own failures, then the XML files', then the Lua files'.
  std::vector<UnreadableFile> unreadable;
};

// The per-file tables. A Lua file always has entries in the first three tables (empty lists
// when it declares nothing); the others hold only non-empty values. Record lists are shared,
// never edited in place once the index is built: a writer replaces a file's list.
struct WorkspaceTables {
  PathTable<SharedList<engine::annotations::ExternalGlobal>> globals_by_file;
  PathTable<SharedList<engine::annotations::ClassDeclaration>> classes_by_file;
  PathTable<SharedList<engine::annotations::AliasDeclaration>> aliases_by_file;
  // Classes of the class-pattern and built-name scans, and the XML files' second class lists.
  PathTable<SharedList<engine::annotations::ClassDeclaration>> pattern_classes_by_file;
  PathTable<SharedList<engine::annotations::EventDeclaration>> events_by_file;
  // The file's add-on namespace class name.
  PathTable<std::string> global_scan_texts_by_file;
  // The annotation scan's name set (classes called like functions).
  PathTable<std::unordered_set<std::string>> annotation_names_by_file;
  PathTable<SharedList<engine::annotations::DiscoveredSelfField>> self_fields_by_file;
  // Fields assigned through `self` from calls, as globals of their class.
  PathTable<SharedList<engine::annotations::ExternalGlobal>> self_field_globals_by_file;
  PathTable<std::vector<std::string>> global_patterns_by_file;
  PathTable<SharedList<engine::annotations::EventRegistration>> callback_registrations_by_file;
  PathTable<SharedList<engine::annotations::EventTable>> self_calls_by_file;
};

struct WorkspaceIndex : WorkspaceTables {
  std::vector<UnreadableFile> unreadable;
  // The mixin names the XML files' scripts attach, over all XML files.
  std::set<std::string> xml_mixin_names;
};

}  // namespace orvane::workspace
