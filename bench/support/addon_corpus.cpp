// Add-on-shaped Lua generator: code modules, data tables and localisation files from a fixed seed.
#include "support/addon_corpus.hpp"
#include "support/splitmix_rng.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orvane::bench {

using Rng = test::Rng;

namespace {


// Lower-case ASCII letters only: camel() and constants_unit() turn them into capitals by
// arithmetic on the character code. The words also serve as Lua identifiers, so a Lua keyword such
// as "end" must not be added.
constexpr std::string_view kWords[] = {
    "frame",    "button",  "unit",     "aura",    "spell",    "item",     "quest",   "player",  "target",
    "party",    "raid",    "bar",      "text",    "icon",     "timer",    "cooldown", "health",  "power",
    "mana",     "combat",  "zone",     "map",     "bag",      "slot",     "tooltip", "option",  "profile",
    "module",   "event",   "cache",    "list",    "entry",    "count",    "index",   "value",   "color",
    "width",    "height",  "offset",   "anchor",  "scale",    "alpha",    "font",    "size",    "name",
    "level",    "class",   "role",     "guild",   "chat",     "channel",  "loot",    "vendor",  "price",
    "gold",     "faction", "mount",    "pet",     "toy",      "talent",   "rank",    "macro",   "binding",
    "plate",    "cast",    "buff",     "debuff",  "threat",   "damage",   "healing", "absorb",  "shield",
    "range",    "point",   "layout",   "theme",   "skin",     "border",   "texture", "status",  "label",
    "title",    "header",  "tab",      "panel",   "window",   "dialog",   "popup",   "menu",    "slider",
    "scroll",   "row",     "column",   "grid",    "filter",   "sort",     "search",  "history", "debug",
    "version",  "config",  "settings", "database", "defaults", "minimap", "tracker", "alert",   "sound",
    "warning",  "message", "queue",    "update",  "refresh",  "throttle", "elapsed", "interval", "delay",
};

// Mostly multi-byte UTF-8 text. It appears only inside the string values of locale files, never as
// an identifier, so sizes in bytes and in characters differ there.
constexpr std::string_view kForeignWords[] = {
    "Schaltfläche", "Größe",     "Einstellungen", "anzeigen", "Aktivieren", "réglages", "activé",
    "fenêtre",      "Настройки", "Показать",      "Скрыть",   "размер",     "设置",     "显示",
    "隐藏",         "大小",      "설정",          "표시",     "Ajustes",    "mostrar",  "tamaño",
    "Schließen",    "Übersicht", "Zauber",        "sort",     "objet",      "Гильдия",  "任务",
};

// Used only as call targets, directly before an opening parenthesis, which is why dotted names fit
// in the list.
constexpr std::string_view kApi[] = {
    "UnitName",        "UnitClass",         "UnitHealth",      "UnitHealthMax",   "UnitPower",
    "UnitExists",      "UnitIsDead",        "UnitAura",        "GetSpellInfo",    "GetItemInfo",
    "GetTime",         "InCombatLockdown",  "IsInGroup",       "IsInRaid",        "GetNumGroupMembers",
    "C_Timer.After",   "C_Map.GetBestMapForUnit", "C_Container.GetContainerItemInfo", "hooksecurefunc",
    "tinsert",         "tremove",           "wipe",            "format",          "strsplit",
    "print",           "select",            "type",            "tostring",        "tonumber",
    "math.floor",      "math.max",          "math.min",        "string.format",   "string.sub",
    "table.insert",    "table.sort",        "unpack",          "next",            "rawget",
    "GetAddOnMetadata", "UnitGUID",         "GetCVar",         "SetCVar",         "PlaySound",
};

constexpr std::string_view kEvents[] = {
    "PLAYER_LOGIN",          "PLAYER_ENTERING_WORLD", "UNIT_AURA",          "UNIT_HEALTH",
    "COMBAT_LOG_EVENT_UNFILTERED", "BAG_UPDATE",     "GROUP_ROSTER_UPDATE", "PLAYER_REGEN_DISABLED",
    "PLAYER_REGEN_ENABLED",  "ADDON_LOADED",          "QUEST_LOG_UPDATE",   "ZONE_CHANGED_NEW_AREA",
    "PLAYER_TARGET_CHANGED", "SPELL_UPDATE_COOLDOWN", "CHAT_MSG_ADDON",     "LOOT_OPENED",
    "MERCHANT_SHOW",         "UPDATE_MOUSEOVER_UNIT", "UNIT_SPELLCAST_START", "PLAYER_LEVEL_UP",
};

constexpr std::string_view kMethods[] = {
    "SetPoint",      "SetSize",          "SetWidth",      "SetHeight",      "SetText",       "SetTextColor",
    "SetTexture",    "SetAlpha",         "Show",          "Hide",           "SetScript",     "RegisterEvent",
    "UnregisterEvent", "ClearAllPoints", "SetParent",     "SetFrameStrata", "SetFrameLevel", "EnableMouse",
    "SetMovable",    "RegisterForDrag",  "SetBackdropColor", "SetFontObject", "SetJustifyH",  "SetValue",
    "SetMinMaxValues", "SetStatusBarColor", "SetShown",   "SetAllPoints",   "SetVertexColor", "SetDesaturated",
    "SetAttribute",  "HookScript",       "AddLine",       "SetOwner",       "Refresh",       "UpdateLayout",
};

constexpr std::string_view kAnchors[] = {"TOPLEFT", "TOPRIGHT", "BOTTOMLEFT", "BOTTOMRIGHT", "CENTER",
                                         "TOP",     "BOTTOM",   "LEFT",       "RIGHT"};

// Written only after annotation tags, where spaces, commas and parentheses within a type do no
// harm to the Lua code.
constexpr std::string_view kTypes[] = {
    "string", "number", "boolean", "table", "Frame", "integer", "string?", "number|nil",
    "fun(self: Frame, elapsed: number)", "table<string, number>", "Button", "FontString", "any",
};

constexpr std::string_view kObjects[] = {"self", "frame", "f", "button", "bar", "parent", "tooltip", "Module"};

// enUS is left out because locale_file() handles English as a case of its own.
constexpr std::string_view kLocales[] = {"deDE", "frFR", "esES", "ruRU", "zhCN", "koKR", "ptBR", "itIT"};

// Builds one file's text; the helpers append to `out` at the current indentation.
class Writer {
 public:
  // The generator is held by reference and shared with the caller, so it must outlive the writer.
  // An added or removed draw shifts the choices made after it, in this file and in those that
  // follow.
  Writer(Rng& rng, bool tabs, bool crlf) : rng_(rng), tabs_(tabs), crlf_(crlf) {}

