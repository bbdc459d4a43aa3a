// File URI parsing, canonical writing and host-path conversion.
#include "server/lsp/uri.hpp"

#include <cstdint>

#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_drive(std::string_view s) { return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]);
      const int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool in_host_set(unsigned char c) {
  if (c < 0x20 || c >= 0x7F) return true;
  switch (c) {
    case ' ': case '"': case '#': case '%': case '/': case ':': case '<': case '>': case '?':
    case '@': case '[': case '\\': case ']': case '^': case '`': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

bool in_segment_set(unsigned char c) { return c != ':' && c != '@' && in_host_set(c); }

template <class InSet>
void percent_encode(std::string& out, std::string_view s, InSet in_set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_set(c)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
}

// WHATWG IPv4 number: decimal, 0x-hex or 0-octal.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int base = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    base = 8;
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : s) {
    const int d = hex_value(c);
    if (d < 0 || d >= base) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFull * 256) return std::nullopt;
  }
  return v;
}

// A host whose last label is numeric must be an IPv4 address. Returns the dotted form,
// an empty optional when the host is no IPv4 address, or `failed` when it is a bad one.
std::optional<std::string> parse_ipv4(std::string_view host, bool& failed) {
  failed = false;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  const std::string_view last = parts.back();
  const bool numeric_last = !last.empty() && (ipv4_number(last).has_value());
  if (!numeric_last) return std::nullopt;
  if (parts.size() > 4) {
    failed = true;
    return std::nullopt;
  }
  std::vector<std::uint64_t> numbers;
  for (auto p : parts) {
    auto n = ipv4_number(p);
    if (!n) {
      failed = true;
      return std::nullopt;
    }
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      failed = true;
      return std::nullopt;
    }
  }
  const std::size_t rest_bits = 8 * (5 - numbers.size());
  if (numbers.back() >= (std::uint64_t{1} << rest_bits)) {
    failed = true;
    return std::nullopt;
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i) out.push_back('.');
  }
  return out;
}

// WHATWG host parsing, reduced to what file URIs need: ASCII domains lower-cased,
// IPv4 literals normalised, bracketed IPv6 literals kept (lower-cased).
std::optional<std::string> parse_host(std::string_view raw) {
  if (raw.front() == '[') {
    if (raw.size() < 3 || raw.back() != ']') return std::nullopt;
    std::string out = "[";
    for (char c : raw.substr(1, raw.size() - 2)) {
      if (!(hex_value(c) >= 0 || c == ':' || c == '.')) return std::nullopt;
      out.push_back(ascii_lower(c));
    }
    out.push_back(']');
    return out;
  }
  const std::string decoded = percent_decode(raw);
  std::string domain;
  for (char ch : decoded) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) return std::nullopt;  // internationalised names are not supported here
    if (c <= 0x20 || c == 0x7F) return std::nullopt;
    switch (c) {
      case '#': case '%': case '/': case ':': case '<': case '>': case '?': case '@': case '[':
      case '\\': case ']': case '^': case '|':
        return std::nullopt;
      default:
        domain.push_back(ascii_lower(ch));
    }
  }
  if (domain.empty()) return std::nullopt;
  bool failed = false;
  if (auto v4 = parse_ipv4(domain, failed)) return v4;
  if (failed) return std::nullopt;
  return domain;
}

std::string lossy(std::string_view s) { return replace_invalid_utf8(s); }

}  // namespace

void push_path_segments(FileUriParts& parts, std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    auto sep = text.find('/', start);
    if (sep == std::string_view::npos) sep = text.size();
    const std::string_view piece = text.substr(start, sep - start);
    start = sep + 1;
    if (piece.empty() || piece == ".") continue;
    auto& segs = parts.segments;
    if (piece == "..") {
      if (parts.host) {
        if (segs.size() >= 2) segs.pop_back();
      } else if (!segs.empty() && !(segs.size() == 1 && is_drive(segs[0]))) {
        segs.pop_back();
      }
      continue;
    }
    if (!parts.host && segs.empty() && is_drive(piece)) {
      segs.push_back(std::string{ascii_upper(piece[0]), ':'});
    } else {
      segs.emplace_back(piece);
    }
  }
}

