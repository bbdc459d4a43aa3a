// The members of the six analysis kinds over one small add-on file, through the real
// interpreter: names, ranges (as the text they cover), initializer kinds and call shapes,
// writes, definitions, calls, parameters and comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/plugins/bridge/bridge_fixture.hpp"

namespace orvane::server::plugins::bridge {
namespace {

using testing::BridgeFile;
using testing::PluginSession;

// The string opens right after the delimiter with no newline, so the first statement starts at
// offset 0. The same bytes are analysed as the file and embedded in the plug-in as `src`, and all
// three tests below list their expected rows from them, so an added line can change several lists
// at once.
constexpr std::string_view kAddon = R"lua(local t = {}
t.a = 1
function t.setup(a, b) end
---@param event string
function t:OnEvent(event, ...)
  if event == "PLAYER_LOGIN" then end
  if event ~= other then end
end
t.run = function() end
t:Show()
t.Show(t)
t.SetPoint(t, "CENTER", 0, -10, true, nil, {}, function() end, x)
t.f(0x10)
t.f(1e3)
local v = t.a
local n = 5
local s = "str"
local c = CreateFrame("Frame", "Name")
local m = t:Make(1)
local fn = function() end
local r = n
local u
local k = { x = 1, y = function() end }
)lua";

// The plug-in sees the file's text as `src` to show ranges as the text they cover.
std::string with_source(std::string_view body) {
  // Ranges are zero-based with an exclusive end, while `string.sub` counts from 1 and includes its
  // last position, hence `r.start + 1` and an unchanged end. `local t = {}` covers 0 to 12 and
  // becomes `string.sub(src, 1, 12)`. The field is read as `r['end']` because `end` is a Lua
  // keyword. The level-two long bracket keeps quotes and newlines as they are, provided the add-on
  // text never contains `]==]`.
  return "local src = [==[" + std::string(kAddon) + "]==]\n" +
         "local function text(r) return '<' .. string.sub(src, r.start + 1, r['end']) .. '>' end\n" +
         "local function sorted(list) table.sort(list) return table.concat(list, ' ') end\n" + std::string(body);
}

// Each call gets its own file and session, so no globals or kept objects pass from one test to the
// next.
std::vector<std::string> run_lines(std::string_view body) {
  BridgeFile file(kAddon);
  PluginSession session(with_source(body));
  const auto result = session.run(file);
  // An EXPECT, because gtest's ASSERT macros need a function that returns void. After a failed run
  // the lines printed so far are still returned, so the caller's comparison shows how far the
  // plug-in got.
  EXPECT_EQ(result.outcome, "ok");
  return result.lines;
}

// One row for each of the ten file-level locals, in source order; function parameters are not
// among them. Fields are sorted as text before printing, so their order in the list is not part of
// what is checked, while the order of arguments is.
TEST(PluginObjectMembers, VariablesAndTheirInitializers) {
  const auto lines = run_lines(R"lua(
for _, v in ipairs(ctx:find_locals()) do
  local init = v.init
  if init == nil then
    out(v.name, text(v.range), 'nil')
  else
    local args = {}
    for _, a in ipairs(init:args()) do args[#args + 1] = a.kind .. '=' .. tostring(a.literal) .. text(a.range) end
    local fields = {}
    for _, f in ipairs(init:fields()) do fields[#fields + 1] = f.name .. ':' .. f.value_kind .. text(f.range) end
    out(v.name, text(v.range), init.kind, tostring(init:receiver()), tostring(init:method()),
        '[' .. table.concat(args, ',') .. ']', '[' .. sorted(fields) .. ']')
  end
end
)lua");
  // A declaration's range is its whole statement; a constructor's table also holds the fields
  // written into it later; a global's call has no receiver name.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "t <local t = {}> table nil nil [] "
                       "[OnEvent:function<t:OnEvent> a:number<t.a> run:function<t.run> setup:function<t.setup>]",
                       "v <local v = t.a> other nil nil [] []",
                       "n <local n = 5> literal nil nil [] []",
                       "s <local s = \"str\"> literal nil nil [] []",
                       "c <local c = CreateFrame(\"Frame\", \"Name\")> call nil nil "
                       "[string=Frame<\"Frame\">,string=Name<\"Name\">] []",
                       "m <local m = t:Make(1)> call t Make [number=1<1>] []",
                       "fn <local fn = function() end> function nil nil [] []",
                       "r <local r = n> other nil nil [] []",
                       "u <local u> nil",
                       "k <local k = { x = 1, y = function() end }> table nil nil [] "
                       "[x:number<x = 1> y:function<y = function() end>]",
                   }));
}