  // Returns a mutable reference so that the caller can move the finished text out.
  std::string& text() { return out_; }

  void code_file(std::size_t target, std::size_t limit) {
    if (rng_.percent(40)) line("-- " + sentence(4, 12));
    line("local addonName, ns = ...");
    line("local pairs, ipairs, type, tostring, select = pairs, ipairs, type, tostring, select");
    if (rng_.percent(60)) line("local CreateFrame, UIParent = CreateFrame, UIParent");
    line(rng_.percent(50) ? "local L = ns.L" : "local L = LibStub(\"AceLocale-3.0\"):GetLocale(addonName)");
    // Drawn once, because the class annotation, the module's methods and the closing export line
    // must all use the same name.
    const std::string module = camel(2);
    if (rng_.percent(70)) {
      line("---@class " + module + " : AceModule, AceEvent-3.0");
      line("---@field db table");
      line("---@field frames table<string, Frame>");
    }
    line("local " + module + " = ns:NewModule(\"" + module + "\", \"AceEvent-3.0\")");
    blank();
    fill(target, limit, [&] { code_unit(module); });
    // Written after fill() without a check against the limit; the caller's limit leaves room for
    // it.
    line("ns." + module + " = " + module);
  }

  void data_file(std::size_t target, std::size_t limit) {
    line("local _, ns = ...");
    blank();
    // Drawn once per file, so a table has either string keys or number keys throughout.
    const bool string_keys = rng_.percent(50);
    line("ns." + camel(2) + " = {");
    // Sets the indentation for the entries. fill() may cut text away but doesn't touch the depth,
    // so each unit has to leave the depth as it found it.
    ++depth_;
    fill(target, limit, [&] { data_entry(string_keys); });
    --depth_;
    line("}");
  }