std::optional<FileUriParts> parse_file_uri(std::string_view uri) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
  while (!uri.empty() && static_cast<unsigned char>(uri.front()) <= 0x20) uri.remove_prefix(1);
  while (!uri.empty() && static_cast<unsigned char>(uri.back()) <= 0x20) uri.remove_suffix(1);
  std::string text;
  text.reserve(uri.size());
  for (char c : uri) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c == '\\' ? '/' : c);
  }
  std::string_view rest = text;

  const auto colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(rest[0])) return std::nullopt;
  std::string scheme;
  for (char c : rest.substr(0, colon)) {
    if (!(is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
    scheme.push_back(ascii_lower(c));
  }
  if (scheme != "file") return std::nullopt;
  rest.remove_prefix(colon + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));

  FileUriParts parts;
  if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    const std::string_view raw_host = rest.substr(0, slash);
    if (is_drive(raw_host)) {
      // "file://C:/x": a drive, not a host.
    } else {
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
      if (!raw_host.empty()) {
        auto host = parse_host(raw_host);
        if (!host) return std::nullopt;
        if (*host != "localhost") parts.host = std::move(*host);
      }
    }
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    auto sep = rest.find('/', start);
    if (sep == std::string_view::npos) sep = rest.size();
    const std::string_view raw = rest.substr(start, sep - start);
    start = sep + 1;
    if (raw.empty()) continue;
    push_path_segments(parts, percent_decode(raw));
  }
  return parts;
}

std::string file_uri_text(const FileUriParts& parts) {
  std::string out = "file://";
  if (parts.host) {
    if (!parts.host->empty() && parts.host->front() == '[') {
      out += *parts.host;
    } else {
      percent_encode(out, *parts.host, in_host_set);
    }
  }
  for (const auto& seg : parts.segments) {
    out.push_back('/');
    percent_encode(out, seg, in_segment_set);
  }
  if (parts.host ? parts.segments.empty()
                 : parts.segments.empty() || (parts.segments.size() == 1 && is_drive(parts.segments[0]))) {
    out.push_back('/');
  }
  return out;
}

std::optional<std::string> canonical_uri_text(std::string_view uri) {
  auto parts = parse_file_uri(uri);
  if (!parts) return std::nullopt;
  return file_uri_text(*parts);
}

std::optional<std::string> path_to_file_uri(std::string_view path) {
  if (path.empty() || path.front() != '/' || !is_valid_utf8(path)) return std::nullopt;
  FileUriParts parts;
  push_path_segments(parts, path);
  if (parts.segments.empty()) return std::nullopt;
  std::string text = file_uri_text(parts);
  if (!parse_file_uri(text)) return std::nullopt;
  return text;
}

std::optional<std::string> uri_to_file_path(std::string_view uri) {
  auto parts = parse_file_uri(uri);
  if (!parts || parts->segments.empty() || parts->host) return std::nullopt;
  std::string path;
  for (const auto& seg : parts->segments) {
    // The system would end the path at a NUL byte and name another file.
    if (!is_valid_utf8(seg) || seg.find('\0') != std::string::npos) return std::nullopt;
    path.push_back('/');
    path += seg;
  }
  return path;
}

void normalize_uris_in_json(nlohmann::json& value) {
  std::vector<nlohmann::json*> pending{&value};
  while (!pending.empty()) {
    nlohmann::json* v = pending.back();
    pending.pop_back();
    if (v->is_array()) {
      for (auto& element : *v) pending.push_back(&element);
    } else if (v->is_object()) {
      for (auto it = v->begin(); it != v->end(); ++it) {
        const std::string& key = it.key();
        const bool uri_key = key == "uri" || key == "oldUri" || key == "newUri" || key == "rootUri" ||
                             key == "baseUri" || key == "scopeUri";
        if (uri_key && it->is_string()) {
          if (auto canonical = canonical_uri_text(it->get_ref<const std::string&>())) *it = std::move(*canonical);
        } else {
          pending.push_back(&*it);
        }
      }
    }
  }
}

std::optional<std::string> uri_file_name(std::string_view uri) {
  auto parts = parse_file_uri(uri);
  if (!parts || parts->segments.empty()) return std::nullopt;
  return lossy(parts->segments.back());
}

}  // namespace orvane::server::lsp
