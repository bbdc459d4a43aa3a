// The key under which the accesses of a folder are grouped: a global, field or namespace path,
// or the reason an access has none.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli::crossfile {

enum class AccessRoot : std::uint8_t { Namespace = 0, Local = 1, Global = 2, NoPath = 3 };

enum class ReceiverKind : std::uint8_t { Untyped = 0, FileLocal = 1, BuiltIn = 2, Unnamed = 3 };

std::string_view receiver_name(ReceiverKind kind);

struct AccessPath {
  // Only for a namespace root under a configuration root: keeps add-ons' namespaces apart.
  std::optional<std::filesystem::path> namespace_root;
  AccessRoot root = AccessRoot::Global;
  std::string name;               // Local and Global roots
  ReceiverKind receiver = ReceiverKind::Untyped;  // NoPath root
  std::vector<std::string> segments;  // "[]": an index that is not a constant name

  friend bool operator==(const AccessPath&, const AccessPath&) = default;
  // Namespace root (absent first, then component-wise), root kind, name, segments: a parent
  // always comes before its children.
  friend std::strong_ordering operator<=>(const AccessPath& a, const AccessPath& b);
};

// MyAddon.db.profile, <ns>[].name or <ns:MyAddon>[].name.
std::string format_access_path(const AccessPath& path);

}  // namespace orvane::cli::crossfile