  void locale_file(std::size_t target, std::size_t limit) {
    const bool english = rng_.percent(25);
    const std::string_view locale = english ? "enUS" : rng_.pick(kLocales);
    // In AceLocale the third argument marks the default locale, so only the English file passes
    // it.
    line("local L = LibStub(\"AceLocale-3.0\"):NewLocale(\"" + camel(2) + "\", \"" + std::string(locale) + "\"" +
         (english ? ", true)" : ")"));
    line("if not L then return end");
    blank();
    fill(target, limit, [&] {
      // The blank line and the comment belong to the same unit as the entry after them, so all
      // three are dropped together if they pass the limit.
      if (rng_.percent(4)) {
        blank();
        line("-- " + sentence(1, 3));
      }
      const std::string key = sentence(1, 9);
      if (english) {
        // For the default locale AceLocale takes `true` to mean that the key is itself the text.
        line("L[\"" + key + "\"] = " + (rng_.percent(70) ? std::string("true") : quoted(key)));
      } else {
        line("L[\"" + key + "\"] = \"" + foreign(1, 9) + "\"");
      }
    });
  }

 private:
  // Appends units until the text reaches `target`; a unit that would pass `limit` is dropped.
  template <class Unit>
  void fill(std::size_t target, std::size_t limit, Unit unit) {
    // With target 1000 and limit 1200, a unit that takes the text from 990 to 1150 is kept and
    // ends the loop; one that takes it to 1290 is cut back to 990. It ends there too, with no try
    // at a smaller unit, so a file can stay below its target. The loop relies on each unit adding
    // text.
    while (out_.size() < target) {
      const std::size_t before = out_.size();
      unit();
      if (out_.size() > limit) {
        out_.resize(before);
        return;
      }
    }
  }

  // Takes one line without its ending. A newline inside `s` would get neither the indentation nor
  // the file's CRLF ending.
  void line(std::string_view s) {
    for (int i = 0; i < depth_; ++i) out_ += tabs_ ? "\t" : "  ";
    out_ += s;
    out_ += crlf_ ? "\r\n" : "\n";
  }
  void blank() { out_ += crlf_ ? "\r\n" : "\n"; }

  std::string word() { return std::string(rng_.pick(kWords)); }
  std::string camel(int parts) {
    std::string s;
    for (int i = 0; i < parts; ++i) {
      std::string w = word();
      // Capitalises the first letter, so that "frame" and "unit" become "FrameUnit". This holds
      // for lower-case ASCII only.
      w[0] = static_cast<char>(w[0] - 'a' + 'A');
      s += w;
    }
    return s;
  }
  std::string ident() { return rng_.percent(60) ? word() : word() + camel(1); }
  std::string sentence(int lo, int hi) {
    std::string s = camel(1);
    // The capitalised first word already counts, so the loop stops at 1: a draw of 3 adds two more
    // words.
    for (int n = rng_.between(lo, hi); n > 1; --n) s += " " + word();
    return s;
  }
  std::string foreign(int lo, int hi) {
    // The first word is always a foreign one; later words mix in English about three times in ten.
    std::string s(rng_.pick(kForeignWords));
    for (int n = rng_.between(lo, hi); n > 1; --n) {
      s += ' ';
      s += rng_.percent(70) ? rng_.pick(kForeignWords) : rng_.pick(kWords);
    }
    return s;
  }
  // Nothing is escaped, so callers may pass only text without quotes, backslashes or line breaks,
  // as the word lists provide.
  std::string quoted(std::string_view s) { return rng_.percent(80) ? "\"" + std::string(s) + "\"" : "'" + std::string(s) + "'"; }
  std::string number() {
    switch (rng_.below(5)) {
      case 0: return std::to_string(rng_.between(0, 9));
      case 1: return std::to_string(rng_.between(10, 400));
      case 2: return std::to_string(rng_.between(0, 99)) + "." + std::to_string(rng_.between(1, 99));
      // The result can be negative, so code that puts a minus before it has to keep a space
      // between them.
      case 3: return "-" + std::to_string(rng_.between(1, 40));
      default: return std::to_string(rng_.between(1000, 250000));
    }
  }
  std::string object() { return std::string(rng_.pick(kObjects)); }
  std::string api() { return std::string(rng_.pick(kApi)); }
  std::string field_path() {
    switch (rng_.below(4)) {
      case 0: return "self." + ident();
      case 1: return "db.profile." + ident();
      case 2: return ident() + "." + ident();
      default: return ident();
    }
  }

