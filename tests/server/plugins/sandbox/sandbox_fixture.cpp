// The sandbox test helpers.
#include "server/plugins/sandbox/sandbox_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <variant>

#include "platform/invariant.hpp"
#include "platform/log.hpp"
#include "server/plugins/lua/host_function.hpp"

namespace orvane::server::plugins::testing {

namespace {

// Wraps the sandbox's load and run steps for the tests and returns their results as text. Log
// output goes to one temporary file for the whole process, since the logger is installed on the
// first call and kept. The takers share a read position in that file, so records left by one test
// turn up in the next one that takes them.
std::FILE* print_log_sink() {
  static std::FILE* sink = [] {
    std::FILE* file = std::tmpfile();
    platform::LoggerConfig config;
    config.filter = platform::LogFilter::parse("info");
    config.color = platform::LogColor::Never;
    config.sink = file;
    platform::install_logger(std::move(config));
    return file;
  }();
  return sink;
}

long g_print_log_read = 0;

int injected_failure_body(lua_State*) { platform::invariant_stop("injected failure"); }

}  // namespace

std::unique_ptr<Sandbox> new_sandbox() {
  // The logger has to be in place before plug-in code runs, or its prints would miss the file.
  print_log_sink();
  auto created = Sandbox::create();
  if (!created.ok()) {
    ADD_FAILURE() << created.failure().message;
    return nullptr;
  }
  return std::move(created).value();
}

std::string load_outcome_text(const LoadOutcome& outcome) {
  if (const auto* loaded = std::get_if<Loaded>(&outcome)) return "loaded " + loaded->code;
  if (const auto* not_plugin = std::get_if<NotAPlugin>(&outcome)) return "not a plugin: " + not_plugin->message;
  return "failed: " + std::get<Failed>(outcome).text;
}

std::string plugin_with_run(std::string_view body) {
  // The line breaks around the body keep a trailing `--` comment in it from swallowing the closing
  // `end`.
  return "return { code = 'T1', run = function(ctx)\n" + std::string(body) + "\nend }";
}

std::string run_body(Sandbox& sandbox, std::string_view body) {
  LoadOutcome outcome = sandbox.load_plugin(plugin_with_run(body), "test.lua");
  auto* loaded = std::get_if<Loaded>(&outcome);
  if (loaded == nullptr) return "load " + load_outcome_text(outcome);
  // The callback pushes the argument of run. `loaded` points into `outcome`, which has to live
  // until the run is over.
  auto failure = sandbox.run(loaded->run, [](lua_State* L) { lua_newtable(L); });
  return failure ? *failure : "ok";
}

std::string env_global(Sandbox& sandbox, const char* name) {
  lua_State* L = sandbox.state();
  sandbox.env.push(L);
  lua_getfield(L, -1, name);
  std::string out;
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    std::size_t len = 0;
    // lua_tolstring turns a number into a string in its stack slot, which leaves the global itself
    // unchanged. The length keeps zero bytes in the text.
    const char* s = lua_tolstring(L, -1, &len);
    out.assign(s, len);
  } else {
    out = std::string("<") + luaL_typename(L, -1) + ">";
  }
  lua_pop(L, 2);
  return out;
}

void add_crashing_native(Sandbox& sandbox) {
  lua_State* L = sandbox.state();
  sandbox.env.push(L);
  lua_pushcfunction(L, host_function<injected_failure_body>);
  // lua_setfield pops the function, so one pop is left for the environment table.
  lua_setfield(L, -2, "crash");
  lua_pop(L, 1);
}

std::vector<std::string> take_log_records() {
  std::FILE* sink = print_log_sink();
  // Flushing first makes buffered records count in the size read below.
  std::fflush(sink);
  std::fseek(sink, 0, SEEK_END);
  const long end = std::ftell(sink);
  std::string bytes(static_cast<std::size_t>(end - g_print_log_read), '\0');
  std::fseek(sink, g_print_log_read, SEEK_SET);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), sink);
  bytes.resize(got);
  g_print_log_read = end;
  std::vector<std::string> out;
  std::size_t pos = bytes.find('[');
  while (pos != std::string::npos && pos < bytes.size()) {
    // A record ends where a line starts with '[', so a message may span lines: "[A] x\ny\n[B] z"
    // gives "[A] x\ny" and "[B] z".
    const std::size_t next = bytes.find("\n[", pos);
    const std::size_t stop = next == std::string::npos ? bytes.size() : next;
    std::string record = bytes.substr(pos, stop - pos);
    if (!record.empty() && record.back() == '\n') record.pop_back();
    out.push_back(std::move(record));
    pos = next == std::string::npos ? next : next + 1;
  }
  return out;
}

std::vector<std::string> take_print_records() {
  const std::string prefix = "[INFO  orvane_lsp::plugins::sandbox] ";
  std::vector<std::string> out;
  // This takes the records of other targets too and drops them, so a later take_log_records() no
  // longer sees them.
  for (auto& record : take_log_records()) {
    if (record.starts_with(prefix)) out.push_back(record.substr(prefix.size()));
  }
  return out;
}

}  // namespace orvane::server::plugins::testing
