// Add-on folder generator: modules from a fixed seed, library files, a TOC and a configuration file.
#include "support/addon_folder.hpp"
#include "support/splitmix_rng.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace orvane::bench {

using Rng = test::Rng;

namespace {

namespace fs = std::filesystem;


// kFields and kNumbers share no word, so class_unit can draw one name from each pool and use both
// as fields and parameters of the same class. A word such as "tags" or "parent" would clash with
// the fields that class declares anyway. Editing a pool changes the text a given seed produces.
constexpr std::string_view kFields[] = {"name", "label", "title", "unit", "spell", "icon", "anchor", "font"};
constexpr std::string_view kNumbers[] = {"hp", "width", "height", "scale", "alpha", "level", "count", "offset"};
// class_unit names a method from this pool beside the fixed new and Describe, so neither of those
// words may be added, or one definition would replace the other.
constexpr std::string_view kVerbs[] = {"Update", "Refresh", "Reset", "Apply", "Render", "Sync", "Toggle", "Layout"};
constexpr std::string_view kFolderEvents[] = {"PLAYER_LOGIN", "UNIT_AURA", "BAG_UPDATE", "GROUP_ROSTER_UPDATE",
                                        "PLAYER_REGEN_DISABLED", "ADDON_LOADED", "ZONE_CHANGED"};
// helpers() writes this many globals per module and callers pick a number below it, so a generated
// call names a helper that was written.
constexpr std::size_t kHelpersPerModule = 3;
// The hub's functions and settings tables; module i reads those of number i % kHubEntries.
constexpr std::size_t kHubEntries = 60;

// Text with a running line count.
class Lua {
 public:
  // Counts one line per call, so text must hold no newline; otherwise lines() falls behind the
  // real length that the build loops steer by.
  void line(int indent, std::string_view text) {
    out_.append(static_cast<std::size_t>(indent) * 2, ' ');
    out_ += text;
    out_ += '\n';
    ++lines_;
  }
  int lines() const { return lines_; }
  // Moves the text out but leaves the count as it was, so this is the last call to make on the
  // object.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  int lines_ = 0;
};

std::string num(std::size_t n) { return std::to_string(n); }

// Builds the text of one Lua file; each unit method appends a self-contained block to lua. shape
// is held by reference and must outlive the object. Draws come from a running stream, so adding or
// removing one shifts what later units of the same module get. An object serves for one build,
// since take() empties the text and serial keeps counting.
struct Module {
  const AddonFolderShape& shape;
  std::size_t index;
  Rng rng;
  Lua lua;
  std::size_t serial = 0;  // keeps local names of one module distinct
  // Draws of the cross-file units only, so the plain modules' draws stay as they were.
  Rng extra{0};

  std::string m() const { return "M" + num(index); }
  std::string global_table() const { return "OrvBench_" + m(); }
  // Both the definitions and the calls get their name here, so they cannot drift apart: helper(12,
  // 1) gives OrvBench_M12_Helper1.
  std::string helper(std::size_t module, std::size_t k) const {
    return "OrvBench_M" + num(module) + "_Helper" + num(k);
  }

  // Must come before the units, which use these locals: floor in helpers and loop_function, max
  // and tconcat in class_unit, tinsert in cross_calls, addonName in the event and timer code.
  void header() {
    lua.line(0, "-- Module " + num(index) + " of the generated add-on.");
    lua.line(0, "local addonName, ns = ...");
    lua.line(0, "local " + m() + " = {}");
    lua.line(0, global_table() + " = " + m());
    lua.line(0, "local floor, max, min = math.floor, math.max, math.min");
    lua.line(0, "local tinsert, tconcat = table.insert, table.concat");
    lua.line(0, "");
  }