  // Each argument is generated one level deeper, which is what makes nested calls run out. A draw
  // of 0 gives an empty string and so a call without arguments.
  std::string args(int depth, int lo, int hi) {
    std::string s;
    for (int n = rng_.between(lo, hi); n > 0; --n) {
      if (!s.empty()) s += ", ";
      s += expr(depth + 1);
    }
    return s;
  }

  std::string expr(int depth) {
    // From depth 3 on only cases 0 to 5 can come up, and none of them calls expr() again, so the
    // recursion ends. A new case that recurses must therefore not be placed among the first six.
    const std::size_t roll = rng_.below(depth > 2 ? 6 : 16);
    switch (roll) {
      // Two cases for one form make a plain identifier twice as likely as each of the others.
      case 0: case 1: return ident();
      case 2: return number();
      case 3: return quoted(sentence(1, 4));
      case 4: return field_path();
      case 5: return rng_.percent(50) ? "nil" : (rng_.percent(50) ? "true" : "false");
      case 6: return api() + "(" + args(depth, 0, 3) + ")";
      case 7: return object() + ":Get" + camel(1) + "(" + args(depth, 0, 1) + ")";
      case 8: return expr(depth + 1) + " .. " + quoted(" " + word() + " ") + " .. " + expr(depth + 1);
      case 9: return expr(depth + 1) + (rng_.percent(50) ? " + " : " * ") + number();
      case 10: return ident() + " and " + expr(depth + 1) + " or " + expr(depth + 1);
      case 11: return "not " + field_path();
      case 12: return "{ " + args(depth, 0, 4) + " }";
      // The space after the minus matters: a negative number gives "x - -12", while "x --12" would
      // turn the rest of the line into a Lua comment.
      case 13: return "(" + expr(depth + 1) + " - " + number() + ") / " + number();
      case 14: return "#" + field_path();
      default: return "L[\"" + sentence(1, 5) + "\"]";
    }
  }

  std::string condition(int depth) {
    switch (rng_.below(6)) {
      case 0: return "event == \"" + std::string(rng_.pick(kEvents)) + "\"";
      case 1: return "not " + field_path();
      case 2: return field_path() + " and " + ident() + " > " + number();
      case 3: return "type(" + ident() + ") == \"" + (rng_.percent(50) ? "table" : "string") + "\"";
      case 4: return api() + "(" + args(depth, 0, 2) + ")";
      default: return ident() + " ~= nil";
    }
  }

