// The key under which the accesses of a folder are grouped: a global, field or namespace path,
// or the reason an access has none.
#include "cli/crossfile/access_path.hpp"

#include "engine/config/path_key.hpp"

namespace orvane::cli::crossfile {

// Names, orders and prints the keys under which accesses are grouped. The comparison looks at the
// namespace folder first, then the root kind, the receiver, the name and the segments, and the
// text form is built from the same fields. The two are separate: the order uses the whole
// namespace folder, while the text shows just its last component.
std::string_view receiver_name(ReceiverKind kind) {
  switch (kind) {
    case ReceiverKind::Untyped: return "untyped";
    case ReceiverKind::FileLocal: return "file-local";
    case ReceiverKind::BuiltIn: return "built-in";
    case ReceiverKind::Unnamed: return "unnamed";
  }
  // Reached just for a value outside the enumerators, which a cast from a number can produce.
  return "untyped";
}

namespace {

std::strong_ordering compare_folder_paths(const std::filesystem::path& a, const std::filesystem::path& b) {
  const int c = a.compare(b);  // component by component
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace

std::strong_ordering operator<=>(const AccessPath& a, const AccessPath& b) {
  if (a.namespace_root.has_value() != b.namespace_root.has_value()) {
    return a.namespace_root.has_value() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (a.namespace_root) {
    if (auto c = compare_folder_paths(*a.namespace_root, *b.namespace_root); c != 0) return c;
  }
  if (auto c = a.root <=> b.root; c != 0) return c;
  // The receiver takes part in the order for accesses without a path; for other roots it is passed
  // over.
  if (a.root == AccessRoot::NoPath) {
    if (auto c = a.receiver <=> b.receiver; c != 0) return c;
  }
  if (auto c = a.name <=> b.name; c != 0) return c;
  // Vectors compare element by element and a prefix sorts first, so segments {db} come before {db,
  // profile}.
  return a.segments <=> b.segments;
}

std::string format_access_path(const AccessPath& path) {
  std::string text = path.root == AccessRoot::Namespace ? std::string("<ns>") : path.name;
  for (const std::string& segment : path.segments) {
    // An index attaches without a dot: name `T` with segments `[]` and `name` gives `T[].name`.
    if (segment != "[]") text.push_back('.');
    text.append(segment);
  }
  if (path.root == AccessRoot::Namespace && path.namespace_root) {
    std::filesystem::path last;
    // Keeps the last component that is not empty, since a trailing slash yields an empty one: both
    // `/x/MyAddon` and `/x/MyAddon/` give `MyAddon`. A bare root folder has no component, and the
    // text then stays `<ns>`.
    for (const std::filesystem::path& part : path.namespace_root->relative_path()) {
      if (!part.empty()) last = part;
    }
    if (!last.empty()) {
      const std::size_t at = text.find("<ns>");
      if (at != std::string::npos) {
        text.replace(at, 4, "<ns:" + engine::config::path_text_lossy(last) + ">");
      }
    }
  }
  return text;
}

}  // namespace orvane::cli::crossfile
