// Walks the frames with lua_getstack and lua_getinfo.
#include "server/plugins/lua/traceback.hpp"

namespace orvane::server::plugins {

namespace {

constexpr int kTracebackFirstFrames = 12;
constexpr int kTracebackLastFrames = 10;

void append_frame_line(std::string& out, lua_State* L, lua_Debug& ar) {
  lua_getinfo(L, "Snl", &ar);
  out += "\n\t";
  out += ar.short_src;
  out += ':';
  if (ar.currentline > 0) {
    out += std::to_string(ar.currentline);
    out += ':';
  }
  if (ar.namewhat != nullptr && *ar.namewhat != '\0') {
    out += " in function '";
    out += ar.name != nullptr ? ar.name : "?";
    out += '\'';
  } else if (*ar.what == 'm') {
    out += " in main chunk";
  } else if (*ar.what == 'C' || *ar.what == 't') {
    out += " ?";
  } else {
    out += " in function <";
    out += ar.short_src;
    out += ':';
    out += std::to_string(ar.linedefined);
    out += '>';
  }
}

}  // namespace

std::string lua_traceback(lua_State* L, int level) {
  std::string out = "stack traceback:";
  lua_Debug ar;
  bool first_part = true;
  while (lua_getstack(L, level++, &ar) != 0) {
    if (level > kTracebackFirstFrames && first_part) {
      if (lua_getstack(L, level + kTracebackLastFrames, &ar) == 0) {
        level--;
      } else {
        out += "\n\t...";
        while (lua_getstack(L, level + kTracebackLastFrames, &ar) != 0) level++;
      }
      first_part = false;
      continue;
    }
    append_frame_line(out, L, ar);
  }
  return out;
}

}  // namespace orvane::server::plugins