  void statement(int depth) {
    // Blocks start at roll 60, so from depth 3 on only flat statements can come up and the nesting
    // ends. At depth 2 an `if` is still possible, but its body runs at depth 3. The thresholds are
    // cumulative: 22, 42 and 50 give shares of 22, 20 and 8 in a hundred.
    const std::size_t roll = rng_.below(depth >= 3 ? 60 : 100);
    if (roll < 22) {
      if (rng_.percent(20)) {
        line("local " + ident() + ", " + ident() + " = " + api() + "(" + args(depth, 1, 2) + ")" + trailing_comment());
      } else {
        line("local " + ident() + " = " + expr(depth) + trailing_comment());
      }
    } else if (roll < 42) {
      line(object() + ":" + std::string(rng_.pick(kMethods)) + "(" + method_args(depth) + ")" + trailing_comment());
    } else if (roll < 50) {
      line(api() + "(" + args(depth, 1, 3) + ")");
    } else if (roll < 60) {
      line(field_path() + (rng_.percent(25) ? "[" + quoted(word()) + "]" : std::string()) + " = " + expr(depth));
    } else if (roll < 72) {
      if_chain(depth);
    } else if (roll < 78) {
      line("for " + ident() + " = 1, " + (rng_.percent(50) ? number() : "#" + field_path()) + " do");
      // `depth` limits the nesting and is passed on by hand; the indentation is kept apart in
      // depth_, which body() changes itself.
      body(depth + 1, 1, 4);
      line("end");
    } else if (roll < 86) {
      line("for " + ident() + ", " + ident() + " in " + (rng_.percent(60) ? "pairs(" : "ipairs(") + field_path() + ") do");
      body(depth + 1, 1, 4);
      line("end");
    } else if (roll < 92) {
      line("-- " + sentence(3, 12));
    } else if (roll < 94) {
      line("while " + condition(depth) + " do");
      body(depth + 1, 1, 3);
      line("end");
    } else {
      line("self." + ident() + " = " + api() + "(" + args(depth, 1, 2) + ")");
    }
  }

  std::string trailing_comment() { return rng_.percent(6) ? " -- " + sentence(2, 6) : std::string(); }

  std::string method_args(int depth) {
    const std::size_t roll = rng_.below(4);
    // Drawn before the roll is looked at, so it takes its draws from the generator even when the
    // arguments don't use it.
    const std::string anchor = quoted(rng_.pick(kAnchors));
    // The argument shape of SetPoint: anchor, relative frame, anchor, x and y. The method is
    // chosen separately, so other methods receive this shape too.
    if (roll == 0) return anchor + ", " + ident() + ", " + anchor + ", " + number() + ", " + number();
    if (roll == 1) return localized_text();
    return args(depth, 0, 3);
  }
  std::string localized_text() { return "L[\"" + sentence(1, 6) + "\"]"; }

  void if_chain(int depth) {
    line("if " + condition(depth) + " then");
    body(depth + 1, 1, 4);
    // The `elseif` branches come before the optional `else`, as Lua's grammar demands.
    for (int n = rng_.between(0, 3); n > 0; --n) {
      line("elseif " + condition(depth) + " then");
      body(depth + 1, 1, 3);
    }
    if (rng_.percent(40)) {
      line("else");
      body(depth + 1, 1, 3);
    }
    line("end");
  }

  void body(int depth, int lo, int hi) {
    ++depth_;
    for (int n = rng_.between(lo, hi); n > 0; --n) {
      statement(depth);
      if (rng_.percent(8)) blank();
    }
    // Comes after all the statements because Lua allows `return` only as the last statement of a
    // block.
    if (rng_.percent(15)) line("return " + expr(depth));
    --depth_;
  }

  void annotations(const std::vector<std::string>& params) {
    line("--- " + sentence(3, 14));
    if (rng_.percent(30)) line("--- " + sentence(3, 10));
    // Walks the same list that forms the signature, so names and order agree with the function
    // below.
    for (const std::string& p : params) line("---@param " + p + " " + std::string(rng_.pick(kTypes)));
    if (rng_.percent(50)) line("---@return " + std::string(rng_.pick(kTypes)));
  }

  void function_unit(const std::string& module) {
    std::vector<std::string> params;
    for (int n = rng_.between(0, 4); n > 0; --n) params.push_back(ident());
    std::string list;
    // Two names give "unit, bar"; the vararg then makes it "unit, bar, ...", or just "..." when
    // there are no names.
    for (const std::string& p : params) list += (list.empty() ? "" : ", ") + p;
    if (rng_.percent(15)) list += list.empty() ? "..." : ", ...";
    // Has to be written directly before the function line, since annotations belong to the
    // declaration that follows them.
    if (rng_.percent(65)) annotations(params);
    switch (rng_.below(4)) {
      case 0: line("local function " + ident() + "(" + list + ")"); break;
      case 1: line("function ns." + camel(2) + "(" + list + ")"); break;
      // Takes two of the four rolls, so about half of the functions are methods of the module.
      default: line("function " + module + ":" + camel(2) + "(" + list + ")"); break;
    }
    body(0, 2, 9);
    line("end");
    blank();
  }

