// The members of LuaFileContext.
#include "server/plugins/bridge/lua_file_context.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.hpp"
#include "server/plugins/bridge/data_tables.hpp"
#include "server/plugins/bridge/object_kind.hpp"
#include "server/plugins/bridge/object_lists.hpp"
#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/query/events.hpp"
#include "server/plugins/query/locals.hpp"
#include "server/plugins/sandbox/callback_guard.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Implements the object through which a plug-in asks about its file and reports on it. The two
// queries convert their arguments, take the snapshot, run the query and push a list; the four
// report methods share one body and differ in name and severity. Table reads that may run the
// plug-in's own indexing happen inside enter_plugin_callback and before the run is used, so a run
// that ends meanwhile is still noticed. The uri and file_name getters ask the run directly and
// take no snapshot.
extern const ObjectKind kLuaFileContextKind;

constexpr const char* kFindLocalsOptionsMessage = "find_locals expects a table or nil";
constexpr const char* kExpectedStringOrNumber = "expected string or number";

// A missing argument counts as nil.
const char* argument_type_name(lua_State* L, int index) {
  // luaL_typename would give "no value" for an absent argument; this way a call without the
  // argument and one with nil get the same message.
  return lua_isnone(L, index) ? "nil" : luaL_typename(L, index);
}

// The number is the length of the valid prefix, and so the zero-based index of the first bad byte:
// "ab" followed by 0xFF gives "invalid UTF-8 at byte 2".
std::string invalid_utf8_detail(std::size_t byte) { return "invalid UTF-8 at byte " + std::to_string(byte); }

// The text of a string or number at `index` (a number becomes its text in place), or nothing.
std::optional<std::string_view> text_at(lua_State* L, int index) {
  // Other types are refused, even a table with __tostring, since lua_tolstring consults no
  // metamethod. The view points into Lua's own string, so it must not be used after the value has
  // left the stack.
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::nullopt;
  std::size_t len = 0;
  const char* s = lua_tolstring(L, index, &len);
  return std::string_view(s, len);
}

int context_uri_field(lua_State* L) { return LuaFileContext::uri(L); }
int context_file_name_field(lua_State* L) { return LuaFileContext::file_name(L); }
int context_find_locals(lua_State* L) { return LuaFileContext::find_locals(L); }
int context_find_event_declarations(lua_State* L) { return LuaFileContext::find_event_declarations(L); }
// The last argument is the severity, where a smaller number is more serious: error 1, warn 2, info
// 3, hint 4.
int context_warn(lua_State* L) { return LuaFileContext::report(L, "warn", 2); }
int context_hint(lua_State* L) { return LuaFileContext::report(L, "hint", 4); }
int context_error(lua_State* L) { return LuaFileContext::report(L, "error", 1); }
int context_info(lua_State* L) { return LuaFileContext::report(L, "info", 3); }

// An absent text means that the run has ended, so this is the run check for both getters. An empty
// text is still pushed as a string.
int push_run_text(lua_State* L, const std::optional<std::string>& text) {
  if (!text) raise_runtime_error(L, kRunEndedMessage);
  lua_pushlstring(L, text->data(), text->size());
  return 1;
}

// One filter of find_locals' options, read from the table at index 2 with its own indexing.
std::optional<std::string> read_locals_filter(lua_State* L, const char* key) {
  // lua_getfield honours __index, so this line can run plug-in code or raise; find_locals calls
  // this helper inside enter_plugin_callback for that reason.
  lua_getfield(L, 2, key);
  std::optional<std::string> filter;
  // A missing key and an explicit nil both leave the filter unset. An empty string does not: it
  // becomes a filter that is set but has no characters.
  if (!lua_isnil(L, -1)) {
    const std::optional<std::string_view> text = text_at(L, -1);
    if (!text) raise_plain_error(L, conversion_cause(luaL_typename(L, -1), "String", kExpectedStringOrNumber));
    if (const std::size_t valid = platform::utf8_valid_up_to(*text); valid != text->size())
      raise_plain_error(L, conversion_cause("string", "String", invalid_utf8_detail(valid)));
    // The text is copied before the pop below, after which the view could dangle.
    filter.emplace(*text);
  }
  lua_pop(L, 1);
  return filter;
}

// One bound of a report's range, read from the table at index 2 with its own indexing.
std::uint64_t read_report_offset(lua_State* L, const char* key) {
  lua_getfield(L, 2, key);
  const int type = lua_type(L, -1);
  const char* cause = kExpectedStringOrNumber;
  // A string is accepted only if Lua can convert it: "12" gives 12, while "abc" skips this block
  // and fails with the default cause.
  if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, -1))) {
    std::uint64_t offset = 0;
    cause = report_offset_error(lua_tonumber(L, -1), offset);
    if (cause == nullptr) {
      lua_pop(L, 1);
      return offset;
    }
  }
  // Reached for a wrong type with the default cause, or for an unfit number with the cause from
  // report_offset_error. The value is still on the stack here, so the message can name its type.
  raise_plain_error(L, conversion_cause(luaL_typename(L, -1), "integer", cause));
}

constexpr ObjectMember kLuaFileContextFields[] = {
    {"uri", context_uri_field},
    {"file_name", context_file_name_field},
};
constexpr ObjectMember kLuaFileContextMethods[] = {
    {"find_locals", host_function<context_find_locals>},
    {"find_event_declarations", host_function<context_find_event_declarations>},
    {"warn", host_function<context_warn>},
    {"hint", host_function<context_hint>},
    {"error", host_function<context_error>},
    {"info", host_function<context_info>},
};