  // The add-on namespace's shared table: made by the first module, taken by the others.
  void namespace_header() {
    // The game passes the same ns table to an add-on's files in TOC order, so module 0 has to load
    // first for the others to find ns.Core. A hub built with no plain modules has index 0 and so
    // creates the table itself.
    if (index == 0) {
      lua.line(0, "---@class OrvBenchCore");
      lua.line(0, "---@field version number");
      lua.line(0, "---@field modules table<string, table>");
      lua.line(0, "ns.Core = { version = 1, modules = {} }");
      lua.line(0, "local Core = ns.Core");
      lua.line(0, "");
      lua.line(0, "---@param name string");
      lua.line(0, "---@param module table");
      lua.line(0, "function Core.Register(name, module)");
      lua.line(1, "Core.modules[name] = module");
      lua.line(0, "end");
    } else {
      lua.line(0, "local Core = ns.Core");
    }
    // The values come from extra, so writing this table takes nothing from rng. Scale ends up
    // between 1 and 4.
    lua.line(0, settings_global(index) + " = { enabled = " + std::string(extra.percent(50) ? "true" : "false") +
                    ", scale = " + num(extra.below(4) + 1) + ", label = \"" + std::string(extra.pick(kFields)) + "\" }");
    lua.line(0, "");
  }

  static std::string settings_global(std::size_t module) { return "OrvBench_M" + num(module) + "_Settings"; }
  // Rounds down to the start of the group of ten: modules 20 to 29 all give 20 and so share the
  // class OrvBenchShared20.
  std::size_t shared_base() const { return index - index % 10; }
  std::string shared_class() const { return "OrvBenchShared" + num(shared_base()); }

  // Every tenth module declares a class and a global made by its constructor; the nine after
  // it add a method each and call the methods the others added.
  void shared_class_unit() {
    const std::string cls = shared_class();
    // The declaring module stops at the return below and adds no Ext method, which is why the
    // calls to a neighbour's method start at the second module after it.
    if (index == shared_base()) {
      lua.line(0, "---@class " + cls);
      lua.line(0, "---@field name string");
      lua.line(0, "---@field count number");
      lua.line(0, cls + " = {}");
      lua.line(0, cls + ".__index = " + cls);
      lua.line(0, "");
      lua.line(0, "---@param name string");
      lua.line(0, "---@return " + cls);
      lua.line(0, "function " + cls + ".New(name)");
      lua.line(1, "local self = setmetatable({}, " + cls + ")");
      lua.line(1, "self.name = name");
      lua.line(1, "self.count = 0");
      lua.line(1, "return self");
      lua.line(0, "end");
      lua.line(0, "");
      lua.line(0, "---@return string");
      lua.line(0, "function " + cls + ":GetName()");
      lua.line(1, "return self.name");
      lua.line(0, "end");
      // Unannotated, so other modules learn the global's type only from this file's analysis.
      lua.line(0, "local function makeDefault(name)");
      lua.line(1, "local made = " + cls + ".New(name)");
      lua.line(1, "made.count = 1");
      lua.line(1, "return made");
      lua.line(0, "end");
      lua.line(0, cls + "_Default = makeDefault(\"default\")");
      lua.line(0, "");
      return;
    }
    const std::string ext = "Ext" + num(index);
    // class_unit has already taken serial 0 when build() gets here, so this local is shared1. The
    // names built on it, such as shared1Name and shared1Default, are distinct for the same reason.
    const std::string local = "shared" + num(serial++);
    lua.line(0, "---@param amount number");
    lua.line(0, "---@return number");
    lua.line(0, "function " + cls + ":" + ext + "(amount)");
    lua.line(1, "self.count = self.count + amount");
    lua.line(1, "return self.count");
    lua.line(0, "end");
    lua.line(0, "");
    lua.line(0, "local " + local + " = " + cls + ".New(\"" + m() + "\")");
    lua.line(0, "local " + local + "Name = " + local + ":GetName() .. " + local + ":" + ext + "(1)");
    // Module 23 calls Ext22, which module 22 added to the same class. Module 21 is left out
    // because module 20 declares the class without an Ext20.
    if (index - shared_base() >= 2) lua.line(0, local + ":Ext" + num(index - 1) + "(2)");
    lua.line(0, "local " + local + "Default = " + cls + "_Default:GetName()");
    // Picks two modules in each group of ten, those ending in 3 and 8, to derive a class from a
    // base declared in another file.
    if (index % 5 == 3) {
      lua.line(0, "---@class OrvBenchDerived" + num(index) + " : " + cls);
      lua.line(0, "local Derived" + num(index) + " = setmetatable({}, { __index = " + cls + " })");
      lua.line(0, "---@return string");
      lua.line(0, "function Derived" + num(index) + ":Describe()");
      lua.line(1, "return self:GetName() .. self.count");
      lua.line(0, "end");
      lua.line(0, m() + ".Derived = Derived" + num(index));
    }
    // Mistakes only another module's declarations reveal.
    if (index % 25 == 7) lua.line(0, local + ":Missing" + num(index) + "()");
    // Module 13 passes a string to OrvBench_M10_Helper0, whose first parameter is annotated as a
    // number. Remainders 7, 13 and 19 modulo 25 never fall on a multiple of ten, so the early
    // return above cannot swallow one of these mistakes.
    if (index % 25 == 13) lua.line(0, "local wrong" + num(serial++) + " = OrvBench_M" + num(shared_base()) + "_Helper0(\"text\", nil)");
    // Module 19 reads unknownField19 from OrvBenchShared10_Default; the class declares just name
    // and count as fields.
    if (index % 25 == 19) lua.line(0, "local unknown" + num(serial++) + " = " + cls + "_Default.unknownField" + num(index));
    lua.line(0, m() + "." + local + " = " + local + "Name .. " + local + "Default");
    lua.line(0, "");
  }