  void frame_unit() {
    // Kept in a variable because the declaration, the method calls and the script handler must
    // name the same frame.
    const std::string f = ident();
    line("local " + f + " = CreateFrame(\"" + (rng_.percent(50) ? "Frame" : "Button") + "\", \"" + camel(2) +
         "\", UIParent, \"BackdropTemplate\")");
    for (int n = rng_.between(3, 9); n > 0; --n) {
      line(f + ":" + std::string(rng_.pick(kMethods)) + "(" + method_args(1) + ")");
    }
    line(f + ":SetScript(\"OnEvent\", function(self, event, ...)");
    body(1, 1, 4);
    // The handler is an argument of SetScript, so its end also closes the call's parenthesis.
    line("end)");
    blank();
  }

  void option_entry(int level) {
    line(ident() + " = {");
    ++depth_;
    line("type = \"" + std::string(rng_.percent(60) ? "toggle" : "range") + "\",");
    line("order = " + std::to_string(rng_.between(1, 99)) + ",");
    line("name = " + localized_text() + ",");
    if (rng_.percent(60)) line("desc = " + localized_text() + ",");
    // Only levels 0 and 1 can hold nested options, so entries go at most three levels deep and the
    // recursion ends.
    if (level < 2 && rng_.percent(25)) {
      line("args = {");
      ++depth_;
      for (int n = rng_.between(1, 3); n > 0; --n) option_entry(level + 1);
      --depth_;
      line("},");
    }
    // Drawn once, so the getter and the setter work on the same profile field.
    const std::string key = ident();
    line("get = function(info) return db.profile." + key + " end,");
    line("set = function(info, value) db.profile." + key + " = value; " + std::string(rng_.pick(kObjects)) +
         ":Refresh() end,");
    --depth_;
    line("},");
  }

  void options_unit() {
    line("local options = {");
    ++depth_;
    line("type = \"group\",");
    line("name = " + localized_text() + ",");
    line("args = {");
    ++depth_;
    for (int n = rng_.between(2, 8); n > 0; --n) option_entry(0);
    --depth_;
    line("},");
    --depth_;
    line("}");
    blank();
  }

  void constants_unit() {
    line("local " + camel(1) + "_" + camel(1) + " = {");
    ++depth_;
    for (int n = rng_.between(3, 12); n > 0; --n) {
      std::string key = word();
      // Turns the whole key into capitals, "bar" into "BAR", and again needs lower-case ASCII
      // words.
      for (char& c : key) c = static_cast<char>(c - 'a' + 'A');
      line(key + " = { r = " + number() + ", g = " + number() + ", b = " + number() + ", a = 1 },");
    }
    --depth_;
    line("}");
    blank();
  }

  void events_unit(const std::string& module) {
    std::string list;
    // The picks are independent, so an event can appear twice in one list.
    for (int n = rng_.between(2, 6); n > 0; --n) list += (list.empty() ? "" : ", ") + quoted(rng_.pick(kEvents));
    line("local events = { " + list + " }");
    line("for _, event in ipairs(events) do");
    ++depth_;
    line(module + ":RegisterEvent(event)");
    --depth_;
    line("end");
    blank();
  }

