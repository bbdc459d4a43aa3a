// Whether a stub file is one of the FrameXML stubs.
#include "engine/pre_globals/framexml_paths.hpp"

#include <string>
#include <string_view>

namespace orvane::engine::pre_globals {

bool is_framexml_stub_path(const annotations::SharedPath& path) {
  static constexpr std::string_view needle = "/Annotations/FrameXML/";
  if (!path) return false;
  // The native bytes: a path that is not valid UTF-8 still matches on its ASCII folders.
  std::string text = path->native();
  if (text.size() < needle.size()) return false;
  for (char& c : text)
    if (c == '\\') c = '/';
  return text.find(needle) != std::string::npos;
}

}  // namespace orvane::engine::pre_globals
