// The rules every plug-in object kind shares, through the real interpreter: lookups, fresh
// values, read-only objects, the self checks, refusal after the run and handles that refer to
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server/plugins/bridge/bridge_fixture.hpp"
#include "server/plugins/bridge/lua_field_access.hpp"
#include "server/plugins/bridge/lua_file_context.hpp"
#include "server/plugins/bridge/lua_initializer.hpp"
#include "server/plugins/bridge/lua_method_call.hpp"
#include "server/plugins/bridge/lua_method_def.hpp"
#include "server/plugins/bridge/lua_param.hpp"
#include "server/plugins/bridge/lua_variable.hpp"

namespace orvane::server::plugins::bridge {
namespace {

using testing::BridgeFile;
using testing::PluginSession;

// One of every kind: t (variable, table init), its write, read, call, definition and parameter.
constexpr std::string_view kEveryKind = R"lua(local t = {}
t.a = 1
function t:m(p) return t.a end
t:m(1)
)lua";

// Reaches one object of every kind; `objects` names them for the checks.
constexpr std::string_view kReachEveryKind = R"lua(
local v = ctx:find_locals({ name = 't' })[1]
local objects = {
  { 'LuaFileContext', ctx, 'find_locals', v },
  { 'LuaVariable', v, 'field_reads', ctx },
  { 'LuaInitializer', v.init, 'fields', ctx },
  { 'LuaFieldAccess', v:field_reads()[1], nil, ctx },
  { 'LuaFieldAccess', v:field_writes()[1], nil, ctx },
  { 'LuaMethodDef', v:method_defs()[1], 'params', ctx },
  { 'LuaMethodCall', v:method_calls()[1], 'args', ctx },
  { 'LuaParam', v:method_defs()[1]:params()[2], 'comparisons', ctx },
}
)lua";

// The self checks share this wording and differ only in the cause. The kind and member are in the
// text, so a check wired to the wrong kind fails the comparison.
std::string self_error(const std::string& kind, const std::string& member, const std::string& cause) {
  return "bad argument `self` to `" + kind + "." + member + "`: " + cause;
}