  void code_unit(const std::string& module) {
    // Cumulative shares in a hundred: 55 functions, 12 frames, 9 option tables, 8 constant tables,
    // 5 event lists, 5 block comments and 6 annotated classes. Changing one threshold also changes
    // the share of the next kind.
    const std::size_t roll = rng_.below(100);
    if (roll < 55) {
      function_unit(module);
    } else if (roll < 67) {
      frame_unit();
    } else if (roll < 76) {
      options_unit();
    } else if (roll < 84) {
      constants_unit();
    } else if (roll < 89) {
      events_unit(module);
    } else if (roll < 94) {
      // Written as two calls so that the line break inside the block comment follows the file's
      // own ending style.
      line("--[[ " + sentence(5, 15));
      line(sentence(5, 15) + " ]]");
      blank();
    } else {
      line("---@class " + camel(2) + " : Frame");
      for (int n = rng_.between(1, 4); n > 0; --n) line("---@field " + ident() + " " + std::string(rng_.pick(kTypes)));
      line("local " + camel(2) + " = {}");
      blank();
    }
  }

  void data_entry(bool string_keys) {
    // Keys aren't remembered, so a table can hold the same key more than once; that is valid Lua,
    // and the later entry wins.
    const std::string key = string_keys ? "[\"" + sentence(1, 4) + "\"]" : "[" + std::to_string(rng_.between(1, 220000)) + "]";
    std::string fields = "name = \"" + sentence(1, 6) + "\"";
    // Each optional field has its own draw, so entries range from a name alone to all six fields,
    // always on one line.
    if (rng_.percent(70)) fields += ", zone = \"" + camel(2) + "\"";
    if (rng_.percent(50)) fields += ", quality = " + std::to_string(rng_.between(0, 5));
    if (rng_.percent(40)) fields += ", coords = { " + number() + ", " + number() + " }";
    if (rng_.percent(30)) fields += ", source = \"" + sentence(2, 6) + "\"";
    if (rng_.percent(20)) fields += ", notes = \"" + sentence(4, 16) + "\"";
    line(key + " = { " + fields + " },");
  }

  Rng& rng_;
  bool tabs_;
  bool crlf_;
  // Current indentation. Whoever raises it must lower it again before returning, or the rest of
  // the file shifts to the right.
  int depth_ = 0;
  std::string out_;
};

// Sizes around the median on a log scale (a sum of twelve uniforms stands in for the normal
// curve), clamped to the bounds: most files small, a long tail of large ones.
std::size_t file_size(Rng& rng, const CorpusShape& shape) {
  // Twelve uniform draws from 0 to 1 add up to 6 on average with a variance of 1, so starting at
  // -6 centres the sum on 0.
  double z = -6;
  for (int i = 0; i < 12; ++i) z += rng.unit();
  // With a median of 4000 bytes, z = 1 gives about 9360 and z = -1 about 1710: equal steps in z
  // multiply or divide the size by the same factor.
  const double bytes = static_cast<double>(shape.median_bytes) * std::exp(0.85 * z);
  // std::clamp requires min_bytes to be no greater than max_bytes.
  return std::clamp(static_cast<std::size_t>(bytes), shape.min_bytes, shape.max_bytes);
}

}  // namespace

std::vector<std::string> generate_addon_corpus(const CorpusShape& shape) {
  // One generator serves all the files in turn, so a file's content depends on the seed and on
  // everything drawn for the files before it.
  Rng rng(shape.seed);
  std::vector<std::string> files;
  files.reserve(shape.files);
  for (std::size_t i = 0; i < shape.files; ++i) {
    const std::size_t target = file_size(rng, shape);
    // Room under the maximum for the lines that close a file.
    const std::size_t limit = shape.max_bytes - std::min<std::size_t>(256, shape.max_bytes / 4);
    // Indentation and line endings are settled once per file, so a file doesn't mix styles.
    Writer w(rng, rng.percent(40), rng.percent(5));
    // About 70 in a hundred files are code, 15 data tables and 15 locale files.
    const std::size_t kind = rng.below(100);
    if (kind < 70) {
      w.code_file(target, limit);
    } else if (kind < 85) {
      w.data_file(target, limit);
    } else {
      w.locale_file(target, limit);
    }
    // The writer isn't used again after this, so its text can be moved instead of copied.
    files.push_back(std::move(w.text()));
  }
  return files;
}

}  // namespace orvane::bench