  // Another module's settings global, read field by field.
  void settings_read_unit() {
    // Needs index above 0, since the module to read is drawn from those numbered below this one;
    // build() checks that before calling.
    const std::string name = "readSettings" + num(serial++);
    lua.line(0, "local function " + name + "()");
    lua.line(1, "local settings = " + settings_global(extra.below(index)));
    lua.line(1, "if settings.enabled then");
    lua.line(2, "return settings.scale * 2, settings.label:upper()");
    lua.line(1, "end");
    lua.line(1, "return 0, \"\"");
    lua.line(0, "end");
    lua.line(0, m() + "." + name + " = " + name);
    lua.line(0, "");
  }

  // Calls into the game API: a timer, unit queries, a button on the UI parent.
  void game_api_unit() {
    // One serial names both the function and the button, so the click handler below refers to the
    // schedule function of its own unit.
    const std::string n = num(serial++);
    lua.line(0, "local function schedule" + n + "(delay)");
    lua.line(1, "C_Timer.After(delay, function()");
    lua.line(2, "local now = GetTime()");
    lua.line(2, "if not InCombatLockdown() and UnitHealth(\"player\") > " + num(extra.below(100)) + " then");
    lua.line(3, "print(addonName, UnitName(\"player\"), now)");
    lua.line(2, "end");
    lua.line(1, "end)");
    lua.line(0, "end");
    lua.line(0, m() + ".schedule" + n + " = schedule" + n);
    // The second argument becomes a global frame name, so it carries the module number as well as
    // the serial: serial 3 in module 12 gives OrvBenchButton12_3.
    lua.line(0, "local button" + n + " = CreateFrame(\"Button\", \"OrvBenchButton" + num(index) + "_" + n + "\", UIParent)");
    lua.line(0, "button" + n + ":SetSize(" + num(extra.below(200) + 20) + ", " + num(extra.below(40) + 10) + ")");
    lua.line(0, "button" + n + ":SetPoint(\"CENTER\")");
    // Adding 1 keeps the digit between 1 and 9, so the delay runs from 0.1 to 0.9 and is not zero.
    lua.line(0, "button" + n + ":SetScript(\"OnClick\", function() schedule" + n + "(0." + num(extra.below(9) + 1) + ") end)");
    lua.line(0, "");
  }

  // Functions other modules call through globals.
  void helpers() {
    // These are globals because other files call them by name. label is annotated as optional and
    // replaced by a drawn word when nil, which lets cross_calls pass nil for it.
    for (std::size_t k = 0; k < kHelpersPerModule; ++k) {
      lua.line(0, "---@param value number");
      lua.line(0, "---@param label string?");
      lua.line(0, "---@return string");
      lua.line(0, "function " + helper(index, k) + "(value, label)");
      lua.line(1, "local text = label or \"" + std::string(rng.pick(kFields)) + "\"");
      lua.line(1, "if value > " + num(rng.below(50)) + " then");
      lua.line(2, "text = text .. \"!\"");
      lua.line(1, "elseif value < 0 then");
      lua.line(2, "value = -value");
      lua.line(1, "end");
      lua.line(1, "return string.format(\"%s=%d\", text, floor(value))");
      lua.line(0, "end");
      lua.line(0, "");
    }
  }

