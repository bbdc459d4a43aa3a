// Minimal file URI handling: percent decoding and encoding of POSIX paths.
#include "server/lsp/uri_paths.hpp"

namespace orvane::server::lsp::core_uri {
namespace {

// Returns the digit's value, 0 to 15, or -1 for any other character. percent_decode relies on the
// negative result to reject a malformed escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One bad escape fails the whole string, so callers get either a fully decoded text or nothing.
// Decoded bytes are not checked here: they may be NUL or invalid UTF-8.
std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // Both digits must lie inside the view. For "%20" at the very end i + 2 is the last index
      // and passes; "%2" fails.
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, which is "/".
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool scheme_is_file(std::string_view uri) {
  if (uri.size() < 5) return false;
  // Lower-cases a copy of the first five characters, so "FILE:" matches too while the caller's
  // view stays untouched.
  std::string s(uri.substr(0, 5));
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s == "file:";
}

}  // namespace

std::optional<std::filesystem::path> uri_to_file_path(std::string_view uri) {
  if (!scheme_is_file(uri)) return std::nullopt;
  std::string_view rest = uri.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
  }
  // Cut before decoding, so an encoded "%23" or "%3F" stays part of the path instead of starting a
  // fragment or query.
  if (auto q = rest.find_first_of("?#"); q != std::string_view::npos) rest = rest.substr(0, q);
  if (!rest.starts_with('/')) return std::nullopt;
  auto decoded = percent_decode(rest);
  if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
  // Normalizing works on the decoded text, so encoded dots count as well: "/a/%2E%2E/b" becomes
  // "/b".
  return std::filesystem::path(*decoded).lexically_normal();
}

std::optional<std::string> path_to_file_uri(const std::filesystem::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out = "file://";
  // The byte must be unsigned: the shift below indexes HEX, and a negative char would give a
  // negative index. A two-byte character such as C3 A9 comes out as "%C3%A9".
  for (unsigned char c : path.generic_string()) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 15]);
    }
  }
  return out;
}

// Purely textual: the scheme is not examined, and a URI ending in "/" has no name. The split comes
// before decoding, so an encoded slash stays inside the returned name.
std::optional<std::string> uri_file_name(std::string_view uri) {
  if (auto q = uri.find_first_of("?#"); q != std::string_view::npos) uri = uri.substr(0, q);
  auto slash = uri.rfind('/');
  std::string_view last = slash == std::string_view::npos ? uri : uri.substr(slash + 1);
  if (last.empty()) return std::nullopt;
  auto decoded = percent_decode(last);
  if (!decoded || decoded->empty()) return std::nullopt;
  return decoded;
}

}  // namespace orvane::server::lsp::core_uri
