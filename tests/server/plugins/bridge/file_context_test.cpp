// The file context through the real interpreter: its fields, the report methods with their
// order of checks, limits and cuts, the callback nesting of a range's reads, and the options and
// arguments of find_locals and find_event_declarations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "server/plugins/bridge/bridge_fixture.hpp"

namespace orvane::server::plugins::bridge {
namespace {

using testing::BridgeFile;
using testing::PluginSession;

// Byte offsets in this text matter. The first line takes 12 bytes with its newline, so the
// statement for c covers 12..25, the range a report test expects. The local inner sits in a nested
// block, which find_locals does not list.
constexpr std::string_view kLocals = R"lua(local n = 1
local c = f()
local g = function() end
local u
local tt = {}
do local inner = 1 end
)lua";

// Runs `statement` once (in its own run); an error is reported as one info line at 0..0.
testing::RunResult run_statement(const BridgeFile& file, const std::string& statement) {
  // A statement that succeeds adds no line of its own, so the result holds just what the statement
  // reported. One that raises is caught by try, and its first error line becomes the report.
  PluginSession session("local r = try(function()\n" + statement + "\nend)\nif r ~= 'ok' then out(r) end");
  return session.run(file);
}

// Severity 3 is what ctx:info stores; error, warn and hint store 1, 2 and 4.
PluginDiagnostic error_line(std::string text) { return PluginDiagnostic{"T1", std::move(text), 0, 0, 3}; }

TEST(FileContext, FieldsNameTheRunsFile) {
  BridgeFile file(kLocals);
  // An unknown field reads as nil instead of raising, and a method can be read as a plain value
  // without calling it.
  PluginSession session("out(type(ctx), ctx.uri, ctx.file_name, ctx.nosuch, type(ctx.find_locals), ctx.uri == ctx.uri)");
  EXPECT_EQ(session.run(file).lines,
            (std::vector<std::string>{"userdata file:///addon/test.lua test.lua nil function true"}));
}

// The host reads plug-in values with the raw API only: a plug-in that rewrites its string
// functions, its string metatable and its globals still converts numbers, reads ranges and gets
// its errors' texts.
TEST(FileContext, RewrittenGlobalsAndStringMetatableChangeNothing) {
  BridgeFile file(kLocals);
  // The body saves pcall, setmetatable and table.concat in locals first, since the globals are
  // wiped before it is done. No local is named "1", so the list is empty and the second report
  // starts at 0. The error is caught with plain pcall, not try, so its text still has the
  // traceback.
  PluginSession session(R"lua(
local pcall, setmetatable, concat = pcall, setmetatable, table.concat
local meta = getmetatable('')
meta.__index = function() error('string methods used', 0) end
for _, name in ipairs({ 'tostring', 'tonumber', 'type', 'error', 'select', 'rawget' }) do _G[name] = nil end
string.format, string.sub, string.len, table.concat = nil, nil, nil, nil
ctx:warn({ start = '3', ['end'] = 4 }, 12.5)
local list = ctx:find_locals({ name = 1 })
local _, e = pcall(ctx.find_locals, ctx, 5)
ctx:info({ start = #list, ['end'] = 0 }, e)
)lua");
  const auto result = session.run(file);
  EXPECT_EQ(result.outcome, "ok");
  ASSERT_EQ(result.diagnostics.size(), 2u);
  EXPECT_EQ(result.diagnostics[0], (PluginDiagnostic{"T1", "12.5", 3, 4, 2}));
  EXPECT_EQ(result.diagnostics[1].start, 0u);
  // rfind with position 0 can only match at the start, so this is a prefix test; the traceback
  // after it is left open.
  EXPECT_EQ(result.diagnostics[1].message.rfind("runtime error: find_locals expects a table or nil\nstack traceback:", 0),
            0u);
}

TEST(FileContext, ReportsStoreWhatTheyAreGivenOrFailInOrder) {
  // One byte more than the 4096 that a stored message may hold, so exactly one byte is cut.
  const std::string long_ascii(4097, 'a');
  // A two-byte character at bytes 4095 and 4096: the cut falls before it.
  const std::string split_character = std::string(4095, 'b') + "\xC3\xA9" + "tail";
  struct Case {
    // Numbers are cut toward zero before the sign is judged: 1.5 gives 1, 2.99 gives 2 and -0.5
    // gives 0, while -1 is refused. Numeric strings are converted too, with spaces and hexadecimal
    // allowed, so ' 0x10 ' gives 16. A start after the end is stored as given.
    std::string statement;
    PluginDiagnostic stored;
  } cases[] = {
      {"ctx:error({ start = 5, ['end'] = 2 }, 'backwards')", {"T1", "backwards", 5, 2, 1}},
      {"ctx:warn({ start = '3', ['end'] = ' 0x10 ' }, 'strings')", {"T1", "strings", 3, 16, 2}},
      {"ctx:info({ start = 1.5, ['end'] = 2.99 }, 'fractions')", {"T1", "fractions", 1, 2, 3}},
      {"ctx:hint({ start = -0.5, ['end'] = 1e15 }, 42)", {"T1", "42", 0, 1000000000000000, 4}},
      {"ctx:warn(setmetatable({ ['end'] = 9 }, { __index = function() return 7 end }), 'indexed')",
       {"T1", "indexed", 7, 9, 2}},
      {"ctx:warn(ctx:find_locals({ name = 'c' })[1].range, 'its range')", {"T1", "its range", 12, 25, 2}},
      {"ctx:warn({ start = 0, ['end'] = 0 }, '" + long_ascii + "')", {"T1", std::string(4096, 'a'), 0, 0, 2}},
      {"ctx:warn({ start = 0, ['end'] = 0 }, '" + split_character + "')", {"T1", std::string(4095, 'b'), 0, 0, 2}},
      {"ctx:warn({ start = 0, ['end'] = 0 }, string.rep('\\195\\169', 600000))",
       {"T1", [] {
          std::string s;
          // 2048 characters of two bytes fill the 4096 bytes exactly, so here the cut falls
          // between characters. The plug-in passes 600000 of them, or 1200000 bytes.
          for (int i = 0; i < 2048; ++i) s += "\xC3\xA9";
          return s;
        }(),
        0, 0, 2}},
      // Refusals, each with nothing reported.
      {"ctx:warn({ start = -1, ['end'] = 0 }, 'x')", error_line("error converting Lua number to integer (out of range)")},
      {"ctx:warn({ start = 0/0, ['end'] = 0 }, 'x')", error_line("error converting Lua number to integer (out of range)")},
      {"ctx:warn({ start = 0, ['end'] = 1/0 }, 'x')", error_line("error converting Lua number to integer (out of range)")},
      {"ctx:warn({ start = 2^64, ['end'] = 0 }, 'x')",
       error_line("error converting Lua number to integer (out of range)")},
      {"ctx:warn({ start = 'three', ['end'] = 0 }, 'x')",
       error_line("error converting Lua string to integer (expected string or number)")},
      {"ctx:warn({ start = 0 }, 'x')", error_line("error converting Lua nil to integer (expected string or number)")},
      {"ctx:warn({ start = {}, ['end'] = 0 }, 'x')",
       error_line("error converting Lua table to integer (expected string or number)")},
      {"ctx:warn(setmetatable({}, { __index = function() error('from index', 0) end }), 'x')",
       error_line("from index")},
      {"ctx:warn(nil, 'x')", error_line("bad argument #2 to `LuaFileContext.warn`: error converting Lua nil to table")},
      {"ctx:hint('0..1', 'x')",
       error_line("bad argument #2 to `LuaFileContext.hint`: error converting Lua string to table")},
      {"ctx:error({ start = 0, ['end'] = 0 })",
       error_line("bad argument #3 to `LuaFileContext.error`: error converting Lua nil to string (expected string or "
                  "number)")},
      {"ctx:info({ start = 0, ['end'] = 0 }, {})",
       error_line("bad argument #3 to `LuaFileContext.info`: error converting Lua table to string (expected string or "
                  "number)")},
      {"ctx:warn({ start = 0, ['end'] = 0 }, 'ab\\195')",
       error_line("bad argument #3 to `LuaFileContext.warn`: error converting Lua string to String (invalid UTF-8 at "
                  "byte 2)")},
      // The range is read before the message is checked.
      {"ctx:warn({ start = -1, ['end'] = 0 }, '\\255')",
       error_line("error converting Lua number to integer (out of range)")},
      // The self check comes before the arguments.
      {"ctx.warn({ start = 0, ['end'] = 0 }, 'x')",
       error_line("bad argument `self` to `LuaFileContext.warn`: error converting Lua table to userdata (expected "
                  "userdata of type 'LuaFileContext')")},
  };
  BridgeFile file(kLocals);
  for (const Case& c : cases) {
    const auto result = run_statement(file, c.statement);
    // The outcome is "ok" for the refused statements too, because the error is caught inside the
    // plug-in and never ends the run.
    EXPECT_EQ(result.outcome, "ok") << c.statement.substr(0, 120);
    // Comparing the whole list also proves that a refused call stored nothing: a report of its own
    // would stand beside the error line.
    EXPECT_EQ(result.diagnostics, std::vector<PluginDiagnostic>{c.stored}) << c.statement.substr(0, 120);
  }
}

TEST(FileContext, TheReportCapCountsTheRestAndAFailedRunKeepsNothingForTheRunner) {
  BridgeFile file(kLocals);
  // Of 1005 reports the first 1000 are kept and the last 5 are only counted. Going over the cap
  // raises no error, so the loop runs to its end and the outcome is "ok".
  PluginSession capped(R"lua(
for i = 1, 1005 do ctx:info({ start = i, ['end'] = i }, 'r' .. i) end
)lua");
  const auto result = capped.run(file);
  EXPECT_EQ(result.outcome, "ok");
  // This must stop the test on failure, since front() and back() below need a list that is not
  // empty.
  ASSERT_EQ(result.diagnostics.size(), 1000u);
  EXPECT_EQ(result.diagnostics.front(), (PluginDiagnostic{"T1", "r1", 1, 1, 3}));
  EXPECT_EQ(result.diagnostics.back(), (PluginDiagnostic{"T1", "r1000", 1000, 1000, 3}));
  EXPECT_EQ(result.dropped, 5u);

  // Level 0 keeps Lua from putting a position before the text, so the outcome can be compared from
  // "late" onward.
  PluginSession failing("for i = 1, 10 do ctx:warn({ start = i, ['end'] = i }, 'r') end\nerror('late', 0)");
  EXPECT_EQ(failing.run(file).outcome.rfind("runtime error: late\nstack traceback:", 0), 0u);
}

// A range whose `start` read calls warn again with the same range: the 21st nested read is
// refused, the plug-in catches it, and the depth is back for the next report.
TEST(FileContext, RangeReadsNestAtMostTwentyDeep) {
  BridgeFile file(kLocals);
  // Only start is missing from the table, so only its read reaches __index, which calls warn on
  // the same table again. The handler runs 20 times, and the 21st read is refused before it enters
  // the handler, which leaves reads at 20. The error then unwinds through every level, so neither
  // 'inner' nor 'outer' is reported.
  PluginSession session(R"lua(
local reads = 0
local range = setmetatable({ ['end'] = 1 }, { __index = function(t, k)
  reads = reads + 1
  ctx:warn(t, 'inner')
  return 0
end })
local ok, e = pcall(ctx.warn, ctx, range, 'outer')
out(ok, reads, (string.match(e, '^[^\n]*')))
ctx:warn({ start = 1, ['end'] = 2 }, 'after')
)lua");
  const auto result = session.run(file);
  EXPECT_EQ(result.outcome, "ok");
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{"false 20 runtime error: plugin callbacks nested too deeply", "after"}));
}

TEST(FileContext, FindLocalsOptions) {
  BridgeFile file(kLocals);
  struct Case {
    // Given options must all match: c with init 'call' is found, n with init 'call' is not. An
    // init word the host does not know filters nothing, but an empty name is a real filter that
    // matches no local. A number is converted first, so 5 looks for a local called "5".
    const char* call;
    const char* answer;
  } cases[] = {
      {"ctx:find_locals()", "n c g u tt"},
      {"ctx:find_locals(nil)", "n c g u tt"},
      {"ctx:find_locals({})", "n c g u tt"},
      {"ctx:find_locals({ init = 'whatever' })", "n c g u tt"},
      {"ctx:find_locals({ name = 'n' })", "n"},
      {"ctx:find_locals({ name = 'inner' })", ""},
      {"ctx:find_locals({ name = '' })", ""},
      {"ctx:find_locals({ init = 'call' })", "c"},
      {"ctx:find_locals({ init = 'function' })", "g"},
      {"ctx:find_locals({ init = 'table' })", "tt"},
      {"ctx:find_locals({ name = 'c', init = 'call' })", "c"},
      {"ctx:find_locals({ name = 'n', init = 'call' })", ""},
      {"ctx:find_locals({ name = 5 })", ""},
      {"ctx:find_locals(setmetatable({}, { __index = function(t, k) if k == 'name' then return 'g' end end }))", "g"},
      {"ctx:find_locals(5)", "runtime error: find_locals expects a table or nil"},
      {"ctx:find_locals('n')", "runtime error: find_locals expects a table or nil"},
      {"ctx:find_locals(true)", "runtime error: find_locals expects a table or nil"},
      {"ctx:find_locals(print)", "runtime error: find_locals expects a table or nil"},
      {"ctx:find_locals({ name = {} })", "error converting Lua table to String (expected string or number)"},
      {"ctx:find_locals({ init = true })", "error converting Lua boolean to String (expected string or number)"},
      {"ctx:find_locals({ name = 'n\\255' })", "error converting Lua string to String (invalid UTF-8 at byte 1)"},
      {"ctx:find_locals(setmetatable({}, { __index = function() error('options', 0) end }))", "options"},
  };
  for (const Case& c : cases) {
    // The prelude's try would throw the returned list away, so the call goes through pcall here
    // and the names are joined into one line.
    PluginSession session(std::string("local ok, list = pcall(function() return ") + c.call + R"lua( end)
if not ok then out((string.match(list, '^[^\n]*'))) return end
local names = {}
for i, v in ipairs(list) do names[i] = v.name end
out(table.concat(names, ' '))
)lua");
    const auto result = session.run(file);
    EXPECT_EQ(result.outcome, "ok") << c.call;
    // An empty list still reports one line, the empty string, so an empty answer means "found
    // nothing" and not "reported nothing".
    EXPECT_EQ(result.lines, std::vector<std::string>{c.answer}) << c.call;
  }
  // Options whose reading never ends stop at the instruction limit.
  PluginSession looping("ctx:find_locals(setmetatable({}, { __index = function() while true do end end }))");
  // The limit's text stands alone, without the "runtime error:" prefix that an error raised by the
  // plug-in gets.
  EXPECT_EQ(looping.run(file).outcome, "plugin exceeded the instruction limit (1000000)");
}

engine::analysis::model::StoreRef store_with_events() {
  engine::analysis::testing::TestStoreBuilder builder;
  auto& events = builder.fields().event_types;
  engine::analysis::model::StoreEventPayload payload;
  // The two parameters cover both forms: unit is not nilable and has a description, count is
  // nilable and has none, which Lua sees as nil.
  payload.params.push_back({"unit", "string", false, "the unit"});
  payload.params.push_back({"count", "number", true, std::nullopt});
  events["frame"]["UNIT_HEALTH"] = payload;
  // With no location stored for it, this event's table has neither a range nor a source_uri key.
  events["frame"]["ADDON_LOADED"] = {};
  events["frame"]["ELSEWHERE"] = {};
  events["callback"]["B"] = {};
  auto at = engine::analysis::testing::location("/addon/events.lua");
  // Only this location gets its own offsets; the one for ELSEWHERE keeps what location() sets,
  // which comes out as 0-0.
  at.start = 5;
  at.end = 20;
  builder.fields().event_locations["frame"]["UNIT_HEALTH"] = at;
  // The path holds "nouri" and so has no URI. The event keeps its range but lacks source_uri,
  // which shows that the two are filled independently.
  builder.fields().event_locations["frame"]["ELSEWHERE"] = engine::analysis::testing::location("/addon/nouri.lua");
  return builder.build();
}

TEST(FileContext, EventDeclarationsAsTables) {
  // The snippet has no bearing on the answers, since the events come from the store passed beside
  // it.
  BridgeFile file("local x = 1", store_with_events());
  // The keys are sorted because pairs gives no fixed order. Listing them checks which keys exist,
  // so an absent field is seen in the key list and not only as a nil value.
  PluginSession session(R"lua(
local function describe(e)
  local keys = {}
  for k in pairs(e) do keys[#keys + 1] = k end
  table.sort(keys)
  local params = {}
  for _, p in ipairs(e.params) do
    params[#params + 1] = p.name .. ':' .. p.type_name .. ':' .. tostring(p.nilable) .. ':' .. tostring(p.description)
  end
  local range = e.range and (e.range.start .. '-' .. e.range['end']) or '-'
  return e.type_name .. '/' .. e.event_name .. ' [' .. table.concat(keys, ',') .. '] ' .. range .. ' ' ..
         tostring(e.source_uri) .. ' {' .. table.concat(params, ' ') .. '}'
end
for _, e in ipairs(ctx:find_event_declarations()) do out(describe(e)) end
out(#ctx:find_event_declarations('frame'), #ctx:find_event_declarations('nosuch'), #ctx:find_event_declarations(5))
out(try(ctx.find_event_declarations, ctx, {}))
out(try(ctx.find_event_declarations, ctx, '\255'))
)lua");
  const auto result = session.run(file);
  EXPECT_EQ(result.outcome, "ok");
  // Events come by type and then by name, not in the order they were added. In the counts, 5 is
  // converted to a type name that no event has, so it gives 0, while a table or invalid UTF-8 is
  // refused with an error.
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{
                "callback/B [event_name,params,type_name] - nil {}",
                "frame/ADDON_LOADED [event_name,params,type_name] - nil {}",
                "frame/ELSEWHERE [event_name,params,range,type_name] 0-0 nil {}",
                "frame/UNIT_HEALTH [event_name,params,range,source_uri,type_name] 5-20 file:///addon/events.lua "
                "{unit:string:false:the unit count:number:true:nil}",
                "3 0 0",
                "bad argument #2 to `LuaFileContext.find_event_declarations`: error converting Lua table to String "
                "(expected string or number)",
                "bad argument #2 to `LuaFileContext.find_event_declarations`: error converting Lua string to String "
                "(invalid UTF-8 at byte 0)",
            }));
}

}  // namespace
}  // namespace orvane::server::plugins::bridge