  void class_unit() {
    // The first call in a module takes serial 0 and so produces Widget0, the class that
    // cross_calls and hub_module_read construct by that name. Any unit that uses serial must
    // therefore come after the first class_unit.
    const std::string local = "Widget" + num(serial++);
    // The annotated class name carries the module prefix, as in M12Widget0, because annotation
    // names are shared between files while the Lua local is not.
    const std::string cls = m() + local;
    const std::string text_field(rng.pick(kFields));
    const std::string number_field(rng.pick(kNumbers));
    lua.line(0, "---@class " + cls);
    lua.line(0, "---@field " + text_field + " string");
    lua.line(0, "---@field " + number_field + " number");
    lua.line(0, "---@field tags string[]");
    lua.line(0, "---@field parent " + cls + "?");
    lua.line(0, "local " + local + " = {}");
    lua.line(0, local + ".__index = " + local);
    lua.line(0, "");
    lua.line(0, "---@param " + text_field + " string");
    lua.line(0, "---@param " + number_field + " number");
    lua.line(0, "---@return " + cls);
    lua.line(0, "function " + local + ".new(" + text_field + ", " + number_field + ")");
    lua.line(1, "local self = setmetatable({}, " + local + ")");
    lua.line(1, "self." + text_field + " = " + text_field);
    lua.line(1, "self." + number_field + " = " + number_field);
    lua.line(1, "self.tags = {}");
    lua.line(1, "return self");
    lua.line(0, "end");
    lua.line(0, "");
    lua.line(0, "---@param amount number");
    lua.line(0, "---@return number");
    lua.line(0, "function " + local + ":" + std::string(rng.pick(kVerbs)) + "(amount)");
    lua.line(1, "if amount <= 0 then");
    lua.line(2, "return self." + number_field);
    lua.line(1, "end");
    lua.line(1, "for i = 1, amount do");
    lua.line(2, "self." + number_field + " = self." + number_field + " + i");
    lua.line(1, "end");
    // The constructor leaves parent unset and its annotation ends in a question mark, so the
    // generated method tests it before indexing.
    lua.line(1, "if self.parent then");
    lua.line(2, "self.parent." + number_field + " = max(self.parent." + number_field + ", self." + number_field + ")");
    lua.line(1, "end");
    lua.line(1, "return self." + number_field);
    lua.line(0, "end");
    lua.line(0, "");
    lua.line(0, "---@return string");
    lua.line(0, "function " + local + ":Describe()");
    lua.line(1, "local parts = {}");
    lua.line(1, "for _, tag in ipairs(self.tags) do");
    lua.line(2, "parts[#parts + 1] = tag:upper()");
    lua.line(1, "end");
    lua.line(1, "return self." + text_field + " .. \": \" .. tconcat(parts, \", \")");
    lua.line(0, "end");
    lua.line(0, m() + "." + local + " = " + local);
    lua.line(0, "");
  }

  // The generated function ends for finite totals: the while loop halves total until it is within
  // the bound, and the repeat loop counts n up to a limit of at least 1. With the list {-3, -3}
  // and limit 5, the first -3 adds 3 and is marked as seen, so the second falls through to the
  // else branch.
  void loop_function() {
    const std::string name = "compute" + num(serial++);
    const std::string limit = num(rng.below(100) + 1);
    lua.line(0, "local function " + name + "(list, limit)");
    lua.line(1, "local total, seen = 0, {}");
    lua.line(1, "for i, v in ipairs(list) do");
    lua.line(2, "if v > limit then");
    lua.line(3, "total = total + v * " + num(rng.below(9) + 2));
    lua.line(2, "elseif v < 0 and not seen[v] then");
    lua.line(3, "seen[v] = true");
    lua.line(3, "total = total - v");
    lua.line(2, "else");
    // The divisor lies between 2 and 8, so the modulo cannot divide by zero.
    lua.line(3, "total = total + i % " + num(rng.below(7) + 2));
    lua.line(2, "end");
    lua.line(1, "end");
    // The zeros are joined on as text, so a drawn limit of 37 becomes the bound 37000.
    lua.line(1, "while total > " + limit + "000 do");
    lua.line(2, "total = floor(total / 2)");
    lua.line(1, "end");
    lua.line(1, "local n = 0");
    lua.line(1, "repeat");
    lua.line(2, "n = n + 1");
    lua.line(1, "until n >= " + limit + " or total == 0");
    lua.line(1, "return total, n");
    lua.line(0, "end");
    lua.line(0, m() + "." + name + " = " + name);
    lua.line(0, "");
  }

