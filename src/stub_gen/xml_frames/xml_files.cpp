// Finding and reading the UI XML files of a UI-source clone.
#include "stub_gen/xml_frames/xml_files.hpp"

#include <fstream>
#include <iterator>

#include "engine/xml_scan/frames/scan_xml_file.hpp"
#include "stub_gen/stub_tree_walk.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Finds the XML files of a clone's Interface folder, loads them as raw bytes and passes them to
// the XML scanner. Both ways of scanning, from a path or from a text already read, go through
// scan_ui_xml_text, so the nesting limit is checked before either reaches the scanner. Failures
// come back as an empty optional.
void collect_xml_files(const fs::path& folder, std::vector<fs::path>& list) {
  walk_stub_tree(folder, [&](const fs::path& path, const fs::path&, StubTreeEntry kind) {
    if (kind == StubTreeEntry::File && path.extension() == ".xml") list.push_back(path);
  });
}

std::optional<std::string> read_ui_file_bytes(const fs::path& path) {
  // Binary mode keeps line endings as stored, so offsets into the text match the bytes on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// Counts open elements in a flat loop, so deep input cannot exhaust the stack here. With limit 2,
// `<a><b><c>` returns true at `c`, while `<a><b><c/>` passes.
bool xml_nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t at = 0;
  auto skip_past = [&](std::string_view end) {
    const std::size_t found = text.find(end, at);
    at = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    // Comments and CDATA are tested before the general `<!` case, because their content may hold
    // `>` or things that look like tags.
    if (rest.starts_with("<!--")) {
      skip_past("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skip_past("]]>");
    } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
      skip_past(">");
    } else if (rest.starts_with("</")) {
      // A stray end tag must not wrap the unsigned depth below zero.
      if (depth > 0) --depth;
      skip_past(">");
    } else {
      // A start tag ends at the first ">" outside its quoted attribute values.
      char quote = 0;
      std::size_t end = at + 1;
      for (; end < text.size(); ++end) {
        const char c = text[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      const bool empty_element = end < text.size() && text[end - 1] == '/';
      // For a tag that is never closed this lies past the end of the text, where `find` returns
      // npos and the loop stops.
      at = end + 1;
      if (!empty_element && ++depth > limit) return true;
    }
  }
  return false;
}

std::optional<engine::xml_scan::XmlScanResult> scan_ui_xml_text(std::string_view text, const fs::path& path) {
  if (xml_nests_deeper_than(text, MAX_SCANNED_XML_DEPTH)) return std::nullopt;
  return engine::xml_scan::scan_xml_file(text, path);
}

std::optional<engine::xml_scan::XmlScanResult> read_and_scan_xml_file(const fs::path& path) {
  std::optional<std::string> text = read_ui_file_bytes(path);
  if (!text) return std::nullopt;
  return scan_ui_xml_text(*text, path);
}

std::vector<fs::path> clone_xml_files(const fs::path& clone_root) {
  std::vector<fs::path> files;
  std::error_code error;
  if (fs::is_directory(clone_root / "Interface", error)) collect_xml_files(clone_root / "Interface", files);
  return files;
}

}  // namespace orvane::stub_gen