// `method_defs()[2]` is `OnEvent`, and its `params()[2]` is `event`, because a colon definition
// puts `self` at index 1. `t.setup` is defined with a dot, so its first parameter is `a`.
TEST(PluginObjectMembers, WritesDefinitionsAndParameters) {
  const auto lines = run_lines(R"lua(
local t = ctx:find_locals({ name = 't' })[1]
for _, w in ipairs(t:field_writes()) do out('write', w.field_name, text(w.range)) end
for _, d in ipairs(t:method_defs()) do
  local params = {}
  for _, p in ipairs(d:params()) do
    params[#params + 1] = p.index .. ':' .. p.name .. ':' .. tostring(p.type_name) .. ':' .. tostring(p.nilable)
  end
  out('def', d.method_name, text(d.range), '[' .. table.concat(params, ' ') .. ']')
end
local event = t:method_defs()[2]:params()[2]
for _, c in ipairs(event:comparisons()) do out('compare', tostring(c.literal), text(c.range)) end
)lua");
  // A function stored in the table is both a write and a definition, as `t.run` shows; `t.a` holds
  // a number and is only a write. The `...` of `OnEvent` gives no parameter, and `string` comes
  // from its `---@param` line. Both `==` and `~=` count as comparisons, with a nil literal when
  // the other side is a name.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "write a <t.a>",
                       "write setup <t.setup>",
                       "write OnEvent <t:OnEvent>",
                       "write run <t.run>",
                       "def setup <t.setup> [1:a:nil:false 2:b:nil:false]",
                       "def OnEvent <t:OnEvent> [1:self:nil:false 2:event:string:false]",
                       "def run <t.run> []",
                       "compare PLAYER_LOGIN <event == \"PLAYER_LOGIN\">",
                       "compare nil <event ~= other>",
                   }));
}

TEST(PluginObjectMembers, CallsAndReads) {
  // An argument without a literal prints `-`. `rawget` raises an error on anything but a table, so
  // that branch also shows that arguments are plain tables and not userdata objects.
  const auto lines = run_lines(R"lua(
local t = ctx:find_locals({ name = 't' })[1]
for _, call in ipairs(t:method_calls()) do
  local args = {}
  for _, a in ipairs(call:args()) do
    local literal = a.literal
    if literal == nil and rawget(a, 'literal') == nil then literal = '-' end
    args[#args + 1] = a.kind .. '=' .. tostring(literal)
  end
  out('call', call.method_name, text(call.range), table.concat(args, ','))
end
local reads = {}
for _, r in ipairs(t:field_reads()) do reads[#reads + 1] = r.field_name .. text(r.range) end
out('reads', sorted(reads))
)lua");
  // A literal is given only for plain constants: `-10` is an expression of kind `other`, and
  // `0x10` is a number without a value, while `1e3` reads as 1000. `t.Show(t)` lists the table it
  // passes, but `t:Show()` lists no receiver. Each of the six calls also reads its field, which
  // with `t.a` makes seven reads, and a read's range covers just the field name.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "call Show <t:Show()> ",
                       "call Show <t.Show(t)> other=-",
                       "call SetPoint <t.SetPoint(t, \"CENTER\", 0, -10, true, nil, {}, function() end, x)> "
                       "other=-,string=CENTER,number=0,other=-,boolean=true,nil=-,table=-,function=-,other=-",
                       "call f <t.f(0x10)> number=-",
                       "call f <t.f(1e3)> number=1000",
                       "call Make <t:Make(1)> number=1",
                       "reads Make<Make> SetPoint<SetPoint> Show<Show> Show<Show> a<a> f<f> f<f>",
                   }));
}

}  // namespace
}  // namespace orvane::server::plugins::bridge