  void table_unit() {
    const std::string name = "defaults" + num(serial++);
    lua.line(0, "local " + name + " = {");
    lua.line(1, "enabled = " + std::string(rng.percent(50) ? "true" : "false") + ",");
    lua.line(1, "scale = " + num(rng.below(3) + 1) + ".5,");
    lua.line(1, "colors = { r = 1, g = 0." + num(rng.below(10)) + ", b = 0 },");
    lua.line(1, "list = { \"" + std::string(rng.pick(kFields)) + "\", \"" + std::string(rng.pick(kFields)) + "\", \"x\" },");
    lua.line(1, "nested = { inner = { depth = " + num(rng.below(5)) + " } },");
    lua.line(1, "[1] = \"first\",");
    lua.line(0, "}");
    lua.line(0, "for key, value in pairs(" + name + ") do");
    // The type test comes first because indexing the boolean or the number in this table would
    // raise an error. Just the nested entry has an inner table, so the loop sets one key, nested,
    // and a later table_unit in the same module overwrites it.
    lua.line(1, "if type(value) == \"table\" and value.inner then");
    lua.line(2, m() + "[key] = value.inner.depth");
    lua.line(1, "end");
    lua.line(0, "end");
    lua.line(0, "");
  }

  void event_unit() {
    const std::string frame = "frame" + num(serial++);
    // The drawn event is copied once and written both in the registration and in the comparison,
    // so the two agree and the handler's first branch is the one its registered event takes.
    const std::string event(rng.pick(kFolderEvents));
    lua.line(0, "local " + frame + " = CreateFrame(\"Frame\")");
    lua.line(0, frame + ":RegisterEvent(\"" + event + "\")");
    lua.line(0, frame + ":SetScript(\"OnEvent\", function(self, event, ...)");
    lua.line(1, "if event == \"" + event + "\" then");
    lua.line(2, "local first, second = ...");
    lua.line(2, "if first and second ~= nil then");
    lua.line(3, "print(addonName, event, first, second)");
    lua.line(2, "end");
    lua.line(1, "else");
    lua.line(2, "self:UnregisterEvent(event)");
    lua.line(1, "end");
    lua.line(0, "end)");
    lua.line(0, "");
  }

  // Calls into earlier modules through their globals.
  void cross_calls() {
    // Needs index above 0. Drawing below index names a module listed earlier in the TOC, and that
    // module has a Widget0 and its helpers whatever else it drew.
    const std::size_t other = rng.below(index);
    const std::string name = "use" + num(serial++);
    lua.line(0, "local function " + name + "(value)");
    lua.line(1, "local widget = OrvBench_M" + num(other) + ".Widget0.new(\"w\", value)");
    lua.line(1, "local shown = " + helper(other, rng.below(kHelpersPerModule)) + "(value, nil)");
    // This annotation covers just the line after it, so nothing may be written between it and the
    // call below.
    if (rng.percent(30)) lua.line(1, "---@diagnostic disable-next-line: undefined-global");
    lua.line(1, "local again = " + helper(rng.below(index), rng.below(kHelpersPerModule)) + "(value + 1, shown)");
    lua.line(1, "for step = 10, 1, -2 do");
    lua.line(2, "if widget.tags[step] then");
    lua.line(3, "tinsert(widget.tags, again)");
    lua.line(2, "end");
    lua.line(1, "end");
    lua.line(1, "return widget:Describe()");
    lua.line(0, "end");
    lua.line(0, m() + "." + name + " = " + name);
    lua.line(0, "");
  }

