// Converting print's arguments, charging the budget by compare-and-swap, the cut and the log.
#include "server/plugins/sandbox/sandbox_print.hpp"

#include <algorithm>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log.hpp"
#include "platform/utf8.hpp"
#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/sandbox/callback_guard.hpp"
#include "server/plugins/sandbox/log_text.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::plugins {

namespace {

constexpr std::size_t kPrintPrefixBytes = 10;  // "[plugin] " and the record's line feed
// Room beyond the budget for one tab, one number and one placeholder past the budget line.
constexpr std::size_t kPrintTextSlack = 128;

// tostring without the global: the __tostring metamethod when there is one, else the
// interpreter's own form. Runs inside a protected call.
int print_tostring_body(lua_State* L) {
  if (luaL_callmeta(L, 1, "__tostring") != 0) {
    if (lua_type(L, -1) != LUA_TSTRING) raise_plain_error(L, "'__tostring' must return a string");
    return 1;
  }
  switch (lua_type(L, 1)) {
    case LUA_TNIL:
      lua_pushliteral(L, "nil");
      break;
    case LUA_TBOOLEAN:
      lua_pushstring(L, lua_toboolean(L, 1) != 0 ? "true" : "false");
      break;
    default:
      lua_pushfstring(L, "%s: %p", luaL_typename(L, 1), lua_topointer(L, 1));
      break;
  }
  return 1;
}

void append_repaired(std::string& text, std::string_view bytes) { text += syntax::repair_utf8(std::string(bytes)); }

// An argument that is neither string nor number, converted under the nesting guard; nothing
// when the guard refuses or the conversion fails (its error is dropped).
std::optional<std::string> converted_other(lua_State* L, int index) {
  HostState& host = host_state(L);
  CallbackDepth depth(host.limits);
  if (!depth.entered()) return std::nullopt;
  lua_pushcfunction(L, host_function<print_tostring_body>);
  lua_pushvalue(L, index);
  const int status = lua_pcall(L, 1, 1, 0);
  if (host.host_failed) raise_host_failure(L);
  std::optional<std::string> out;
  if (status == 0 && lua_type(L, -1) == LUA_TSTRING) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    std::string value(s, len);
    if (platform::is_valid_utf8(value)) out = std::move(value);
  }
  lua_pop(L, 1);
  return out;
}

// Bytes of the text counted against the interpreter's memory limit while the call lives.
class PrintTextCharge {
 public:
  PrintTextCharge(HostState& host, std::size_t bytes) : host_(host), bytes_(bytes) {
    charged_ = host.charge_bytes(bytes);
  }
  ~PrintTextCharge() {
    if (charged_) host_.release_bytes(bytes_);
  }
  PrintTextCharge(const PrintTextCharge&) = delete;
  PrintTextCharge& operator=(const PrintTextCharge&) = delete;
  bool charged() const { return charged_; }

 private:
  HostState& host_;
  std::size_t bytes_;
  bool charged_ = false;
};

int sandbox_print_body(lua_State* L) {
  HostState& host = host_state(L);
  const std::shared_ptr<RunLimits> limits = host.limits;
  if (limits == nullptr) return 0;
  const std::uint64_t budget = limits->print_budget.load();
  if (budget == 0) return 0;
  const std::size_t cap = static_cast<std::size_t>(std::min<std::uint64_t>(budget, kSandboxMemoryLimit));
  std::optional<PrintTextCharge> charge;
  charge.emplace(host, cap * 3 + kPrintTextSlack);  // repair may triple invalid bytes
  if (!charge->charged()) raise_memory_error(L, "not enough memory");

  const int n = lua_gettop(L);
  std::string text;
  for (int i = 1; i <= n; ++i) {
    if (text.size() >= cap) break;
    if (i > 1) text += '\t';
    switch (lua_type(L, i)) {
      case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, i, &len);
        append_repaired(text, std::string_view(s, std::min(len, cap)));
        break;
      }
      case LUA_TNUMBER: {
        lua_pushvalue(L, i);
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        append_repaired(text, std::string_view(s, len));
        lua_pop(L, 1);
        break;
      }
      default: {
        if (auto converted = converted_other(L, i)) {
          text.append(*converted, 0, std::min(converted->size(), cap));
        } else {
          text += '<';
          text += luaL_typename(L, i);
          text += '>';
        }
        break;
      }
    }
  }

  std::uint64_t remaining = limits->print_budget.load();
  std::uint64_t taken = 0;
  do {
    taken = std::min<std::uint64_t>(remaining, text.size() + kPrintPrefixBytes);
  } while (!limits->print_budget.compare_exchange_weak(remaining, remaining - taken));
  std::size_t allowed = taken >= kPrintPrefixBytes ? static_cast<std::size_t>(taken - kPrintPrefixBytes) : 0;
  if (text.size() > allowed) {
    while (allowed > 0 && (static_cast<unsigned char>(text[allowed]) & 0xC0) == 0x80) allowed--;
    text.resize(allowed);
  }
  const bool exhausted = remaining - taken == 0;
  platform::log_info(kPrintLogTarget, "[plugin] {}{}", escape_control_bytes(text), exhausted ? kPrintLimitNote : "");
  return 0;
}

}  // namespace

int sandbox_print(lua_State* L) { return host_function<sandbox_print_body>(L); }

}  // namespace orvane::server::plugins
