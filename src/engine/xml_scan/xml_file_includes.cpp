// xml_file_includes over expat: start-element events up to the first error.
#include "engine/xml_scan/xml_file_includes.hpp"

#include <expat.h>

#include <climits>
#include <cstring>

#include "syntax/unicode.hpp"

namespace orvane::engine::xml_scan {
namespace {

struct WalkState {
  std::vector<std::string> out;
};

std::string_view local_name(const char* name) {
  std::string_view n(name);
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attrs) {
  auto* state = static_cast<WalkState*>(user);
  const std::string_view local = local_name(name);
  if (local != "Script" && local != "Include") return;
  for (const XML_Char** a = attrs; a[0] != nullptr; a += 2) {
    if (std::strcmp(a[0], "file") != 0) continue;
    const std::string_view value = syntax::unicode::trim_white_space(a[1]);
    if (!value.empty()) state->out.emplace_back(value);
    return;
  }
}

}  // namespace

std::vector<std::string> xml_file_includes(std::string_view text) {
  WalkState state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) return {};
  XML_SetUserData(parser, &state);
  XML_SetStartElementHandler(parser, on_start);
  // Feed in chunks so that texts beyond INT_MAX bytes are fine too; events
  // before an error have already been delivered when it is detected.
  constexpr std::size_t CHUNK = 1 << 20;
  std::size_t at = 0;
  bool ok = true;
  while (ok && at < text.size()) {
    const std::size_t n = std::min(CHUNK, text.size() - at);
    ok = XML_Parse(parser, text.data() + at, static_cast<int>(n), XML_FALSE) == XML_STATUS_OK;
    at += n;
  }
  if (ok) XML_Parse(parser, nullptr, 0, XML_TRUE);
  XML_ParserFree(parser);
  return std::move(state.out);
}

}  // namespace orvane::engine::xml_scan