  // A module's use of the hub: one of its functions and one of its settings tables.
  void hub_read_unit() {
    // Wraps round the hub's entries: module 125 uses Format5 and settings5.
    const std::string k = num(index % kHubEntries);
    lua.line(0, "local hubValue = OrvBenchHub.Format" + k + "(" + num(index) + ", \"" + m() +
                    "\") .. OrvBenchHub.settings" + k + ".label");
    lua.line(0, m() + ".hubValue = hubValue");
    lua.line(0, "");
  }

  // The hub's own entries, which modules read.
  void hub_entry(std::size_t k) {
    const std::string n = num(k);
    lua.line(0, "---@class OrvBenchHubSettings" + n);
    lua.line(0, "---@field enabled boolean");
    lua.line(0, "---@field scale number");
    lua.line(0, "---@field label string");
    lua.line(0, "Hub.settings" + n + " = { enabled = true, scale = " + num(k + 1) + ", label = \"hub" + n + "\" }");
    lua.line(0, "");
    lua.line(0, "---@param value number");
    lua.line(0, "---@param label string");
    lua.line(0, "---@return string");
    lua.line(0, "function Hub.Format" + n + "(value, label)");
    lua.line(1, "local settings = Hub.settings" + n);
    // The comparison is strict, so a module whose number equals the entry's gets its bare label
    // back: module 5 receives "M5". Module 125 also uses entry 5, whose scale is 6, and receives
    // "M125:750".
    lua.line(1, "if settings.enabled and value > " + n + " then");
    lua.line(2, "return label .. \":\" .. floor(value * settings.scale)");
    lua.line(1, "end");
    lua.line(1, "return label");
    lua.line(0, "end");
    lua.line(0, "");
  }

  // The hub reading module `other`: its settings, its first widget class and a helper.
  void hub_module_read(std::size_t other) {
    const std::string i = num(other);
    lua.line(0, "local function readModule" + i + "(value)");
    lua.line(1, "local settings = " + settings_global(other));
    lua.line(1, "local widget = OrvBench_M" + i + ".Widget0.new(\"hub\", value)");
    // The helper number follows the module number, so the reads spread over all the helpers:
    // module 8 is read through Helper2.
    lua.line(1, "local text = " + helper(other, other % kHelpersPerModule) + "(value, settings.label)");
    lua.line(1, "if settings.enabled then");
    lua.line(2, "widget.tags[1] = text");
    lua.line(1, "end");
    lua.line(1, "return widget:Describe(), settings.scale * value");
    lua.line(0, "end");
    lua.line(0, "Hub.readModule" + i + " = readModule" + i);
    lua.line(0, "");
  }

  // The hub: a module numbered after the others with the hub table, its entries, a reader of
  // nine modules in ten, then the usual units up to its length.
  std::string build_hub() {
    header();
    namespace_header();
    lua.line(0, "---@class OrvBenchHub");
    lua.line(0, "OrvBenchHub = {}");
    lua.line(0, "local Hub = OrvBenchHub");
    lua.line(0, "");
    // The entries are written through the local Hub, so they must follow its declaration. They
    // take 17 lines each, 1020 in all, before a single module is read.
    for (std::size_t k = 0; k < kHubEntries; ++k) hub_entry(k);
    helpers();
    class_unit();
    for (std::size_t other = 0; other < index; ++other) {
      if (other % 10 != 7) hub_module_read(other);
    }
    // Leaves room for the two closing lines. Length is checked between units, so the file can run
    // past hub_lines by part of a unit, and if the fixed part is already longer the loop adds
    // nothing.
    while (lua.lines() < shape.hub_lines - 2) {
      if (extra.percent(30)) {
        if (extra.percent(50)) {
          settings_read_unit();
        } else {
          game_api_unit();
        }
        continue;
      }
      // Values 4 and 5 both reach the default, so calls into other modules are twice as likely as
      // any other kind here.
      switch (rng.below(6)) {
        case 0: class_unit(); break;
        case 1: loop_function(); break;
        case 2: table_unit(); break;
        case 3: event_unit(); break;
        default: cross_calls(); break;
      }
    }
    lua.line(0, "Core.Register(\"" + m() + "\", " + m() + ")");
    lua.line(0, "return " + m());
    return lua.take();
  }