const ObjectKind kLuaFileContextKind{"LuaFileContext",      "orvane_lsp::plugins::bridge::LuaFileContext",
                                     kLuaFileContextFields, kLuaFileContextMethods,
                                     false,                 destroy_payload<FileContextHandle>};

}  // namespace

void register_lua_file_context(lua_State* L, RunRef run) {
  push_object(L, kLuaFileContextKind, FileContextHandle{std::move(run)});
}

const char* report_offset_error(double value, std::uint64_t& out) noexcept {
  // Also false for NaN.
  if (!(value > -1.0 && value < 18446744073709551616.0)) return "out of range";
  // The test above keeps the cast defined, as a double of 2^64 or more does not fit the integer.
  // 3.9 becomes 3; -0.5 is truncated to -0.0, which adding 0.0 turns into plain 0.
  out = static_cast<std::uint64_t>(std::trunc(value) + 0.0);
  return nullptr;
}

int LuaFileContext::uri(lua_State* L) {
  const auto& self = check_self<FileContextHandle>(L, kLuaFileContextKind, "uri");
  return push_run_text(L, self.run->uri());
}

int LuaFileContext::file_name(lua_State* L) {
  const auto& self = check_self<FileContextHandle>(L, kLuaFileContextKind, "file_name");
  return push_run_text(L, self.run->file_name());
}

int LuaFileContext::find_locals(lua_State* L) {
  const auto& self = check_self<FileContextHandle>(L, kLuaFileContextKind, "find_locals");
  std::optional<std::string> name;
  std::optional<std::string> init;
  // Both filters are read in one callback level, name before init. Without options the lambda
  // returns early and both stay unset.
  enter_plugin_callback(L, [&] {
    if (lua_isnoneornil(L, 2)) return;
    if (lua_type(L, 2) != LUA_TTABLE) raise_runtime_error(L, kFindLocalsOptionsMessage);
    name = read_locals_filter(L, "name");
    init = read_locals_filter(L, "init");
  });
  // Taken after the options are read, because the plug-in's indexing may have run in between.
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const std::vector<std::uint64_t> found = query::find_matching_locals(*snapshot, name, init);
  to_lua_object_list(L, ObjectListKind::variables, self.run, found);
  return 1;
}

int LuaFileContext::find_event_declarations(lua_State* L) {
  constexpr const char* kMember = "find_event_declarations";
  const auto& self = check_self<FileContextHandle>(L, kLuaFileContextKind, kMember);
  std::optional<std::string> type_name;
  // The filter is a plain string or number, so no plug-in indexing runs and no callback level is
  // entered. A number filters by its text: 5 becomes "5".
  if (!lua_isnoneornil(L, 2)) {
    const std::optional<std::string_view> text = text_at(L, 2);
    if (!text) {
      raise_member_argument_error(L, 2, kLuaFileContextKind, kMember,
                                  conversion_cause(luaL_typename(L, 2), "String", kExpectedStringOrNumber));
    }
    if (const std::size_t valid = platform::utf8_valid_up_to(*text); valid != text->size()) {
      raise_member_argument_error(L, 2, kLuaFileContextKind, kMember,
                                  conversion_cause("string", "String", invalid_utf8_detail(valid)));
    }
    type_name.emplace(*text);
  }
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  event_declarations_to_lua(L, query::query_event_declarations(*snapshot, type_name), snapshot->path_to_uri());
  return 1;
}

int LuaFileContext::report(lua_State* L, const char* member, std::uint32_t severity) {
  const auto& self = check_self<FileContextHandle>(L, kLuaFileContextKind, member);
  if (lua_type(L, 2) != LUA_TTABLE)
    raise_member_argument_error(L, 2, kLuaFileContextKind, member, conversion_cause(argument_type_name(L, 2), "table"));
  // The view is used again after the callback below; it stays valid because argument 3 keeps its
  // stack slot, where a number has already been replaced by its text.
  const std::optional<std::string_view> message = text_at(L, 3);
  if (!message) {
    raise_member_argument_error(L, 3, kLuaFileContextKind, member,
                                conversion_cause(argument_type_name(L, 3), "string", kExpectedStringOrNumber));
  }
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  enter_plugin_callback(L, [&] {
    start = read_report_offset(L, "start");
    end = read_report_offset(L, "end");
  });
  // The cut below depends on this check: in valid UTF-8, stepping back over continuation bytes
  // always meets a lead byte to stop at.
  if (const std::size_t valid = platform::utf8_valid_up_to(*message); valid != message->size()) {
    raise_member_argument_error(L, 3, kLuaFileContextKind, member,
                                conversion_cause("string", "String", invalid_utf8_detail(valid)));
  }
  // The longest prefix of at most 4096 bytes that ends on a character boundary.
  std::size_t keep = std::min(message->size(), kMaxReportMessageBytes);
  while (keep < message->size() && (static_cast<unsigned char>((*message)[keep]) & 0xC0) == 0x80) --keep;
  // With the 4096-byte limit, a three-byte character starting at byte 4094 has been dropped whole:
  // bytes 4096 and 4095 are continuation bytes, so keep went down to 4094. Of the outcomes, only
  // run_ended raises; otherwise the method returns no values.
  if (self.run->append_report(std::string(message->substr(0, keep)), start, end, severity) == AppendOutcome::run_ended)
    raise_runtime_error(L, kRunEndedMessage);
  return 0;
}

}  // namespace orvane::server::plugins::bridge
