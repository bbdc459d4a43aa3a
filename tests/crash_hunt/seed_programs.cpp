// Seed programs: classes, generics, overloads, enums, aliases, casts, guards, events,
// builder and class-maker tags, secret-value tags, varargs, metatables and directives.
#include "crash_hunt/seed_programs.hpp"

#include <string>

#include "crash_hunt/program_generator.hpp"

namespace orvane::test::crash_hunt {

namespace {

// Holds the Lua texts the hunt starts from and hands them out as one named list. Six hand-written
// programs are string constants, and seed_programs() puts them first, then adds six programs from
// generate_program. The C++ compiler does not check the Lua inside, which on purpose mixes
// ordinary code with calls that contradict their annotations, such as learn(42) on a string
// parameter, and with incomplete tags. The raw literals end at the first )lua" sequence, so the
// Lua text itself must not contain it.
constexpr const char* kSeedClasses = R"lua(local addonName, ns = ...

---@class Animal
---@field name string
---@field legs integer
---@field private secret number
local Animal = {}
Animal.__index = Animal

---@param name string
---@param legs? integer
---@return Animal
function Animal.new(name, legs)
  local self = setmetatable({}, Animal)
  self.name = name
  self.legs = legs or 4
  return self
end

---@return string
function Animal:describe()
  return self.name .. " has " .. tostring(self.legs) .. " legs"
end

---@class Dog : Animal
---@field tricks string[]
local Dog = setmetatable({}, { __index = Animal })
Dog.__index = Dog

---@return Dog
function Dog.new(name)
  local self = Animal.new(name) --[[@as Dog]]
  self.tricks = {}
  return setmetatable(self, Dog)
end

---@param trick string
---@return self
function Dog:learn(trick)
  table.insert(self.tricks, trick)
  return self
end

local rex = Dog.new("Rex"):learn("sit"):learn(42)
print(rex:describe(), rex.tricks[1], rex.missing, rex.legs + "x")
ns.Dog = Dog
)lua";

// Text starts right after the opening delimiter, so the first annotation is on line one with no
// blank line before it. The three calls to pick take different routes: "s" fits the first
// overload, 1 and 2 fit the second, and true fits neither, which leaves the general signature.
constexpr const char* kSeedGenerics = R"lua(---@generic T
---@param list T[]
---@param pred fun(item: T): boolean
---@return T[]
local function filter(list, pred)
  local out = {}
  for _, v in ipairs(list) do
    if pred(v) then out[#out + 1] = v end
  end
  return out
end

---@generic K, V
---@param t table<K, V>
---@return K[]
local function keys(t)
  local out = {}
  for k in pairs(t) do out[#out + 1] = k end
  return out
end

---@overload fun(x: string): string
---@overload fun(x: number, y: number): number
---@param x any
---@param y? any
---@return any
local function pick(x, y) return y or x end

---@alias Handler fun(event: string, ...: any): boolean?
---@alias Mode "fast"|"slow"|nil

---@enum Color
local Color = { Red = 1, Green = 2, Blue = "blue" }

---@type Handler
local onEvent = function(event, ...)
  local n = select("#", ...)
  return n > 0 and event ~= ""
end

---@type Mode
local mode = "fast"
local evens = filter({ 1, 2, 3, 4 }, function(n) return n % 2 == 0 end)
local names = keys({ a = 1, b = 2 })
print(pick("s"), pick(1, 2), pick(true), evens[1] + 1, names[1]:upper(), Color.Red, mode, onEvent("X", 1))
)lua";

// In show, each branch removes one type from v until only table is left, which the cast then
// states. need(nil) leaves at its first guard, while need(5) would start y at 6, count down to 3,
// break, and count up again to 10. The disable and enable directives form a pair around one unused
// local.
constexpr const char* kSeedNarrowing = R"lua(---@param v string|number|table|nil
---@return string
local function show(v)
  if v == nil then
    return "nil"
  elseif type(v) == "string" then
    return v:upper()
  elseif type(v) == "number" then
    return string.format("%d", v)
  end
  ---@cast v table
  assert(v.name, "named")
  return v.name
end

---@param x integer?
local function need(x)
  if not x then return end
  local y = x + 1
  while y > 0 do
    y = y - 1
    if y == 3 then break end
  end
  repeat y = y + 1 until y >= 10 or x == nil
  return y
end

local t = { a = { b = { c = 1 } } }
local c = t.a and t.a.b and t.a.b.c
local d = (t.x or {}).y
print(show(1), show("s"), show({ name = "n" }), need(nil), c, d)
---@diagnostic disable-next-line: undefined-global
print(UndefinedThing)
---@diagnostic disable: unused-local
local unused = 1
---@diagnostic enable: unused-local
goto_label = 1
)lua";

// The ADDON_LOADED branch creates MyAddonDB, which the PLAYER_LOGIN branch then indexes, so the
// two events depend on their order. For the slash command, "reset all" splits into cmd "reset" and
// rest "all". The last print passes a vararg through a table constructor and a method call on a
// string literal.
constexpr const char* kSeedAddon = R"lua(local addonName, ns = ...
local L = ns.L or {}
ns.L = L

local frame = CreateFrame("Frame", addonName .. "Frame", UIParent, "BackdropTemplate")
frame:RegisterEvent("PLAYER_LOGIN")
frame:RegisterEvent("ADDON_LOADED")
frame:SetScript("OnEvent", function(self, event, ...)
  if event == "ADDON_LOADED" then
    local name = ...
    if name ~= addonName then return end
    MyAddonDB = MyAddonDB or { count = 0, seen = {} }
  elseif event == "PLAYER_LOGIN" then
    MyAddonDB.count = MyAddonDB.count + 1
    local unitName, realm = UnitName("player")
    MyAddonDB.seen[unitName .. "-" .. (realm or "")] = time()
  end
end)

SLASH_MYADDON1 = "/myaddon"
SlashCmdList["MYADDON"] = function(msg)
  local cmd, rest = msg:match("^(%S*)%s*(.-)$")
  if cmd == "reset" then
    wipe(MyAddonDB.seen)
  else
    print(L["Usage"] or "usage", #rest)
  end
end

---@class MyMixin
local MyMixin = {}
function MyMixin:OnLoad() self.ready = true end
function MyMixin:IsReady() return self.ready == true end
local obj = Mixin({}, MyMixin)
obj:OnLoad()
print(obj:IsReady(), select(2, pcall(error, "x")), ("%s"):rep(3), #{ ... })
)lua";

// The first part uses each tag with operands, and everything() stacks many of them on one
// function. The block at the end leaves operands out or unclosed, as in "fun(", and sits directly
// above a local so that the tags still have a declaration to attach to.
constexpr const char* kSeedTags = R"lua(---@meta
---@class Builder
---@field parts string[]
local Builder = {}

---@builds-field 1 string
---@return self
function Builder:with(name) self.parts[#self.parts + 1] = name; return self end

---@generic T
---@param name `T`
---@return T
---@defclass T
local function NewClass(name, proto) return proto end
local Cat = NewClass("Cat", { lives = 9 })
print(Cat.lives)

---@event Ready "READY_EVENT"
---@param payload string

---@secret-guard value is-secret
---@param value any
---@return boolean
local function isSecret(value) return false end

---@secret-args untainted i j
---@flavor-narrows retail, classic
---@requires T: boolean
---@narrows-arg 1
---@stores-into 2
---@callback-event-arg 1
---@creates-global 1
---@generates-events 1
---@nodiscard
---@deprecated use other
---@see Builder
---@return integer
local function everything(a, b) return 1 end
everything(1, 2)
print(isSecret(1), Builder:with("a"):with(1))
---@param 
---@return
---@class
---@field
---@type fun(
---@alias
---@generic
---@overload string
---@builds-field 0 string
---@diagnostic disable-next-line: no-such-code
local x = 1
)lua";

// An ordinary literal, because the text needs exact bytes: a UTF-8 byte order mark and CRLF line
// ends. A hex escape takes in every hex digit after it, so the character following \xBF must not
// be one; here it is a dash. The Lua source receives a single backslash before z, and the ]]
// inside the level-two long string does not close it.
constexpr const char* kSeedOddities = "\xEF\xBB\xBF-- byte order mark, tabs\tand CRLF\r\n"
                                   "local s = [==[\r\nlong ]] string\r\n]==] .. '\\z\r\n   tail'\r\n"
                                   "local n = 0x1P4 + 1e-3 + .5 + 0xff\r\n"
                                   "local t = { [1] = 1, [1] = 2, x = 1, x = 2, [\"y\"] = 3 }\r\n"
                                   "--[[ block\r\ncomment ]] local u = t.y;;; local v = #t\r\n"
                                   "return s, n, u, v, ...\r\n";

}  // namespace

// Builds a new vector on each call. The same seed gives the same generated text, so an input's
// name is enough to make it again: "generated 4" is seed 4 with about 40 statements.
std::vector<NamedInput> seed_programs() {
  std::vector<NamedInput> seeds = {
      {"seed classes", kSeedClasses}, {"seed generics", kSeedGenerics}, {"seed narrowing", kSeedNarrowing},
      {"seed add-on", kSeedAddon},    {"seed tags", kSeedTags},         {"seed oddities", kSeedOddities},
  };
  // The counter is both the seed and the size factor, running from seed 1 with about 10 statements
  // to seed 6 with about 60. Changing the factor changes the texts while their names stay the
  // same.
  for (int i = 1; i <= 6; ++i) {
    seeds.push_back({"generated " + std::to_string(i), generate_program(static_cast<std::uint64_t>(i), 10 * i)});
  }
  return seeds;
}

}  // namespace orvane::test::crash_hunt
