// Component-wise path comparison on POSIX paths.
#include "engine/config/path_key.hpp"

#include <functional>

#include "syntax/unicode.hpp"

namespace orvane::engine::config {

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // A run of leading slashes becomes a single "/" component, so "//a" and "/a" split alike.
  if (!path.empty() && path[0] == '/') {
    out.push_back(path.substr(0, 1));
    while (i < path.size() && path[i] == '/') ++i;
  }
  // Only a relative path can keep a leading ".": "./a" gives "." and "a", while "/./a" gives "/"
  // and "a".
  bool first = out.empty();
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view name = path.substr(i, j - i);
    if (!name.empty() && (name != "." || first)) out.push_back(name);
    first = false;
    i = j;
    while (i < path.size() && path[i] == '/') ++i;
  }
  return out;
}

namespace {

// Whole components are compared, so "/ab" doesn't count as lying inside "/a" as it would with a
// text prefix.
bool leading_run(const std::vector<std::string_view>& head, const std::vector<std::string_view>& all) {
  if (head.size() > all.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (head[i] != all[i]) return false;
  return true;
}

}  // namespace

// A path contains itself, and an empty root contains every path because it has no components to
// compare.
bool path_contains(const std::filesystem::path& root, const std::filesystem::path& path) {
  return leading_run(path_components(root.native()), path_components(path.native()));
}

std::size_t path_depth(const std::filesystem::path& path) {
  return path_components(path.native()).size();
}

bool path_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(a.native()) == path_components(b.native());
}

std::filesystem::path path_relative_to(const std::filesystem::path& root,
                                       const std::filesystem::path& path) {
  const auto rc = path_components(root.native());
  const auto pc = path_components(path.native());
  // Equal paths give an empty result. Only the lengths are compared here, so the caller must have
  // established containment with path_contains.
  if (rc.size() >= pc.size()) return {};
  return path_from_components(std::span(pc).subspan(rc.size()));
}

std::filesystem::path path_from_components(std::span<const std::string_view> components) {
  std::string out;
  for (auto c : components) {
    // The root component already ends in "/", so "/" and "a" join to "/a" without a second
    // separator.
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(c);
  }
  return std::filesystem::path(out);
}

// The result is a view into the caller's text and lives no longer than that text. The root and a
// trailing ".." count as having no final name.
std::string_view path_final_component(std::string_view path) {
  auto comps = path_components(path);
  if (comps.empty() || comps.back() == "/" || comps.back() == "..") return {};
  return comps.back();
}

std::filesystem::path path_parent(const std::filesystem::path& path) {
  auto comps = path_components(path.native());
  // "/a" has the parent "/", while "/" and a lone "a" have none.
  if (comps.size() <= 1) return {};
  return path_from_components(std::span(comps).first(comps.size() - 1));
}

std::string path_text_lossy(const std::filesystem::path& path) {
  const std::string& raw = path.native();
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    auto d = syntax::unicode::decode_utf8_at(raw, i);
    if (d.valid) {
      out.append(raw, i, d.length);
    } else {
      out.append("\xEF\xBF\xBD");
    }
    // A decoded length of zero still advances one byte, or the loop would never end.
    i += d.length == 0 ? 1 : d.length;
  }
  return out;
}

std::size_t PathHash::operator()(const std::filesystem::path& p) const {
  std::size_t h = 0x9e3779b97f4a7c15ull;
  // Hashing components instead of raw text gives "a//b" and "a/b" the same hash. Any change to
  // what path_equal treats as equal must be mirrored here.
  for (auto c : path_components(p.native())) {
    h ^= std::hash<std::string_view>{}(c) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  return h;
}

std::filesystem::path path_join(const std::filesystem::path& base, std::string_view rel) {
  if (!rel.empty() && rel[0] == '/') return std::filesystem::path(std::string(rel));
  std::string out = base.native();
  // An empty `rel` returns the base without an added slash, and an empty `base` returns `rel`
  // without a leading one.
  if (!out.empty() && out.back() != '/' && !rel.empty()) out.push_back('/');
  out.append(rel);
  return std::filesystem::path(out);
}

}  // namespace orvane::engine::config