  // Deliberately invalid Lua: the parameter list is not closed and the plus sign has no right
  // operand. Lua rejects a whole file that contains it, so a parser has to recover here to see the
  // units that follow.
  void broken_unit() {
    const std::string name = "broken" + num(serial++);
    lua.line(0, "local function " + name + "(a, b");
    lua.line(1, "return a +");
    lua.line(0, "end");
    lua.line(0, "");
  }

  std::string build() {
    // The opening units are written whatever the target is, so a small target gives a file longer
    // than asked for.
    const int target = rng.between(shape.min_lines, shape.max_lines);
    header();
    if (shape.cross_file) namespace_header();
    helpers();
    class_unit();  // Widget0, which later modules construct
    if (shape.cross_file) shared_class_unit();
    if (shape.hub_lines > 0 && index % 10 != 4) hub_read_unit();
    // Zero switches broken modules off, and testing it first avoids a modulo by zero. A value of
    // 10 breaks modules 5, 15, 25 and so on; a value of 1 breaks all of them.
    const bool broken = shape.syntax_error_every != 0 && index % shape.syntax_error_every == shape.syntax_error_every / 2;
    // The max keeps the range from turning inside out: with 90 lines written and a target of 100,
    // both ends become 90. The draw is made for broken modules alone, so the others keep the rng
    // stream they would have without this option.
    const int broken_at = broken ? rng.between(lua.lines(), std::max(lua.lines(), target - 30)) : -1;
    bool broke = false;
    while (lua.lines() < target - 2) {
      // Units add many lines at once, so the count may jump over broken_at; hence the comparison
      // is not for equality. broke limits the module to one such unit.
      if (broken && !broke && lua.lines() >= broken_at) {
        broken_unit();
        broke = true;
        continue;
      }
      // With cross_file off the test stops before drawing. With it on, about three units in ten
      // come from extra, and module 0 gets just the API kind because it has no earlier settings to
      // read.
      if (shape.cross_file && extra.percent(30)) {
        if (index > 0 && extra.percent(50)) {
          settings_read_unit();
        } else {
          game_api_unit();
        }
        continue;
      }
      // Module 0 draws from the first four cases, because cross_calls needs an earlier module to
      // call.
      switch (rng.below(index == 0 ? 4 : 6)) {
        case 0: class_unit(); break;
        case 1: loop_function(); break;
        case 2: table_unit(); break;
        case 3: event_unit(); break;
        default: cross_calls(); break;
      }
    }
    if (broken && !broke) broken_unit();
    if (shape.cross_file) lua.line(0, "Core.Register(\"" + m() + "\", " + m() + ")");
    lua.line(0, "ns." + m() + " = " + m());
    lua.line(0, "return " + m());
    return lua.take();
  }
};

// Pairs of relative path and text. The order matters, because it is also the TOC order and the
// second library calls LibStubLike while loading. NewLibrary returns nil when the same or a newer
// minor version is registered, and the second library then returns early.
const char* const kLibraryFiles[][2] = {
    {"Libs/LibStubLike/LibStubLike.lua",
     "local LIB, MINOR = \"LibStubLike\", 3\nLibStubLike = LibStubLike or { libs = {}, minors = {} }\n"
     "function LibStubLike:NewLibrary(major, minor)\n  local old = self.minors[major]\n"
     "  if old and old >= minor then return nil end\n  self.minors[major] = minor\n"
     "  self.libs[major] = self.libs[major] or {}\n  return self.libs[major], old\nend\n"},
    {"Libs/CallbackLike/CallbackLike.lua",
     "local lib = LibStubLike:NewLibrary(\"CallbackLike\", 1)\nif not lib then return end\n"
     "function lib:Fire(event, ...)\n  for _, handler in pairs(self.handlers or {}) do handler(event, ...) end\nend\n"},
};

void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps newlines from being translated on Windows, so the size on disk matches the
  // text.size() added to lua_bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A failed open leaves the stream in a failed state, which the write does not clear, so this
  // test reports that case too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2, and empty text
// gives 0. The empty test must come first, since back() needs at least one character.
std::uint64_t count_lines(std::string_view text) {
  const auto newlines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  return newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace

// The text depends on shape and index alone, so one module can be produced without the others.
// Multiplying by index + 1 rather than index keeps module 0 from leaving the bare seed in both
// generators, which would make their streams equal.
std::string addon_module_text(const AddonFolderShape& shape, std::size_t index) {
  Module module{shape, index, Rng(shape.seed ^ (0x9E3779B97F4A7C15ULL * (index + 1))), {}};
  // Must happen before build(); the member's default seed is the same for all modules and would
  // give them identical extra draws.
  module.extra = Rng(shape.seed ^ (0xC2B2AE3D27D4EB4FULL * (index + 1)));
  return module.build();
}

// The hub takes the number after the last plain module, so draws below its index can reach all of
// them and its own global names collide with none.
std::string addon_hub_text(const AddonFolderShape& shape) {
  const std::size_t index = shape.modules;
  AddonFolderShape cross = shape;
  cross.cross_file = true;
  // Module refers to cross rather than copying it, so cross has to stay in scope until build_hub()
  // returns.
  Module module{cross, index, Rng(shape.seed ^ (0x9E3779B97F4A7C15ULL * (index + 1))), {}};
  module.extra = Rng(shape.seed ^ (0xC2B2AE3D27D4EB4FULL * (index + 1)));
  return module.build_hub();
}

// Writes the files and gathers their paths and totals as it goes. The TOC lists libraries, then
// modules in rising order, then the hub, so code can rely on globals of files above it. lua_files
// has another order, with the libraries last. Throws if a file cannot be written.
AddonFolder write_addon_folder(const fs::path& root, const AddonFolderShape& shape) {
  AddonFolder folder;
  folder.root = root;
  std::string toc = "## Interface: 110002\n## Title: OrvBench\n## Version: 1.0\n## SavedVariables: OrvBenchDB\n\n";
  for (const auto& [relative, text] : kLibraryFiles) {
    write_file(root / relative, text);
    toc += relative;
    toc += '\n';
  }
  for (std::size_t i = 0; i < shape.modules; ++i) {
    char relative[64];
    // Fifty modules share a folder, so module 120 goes to Modules/Group02/Module120.lua. The
    // longest result, with a 20-digit module number, is 62 characters and fits the buffer.
    std::snprintf(relative, sizeof relative, "Modules/Group%02zu/Module%zu.lua", i / 50, i);
    const std::string text = addon_module_text(shape, i);
    const fs::path path = root / relative;
    write_file(path, text);
    folder.lua_files.push_back(path);
    folder.lua_bytes += text.size();
    folder.lua_lines += count_lines(text);
    toc += relative;
    toc += '\n';
  }
  if (shape.hub_lines > 0) {
    const std::string text = addon_hub_text(shape);
    // Set just when a hub is asked for; otherwise the field keeps its default value.
    folder.hub = root / "Modules/Hub.lua";
    write_file(folder.hub, text);
    folder.lua_files.push_back(folder.hub);
    folder.lua_bytes += text.size();
    folder.lua_lines += count_lines(text);
    toc += "Modules/Hub.lua\n";
  }
  // The library files count towards the totals as well, whereas the TOC and the configuration file
  // written below do not.
  for (const auto& [relative, text] : kLibraryFiles) {
    folder.lua_files.push_back(root / relative);
    folder.lua_bytes += std::string_view(text).size();
    folder.lua_lines += count_lines(text);
  }
  // Written after the loops because they add the file list to its text.
  write_file(root / "OrvBench.toc", toc);
  write_file(root / ".orvanerc.json",
             "{\n  \"library\": [\"Libs\"],\n  \"globals\": {\"read\": [\"CreateFrame\", \"SLASH_ORVBENCH*\"]},\n"
             "  \"diagnostics\": {\"severity\": {\"redefined-local\": \"hint\"}}\n}\n");
  return folder;
}

// An unset or empty variable gives the fallback.
std::size_t module_count_from_env(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(value, &end, 10);
  // The whole value has to be a number above zero: "500" gives 500, while "500x", "abc" and "0"
  // give the fallback.
  return (*end == '\0' && n > 0) ? static_cast<std::size_t>(n) : fallback;
}

}  // namespace orvane::bench