// The script prints one `fresh` row, then for each of the eight entries a row of general rules,
// followed by six rows if the entry names a method or two if it does not. That makes 1 + 8 + 6 * 6
// + 2 * 2 = 49 rows, which the loop below rebuilds in the same order.
TEST(PluginObjects, CommonRulesOfEveryKind) {
  BridgeFile file(kEveryKind);
  PluginSession session(std::string(kReachEveryKind) + R"lua(
-- Every read makes a new object.
out('fresh', v.init == v.init, ctx:find_locals()[1] == ctx:find_locals()[1], v:field_reads()[1] == v:field_reads()[1])
for _, entry in ipairs(objects) do
  local name, o, method, foreign = entry[1], entry[2], entry[3], entry[4]
  local assign = try(function() o.anything = 1 end)
  out(name, type(o), tostring(getmetatable(o)), string.find(assign, 'attempt to index', 1, true) ~= nil,
      o == o, rawequal(o.range, o.range), o.range == o.range)
  if method then
    out(name, type(o[method]), o.nosuch == nil, o[1] == nil, o[true] == nil)
    out(try(o[method]))
    out(try(o[method], {}))
    out(try(o[method], foreign))
    out(try(o[method], 'x'))
    -- By dot with the object, and with arguments beyond those taken: the same answer.
    out(name, #o[method](o), #o[method](o, nil, 2), o[method](o) == o[method](o))
  else
    out(try(function() return o.nosuch end))
    out(try(function() return o[1] end))
  end
end
)lua");
  const auto result = session.run(file);
  ASSERT_EQ(result.outcome, "ok");
  // All three comparisons are false because two reads of the same thing give two separate objects,
  // and the kinds' metatables have no `__eq` to make them equal.
  std::vector<std::string> expected{"fresh false false false"};
  // The rows must stay in the order of `objects` in the script, since the expected lines are
  // matched by position. `LuaFieldAccess` stands twice, once for a read and once for a write.
  const struct Kind {
    const char* name;
    const char* method;
    const char* foreign_type;
    // How many entries the method returns for the small file. `t` is read twice, by `return t.a`
    // and by the call `t:m(1)`; `m` has two parameters, `self` and `p`; and `p` is never compared,
    // which gives 0.
    int list_length;
  } kinds[] = {
      {"LuaFileContext", "find_locals", "LuaVariable", 1},
      {"LuaVariable", "field_reads", "LuaFileContext", 2},
      {"LuaInitializer", "fields", "LuaFileContext", 2},  // t.a and t:m land in the constructed table
      {"LuaFieldAccess", nullptr, nullptr, 0},
      {"LuaFieldAccess", nullptr, nullptr, 0},
      {"LuaMethodDef", "params", "LuaFileContext", 2},
      {"LuaMethodCall", "args", "LuaFileContext", 1},
      {"LuaParam", "comparisons", "LuaFileContext", 0},
  };
  for (const Kind& k : kinds) {
    // A context has no range: both range reads are nil, hence equal.
    const bool has_range = std::string(k.name) != "LuaFileContext" && std::string(k.name) != "LuaInitializer" &&
                           std::string(k.name) != "LuaParam";
    // The first `false` is what `getmetatable` returns for a protected metatable. A range is a new
    // table on each read, so two reads are neither raw-equal nor equal; kinds without a range
    // compare nil with nil and get `true true`.
    expected.push_back(std::string(k.name) + " userdata false true true " + (has_range ? "false false" : "true true"));
    if (k.method != nullptr) {
      // On kinds with methods an unknown name, a number key and a boolean key all read as nil,
      // without an error.
      expected.push_back(std::string(k.name) + " function true true true");
      // Four wrong values of `self` follow in the script's order: none at all, a plain table, an
      // object of another kind and a string. Only the table and string messages name the expected
      // type.
      expected.push_back(self_error(k.name, k.method, "error converting Lua missing argument to userdata"));
      expected.push_back(self_error(k.name, k.method,
                                    std::string("error converting Lua table to userdata (expected userdata of type '") +
                                        k.name + "')"));
      expected.push_back(self_error(k.name, k.method, "userdata is not expected type"));
      expected.push_back(self_error(k.name, k.method,
                                    std::string("error converting Lua string to userdata (expected userdata of type '") +
                                        k.name + "')"));
      const std::string n = std::to_string(k.list_length);
      // Both counts must agree, because arguments past those taken are ignored. The first extra
      // one is nil since `find_locals` does take an argument there and accepts only a table or
      // nil. The closing `false` shows that every call builds a new list.
      expected.push_back(std::string(k.name) + " " + n + " " + n + " false");
    } else {
      // Field accesses have no methods, and unlike the other kinds they raise an error for an
      // unknown key. A number key appears in the message as text, so `o[1]` reports '1'.
      expected.push_back("attempt to get an unknown field 'nosuch'");
      expected.push_back("attempt to get an unknown field '1'");
    }
  }
  EXPECT_EQ(result.lines, expected);
}

// The unknown-field error is the plain message: no prefix and no traceback.
TEST(PluginObjects, UnknownFieldOfAFieldAccessIsAPlainMessage) {
  BridgeFile file(kEveryKind);
  // Entry 4 of `objects` is the field read. `pcall` is called directly here, so the printed text
  // is the error value itself.
  PluginSession session(std::string(kReachEveryKind) + R"lua(
local ok, e = pcall(function() return objects[4][2].nosuch end)
out(ok, e)
)lua");
  const auto result = session.run(file);
  ASSERT_EQ(result.outcome, "ok");
  EXPECT_EQ(result.lines, (std::vector<std::string>{"false attempt to get an unknown field 'nosuch'"}));
}

// Objects kept past their run refuse every member with the run-ended error, `init.kind` and the
// context's fields included; argument errors still come first; the new run's objects work.
TEST(PluginObjects, KeptObjectsRefuseEveryMemberInALaterRun) {
  BridgeFile file(kEveryKind);
  // The global `kept` survives in the session's interpreter: the first run stores its objects
  // there and returns, and the second finds them and tests them. Each method gets a second
  // argument that passes its own check, a range-like table or nil for `find_event_declarations`,
  // because otherwise the argument error would hide the run-ended one. A member that answers
  // differently prints a row of its own, so a failure names it.
  PluginSession session(std::string(kReachEveryKind) + R"lua(
if kept == nil then
  kept = objects
  return
end
local members = {
  LuaFileContext = { 'uri', 'file_name', 'find_locals', 'find_event_declarations', 'warn', 'hint', 'error', 'info' },
  LuaVariable = { 'name', 'range', 'init', 'field_reads', 'field_writes', 'method_calls', 'method_defs' },
  LuaInitializer = { 'kind', 'fields', 'receiver', 'method', 'args' },
  LuaFieldAccess = { 'field_name', 'range' },
  LuaMethodDef = { 'method_name', 'range', 'params' },
  LuaMethodCall = { 'method_name', 'range', 'args' },
  LuaParam = { 'name', 'index', 'type_name', 'nilable', 'comparisons' },
}
local fields = { uri = true, file_name = true, name = true, range = true, init = true, kind = true,
                 field_name = true, method_name = true, index = true, type_name = true, nilable = true }
local counts = {}
for _, entry in ipairs(kept) do
  local name, o = entry[1], entry[2]
  for _, member in ipairs(members[name]) do
    local text
    if fields[member] then
      text = try(function() return o[member] end)
    else
      local second = { start = 1, ['end'] = 2 }
      if member == 'find_event_declarations' then second = nil end
      text = try(o[member], o, second, 'message')
    end
    counts[text] = (counts[text] or 0) + 1
    if text ~= 'runtime error: plugin objects can only be used during the run(ctx) call that produced them' then
      out(name, member, text)
    end
  end
end
out(counts['runtime error: plugin objects can only be used during the run(ctx) call that produced them'])
out(try(kept[1][2].warn, kept[1][2], nil, 'message'))
out(try(kept[1][2].find_event_declarations, kept[1][2], {}))
out(try(kept[1][2].find_locals, kept[1][2], 5))
out(objects[2][2].name, ctx.file_name)
)lua");
  ASSERT_EQ(session.run(file).outcome, "ok");
  // It has to be the same session as the first run, as a new one would have no `kept` and would
  // return early without printing.
  const auto second = session.run(file);
  ASSERT_EQ(second.outcome, "ok");
  // The count covers all eight kept entries, with both field accesses included. The next three
  // rows pass bad arguments to the ended context and still get the argument errors, so arguments
  // are checked before the run is. The last row reads objects made by the second run.
  EXPECT_EQ(second.lines, (std::vector<std::string>{
                              // 8 + 7 + 5 + 2 + 2 + 3 + 3 + 5 members.
                              "35",
                              "bad argument #2 to `LuaFileContext.warn`: error converting Lua nil to table",
                              "bad argument #2 to `LuaFileContext.find_event_declarations`: error converting Lua "
                              "table to String (expected string or number)",
                              "runtime error: find_locals expects a table or nil",
                              "t test.lua",
                          }));
}

// Handles whose positions match nothing: the kinds with rules refuse, the initializer and the
// variable's lists answer empty.
TEST(PluginObjects, HandlesThatReferToNothing) {
  BridgeFile file(kEveryKind);
  // The plug-in's argument is the table built below, and the real context is taken out of it.
  // `check` prints only when the text differs from the expected refusal, so a passing run shows
  // just the `lists` and `init` rows.
  PluginSession session(R"lua(
local arg = ctx
ctx = arg.ctx
local nothing = 'runtime error: plugin object refers to nothing'
local function check(label, text) if text ~= nothing then out(label, text) end end
check('var.name', try(function() return arg.var.name end))
check('var.range', try(function() return arg.var.range end))
check('var.init', try(function() return arg.var.init end))
out('lists', #arg.var:field_reads(), #arg.var:field_writes(), #arg.var:method_calls(), #arg.var:method_defs())
out('init', arg.init.kind, #arg.init:fields(), arg.init:receiver(), arg.init:method(), #arg.init:args())
check('read.field_name', try(function() return arg.read.field_name end))
check('write.range', try(function() return arg.write.range end))
check('def.method_name', try(function() return arg.def.method_name end))
check('def.params', try(arg.def.params, arg.def))
check('call.range', try(function() return arg.call.range end))
check('call.args', try(arg.call.args, arg.call))
check('param.index', try(function() return arg.param.index end))
check('param.comparisons', try(arg.param.comparisons, arg.param))
-- A variable handle on the wrong kind of position: the call's expression, no symbol of a name.
check('wrongkind', try(function() return arg.call_as_def.method_name end))
)lua");
  // Far beyond anything a four-line file holds, so no handle built with it can match.
  constexpr std::uint64_t kFar = 1'000'000;
  // The handles are made inside the callback because they need the live run; with an ended one the
  // run-ended error would come up instead of the one tested here.
  const auto result = session.run_with(file, [&](lua_State* L, const RunRef& run) {
    lua_createtable(L, 0, 0);
    // Each register call leaves its object on top of the table, and `lua_setfield` stores it at
    // index -2 and pops it. Every call must therefore be followed by one `set`, which leaves the
    // table alone on the stack for the next pair.
    const auto set = [&](const char* key) { lua_setfield(L, -2, key); };
    register_lua_file_context(L, run);
    set("ctx");
    register_lua_variable(L, VariableHandle{run, kFar});
    set("var");
    register_lua_initializer(L, InitializerHandle{run, kFar});
    set("init");
    register_lua_field_access(L, FieldAccessHandle{FieldAccessSource::read, kFar, run});
    set("read");
    register_lua_field_access(L, FieldAccessHandle{FieldAccessSource::write, kFar, run});
    set("write");
    register_lua_method_def(L, MethodDefHandle{run, kFar});
    set("def");
    register_lua_method_call(L, MethodCallHandle{run, kFar});
    set("call");
    register_lua_param(L, ParamHandle{run, kFar, 0});
    set("param");
    // Field write 0 is `t.a = 1`: its value is no function literal.
    register_lua_method_def(L, MethodDefHandle{run, 0});
    set("call_as_def");
  });
  ASSERT_EQ(result.outcome, "ok");
  // Any refusal with a different text, or a read that succeeds, would add a labelled row here. The
  // initializer answers with kind `other` and empty results instead of raising an error.
  EXPECT_EQ(result.lines, (std::vector<std::string>{"lists 0 0 0 0", "init other 0 nil nil 0"}));
}

}  // namespace
}  // namespace orvane::server::plugins::bridge

namespace orvane::server::plugins::bridge {
namespace {

// Each kind's metatable is kept once in the interpreter's registry and holds exactly __index,
// __gc, __metatable (false) and __name (the kind's short name).
TEST(PluginObjects, OneRegistryMetatablePerKindWithFourEntries) {
  BridgeFile file(kEveryKind);
  PluginSession session(kReachEveryKind);
  // The run creates at least one object of each kind first; the metatables are then read from the
  // host side after it has ended.
  ASSERT_EQ(session.run(file).outcome, "ok");
  lua_State* L = session.sandbox().state();
  for (const char* kind : {"LuaFileContext", "LuaVariable", "LuaInitializer", "LuaFieldAccess", "LuaMethodDef",
                           "LuaMethodCall", "LuaParam"}) {
    // The registry key carries the long prefix, while `__name` below holds just the short kind.
    lua_getfield(L, LUA_REGISTRYINDEX, (std::string("orvane_lsp::plugins::bridge::") + kind).c_str());
    ASSERT_EQ(lua_type(L, -1), LUA_TTABLE) << kind;
    std::vector<std::string> keys;
    // A nil key starts the traversal. `lua_next` replaces the key on top of the stack with the
    // next key and its value, so popping one slot leaves the key in place for the following step.
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // This relies on string keys: `lua_tostring` would change a number key in place and confuse
      // `lua_next`.
      keys.push_back(lua_tostring(L, -2));
      lua_pop(L, 1);
    }
    // `lua_next` promises no order, so the keys are sorted to compare with a fixed list.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"__gc", "__index", "__metatable", "__name"})) << kind;
    lua_getfield(L, -1, "__name");
    EXPECT_STREQ(lua_tostring(L, -1), kind);
    // The metatable has moved to -2 because the `__name` string is still on top.
    lua_getfield(L, -2, "__metatable");
    // The type is checked as well as the value, since `lua_toboolean` also gives false for a
    // missing entry.
    EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN);
    EXPECT_FALSE(lua_toboolean(L, -1));
    // Drops the metatable and both fields, so the next kind starts with an empty stack.
    lua_settop(L, 0);
  }
}

}  // namespace
}  // namespace orvane::server::plugins::bridge
