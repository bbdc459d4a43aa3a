// What the platform watcher reports: change events (kind, paths, lost-events flag) and errors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace orvane::workspace {

enum class EventKind : std::uint8_t { Any, Access, Create, Modify, Remove, Other };
// Sub-kinds of access (Read, Open, Close), create/remove (File, Folder) and modify
// (Data, Metadata, Name); Any and Other for every kind.
enum class SubKind : std::uint8_t { Any, Other, Read, Open, Close, File, Folder, Data, Metadata, Name };
// Access modes of open/close (Execute, Read, Write) and rename modes (To, From, Both).
enum class Mode : std::uint8_t { Any, Other, Execute, Read, Write, To, From, Both };

struct WatchEvent {
  EventKind kind = EventKind::Any;
  SubKind sub = SubKind::Any;
  Mode mode = Mode::Any;
  std::vector<std::filesystem::path> paths;
  bool need_rescan = false;  // events were lost
};

struct WatchError {
  std::string message;
};

using WatchMessage = std::variant<WatchEvent, WatchError>;

}  // namespace orvane::workspace
