// Random Lua programs drawn from a small grammar of add-on code.
#include "crash_hunt/program_generator.hpp"

#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "crash_hunt/rng.hpp"

namespace orvane::test::crash_hunt {

namespace {

// Joins texts; the parts of a braced list are made in order, so the same seed gives the
// same program whatever order a compiler evaluates operands in.
std::string cat(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += p;
  return out;
}

constexpr std::array<std::string_view, 12> kNames = {"a", "b", "count", "frame", "self", "t",
                                                     "value", "name", "list", "opts", "ns", "_"};
constexpr std::array<std::string_view, 5> kClasses = {"Widget", "Button", "Store", "Node", "Mixin"};
constexpr std::array<std::string_view, 8> kFields = {"x", "y", "name", "items", "parent", "count", "onClick", "data"};
constexpr std::array<std::string_view, 10> kGlobals = {"print",    "pairs",       "ipairs", "type",  "tostring",
                                                       "setmetatable", "CreateFrame", "string", "table", "UnitName"};
// "+" is listed twice, so it is drawn twice as often as any other operator.
constexpr std::array<std::string_view, 16> kBinary = {"+", "-", "*", "/", "%", "^", "..", "==",
                                                      "~=", "<", "<=", ">", ">=", "and", "or", "+"};

// Writes a program line by line into `out_`: the statement methods append through line(), while
// the type and expression methods only return text. All of them draw from one Rng in call order,
// so adding, removing or moving a single draw changes the rest of the program for a given seed.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  // `statements` counts top-level statements only, and their bodies come on top. The result is
  // moved out of the member, so a Generator serves for one program.
  std::string program(int statements) {
    out_ += "local addonName, ns = ...\n";
    for (int i = 0; i < statements; ++i) top_statement();
    return std::move(out_);
  }

 private:
  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& items) {
    return items[rng_.below(N)];
  }
  std::string name() {
    // Prefers a name that a generated local has declared, so that many uses refer to something
    // real. The empty test guards the draw below it, which needs at least one entry. A name
    // declared twice is in the list twice and comes up more often.
    if (!locals_.empty() && rng_.percent(60)) return locals_[rng_.below(locals_.size())];
    return std::string(pick(kNames));
  }
  void indent() { out_.append(static_cast<std::size_t>(depth_) * 2, ' '); }
  // Indents only the start of `text`; a newline inside it begins the next line at column 0.
  void line(std::string_view text) {
    indent();
    out_ += text;
    out_ += '\n';
  }

  std::string type_text(int depth) {
    // Past depth 2 only the first six cases can be drawn, and none of them recurses, which ends
    // the recursion. Types without parts must therefore keep numbers 0 to 5. From depth 0 at most
    // three wrappers stack up, as in `number[][][]`.
    switch (depth > 2 ? rng_.below(6) : rng_.below(12)) {
      case 0: return "number";
      case 1: return "string";
      case 2: return "boolean";
      case 3: return std::string(pick(kClasses));
      case 4: return "integer?";
      case 5: return "any";
      // No parentheses are added, so the element text `string|number` comes out as
      // `string|number[]`.
      case 6: return type_text(depth + 1) + "[]";
      case 7: return cat({"table<", type_text(depth + 1), ", ", type_text(depth + 1), ">"});
      case 8: return cat({"fun(", name(), ": ", type_text(depth + 1), "): ", type_text(depth + 1)});
      case 9: return cat({type_text(depth + 1), "|", type_text(depth + 1)});
      case 10: return cat({"{ ", std::string(pick(kFields)), ": ", type_text(depth + 1), " }"});
      default: return "\"" + std::string(pick(kFields)) + "\"";
    }
  }

  std::string expr(int depth) {
    // Each nested call passes a greater depth, so this leaf case ends the recursion. Callers set
    // the budget by where they start: expr(0) can nest four levels above its leaves, expr(2) only
    // two.
    if (depth > 3) {
      if (rng_.percent(50)) return name();
      return std::to_string(rng_.below(100));
    }
    switch (rng_.below(16)) {
      case 0: return std::to_string(rng_.below(1000));
      case 1: return "\"" + std::string(pick(kFields)) + "\"";
      case 2:
        if (rng_.percent(50)) return "nil";
        return rng_.percent(50) ? "true" : "false";
      case 3: return name();
      case 4: return cat({name(), ".", std::string(pick(kFields))});
      case 5: return cat({name(), "[", expr(depth + 1), "]"});
      // Operands get no parentheses, so the precedence rules of Lua decide the grouping, not the
      // order of the calls here.
      case 6: return cat({expr(depth + 1), " ", std::string(pick(kBinary)), " ", expr(depth + 1)});
      case 7: {
        std::string op = "not ";
        if (rng_.percent(50)) op = rng_.percent(50) ? "-" : "#";
        return op + expr(depth + 1);
      }
      case 8: return cat({std::string(pick(kGlobals)), "(", args(depth + 1), ")"});
      case 9: return cat({name(), ":", std::string(pick(kFields)), "(", args(depth + 1), ")"});
      case 10: {
        std::string t = "{ ";
        // Zero to three entries, about half of them with a key. Lua allows the comma left after
        // the last one.
        for (std::size_t i = rng_.below(4); i > 0; --i) {
          if (rng_.percent(50)) t += std::string(pick(kFields)) + " = ";
          t += expr(depth + 1);
          t += ", ";
        }
        return t + "}";
      }
      case 11: return cat({"function(", params(), ") return ", expr(depth + 1), " end"});
      case 12: return "(" + expr(depth + 1) + ")";
      case 13: return "...";
      case 14: return cat({"type(", name(), ") == \"", rng_.percent(50) ? "string" : "table", "\""});
      default: return cat({std::string(pick(kClasses)), ".new(", args(depth + 1), ")"});
    }
  }
  // Zero to three expressions. `depth` is passed on unchanged, so a caller inside expr() has to
  // raise it itself or the recursion would lose its bound. expr() does not return an empty text,
  // which lets `a.empty()` stand for "first item".
  std::string args(int depth) {
    std::string a;
    for (std::size_t i = rng_.below(4); i > 0; --i) {
      if (!a.empty()) a += ", ";
      a += expr(depth);
    }
    return a;
  }
  // Parameters come from the fixed pool, may repeat, and are not entered in `locals_`; a body uses
  // them only when name() happens to draw the same word.
  std::string params() {
    std::string p;
    for (std::size_t i = rng_.below(4); i > 0; --i) {
      if (!p.empty()) p += ", ";
      p += pick(kNames);
    }
    if (rng_.percent(15)) p += p.empty() ? "..." : ", ...";
    return p;
  }

  // Writes zero to two lines, chosen without regard to the code that follows. Callers run this
  // before the parameters are drawn, so a `---@param` name matches a real parameter only by
  // chance.
  void annotations() {
    for (std::size_t i = rng_.below(3); i > 0; --i) {
      switch (rng_.below(9)) {
        case 0: line(cat({"---@param ", std::string(pick(kNames)), " ", type_text(0)})); break;
        case 1: line("---@return " + type_text(0)); break;
        case 2: line("---@type " + type_text(0)); break;
        case 3: line("---@generic T"); break;
        case 4:
          line(cat({"---@overload fun(", std::string(pick(kNames)), ": ", type_text(1), "): ", type_text(1)}));
          break;
        case 5: line("---@diagnostic disable-next-line: undefined-global"); break;
        case 6: line(cat({"---@cast ", name(), " ", type_text(1)})); break;
        case 7: line("---@nodiscard"); break;
        default: line("---@deprecated"); break;
      }
    }
  }

  void block(int statements) {
    ++depth_;
    // Names declared in the body are dropped at its end: with 2 names before and 3 added inside,
    // the list goes from 5 back to 2. Bodies only append, so cutting the tail restores the outer
    // scope.
    const std::size_t scope = locals_.size();
    for (int i = 0; i < statements; ++i) statement();
    locals_.resize(scope);
    --depth_;
  }

  void statement() {
    // Bounds the nesting of blocks: a body at depth 5 consists of plain assignments, which open no
    // further block.
    if (depth_ > 4) {
      line(cat({name(), " = ", expr(2)}));
      return;
    }
    // Drawn for each case, even those without a body, so it takes its place in the random
    // sequence. The branches of one `if` share it.
    const int inner = 1 + static_cast<int>(rng_.below(3));
    switch (rng_.below(14)) {
      case 0: {
        annotations();
        const std::string n = std::string(pick(kNames));
        line(cat({"local ", n, " = ", expr(0)}));
        // Recorded only after the initializer is built, in line with Lua, where a new local is not
        // yet visible in its own initializer.
        locals_.push_back(n);
        break;
      }
      case 1: line(cat({name(), " = ", expr(0)})); break;
      case 2: line(cat({name(), ".", std::string(pick(kFields)), " = ", expr(0)})); break;
      case 3:
        line("if " + expr(1) + " then");
        block(inner);
        if (rng_.percent(40)) {
          line("elseif " + expr(1) + " then");
          block(inner);
        }
        if (rng_.percent(50)) {
          line("else");
          block(inner);
        }
        line("end");
        break;
      case 4:
        line(cat({"for i = ", expr(2), ", ", expr(2), " do"}));
        block(inner);
        line("end");
        break;
      case 5:
        line(cat({"for k, v in ", rng_.percent(50) ? "pairs" : "ipairs", "(", name(), ") do"}));
        block(inner);
        line("end");
        break;
      case 6:
        line("while " + expr(1) + " do");
        block(inner);
        // block() has already lowered the depth, so this is indented like the `while`, yet it is
        // still the last statement of the loop body.
        if (rng_.percent(30)) line("break");
        line("end");
        break;
      case 7:
        line("repeat");
        block(inner);
        // Lua lets this condition see the locals of the body, but block() has already dropped
        // them, so name() no longer favours them here.
        line("until " + expr(1));
        break;
      case 8:
        annotations();
        line(cat({"local function ", std::string(pick(kNames)), "(", params(), ")"}));
        block(inner);
        line("end");
        break;
      case 9: line("return " + args(1)); break;
      case 10: line(cat({std::string(pick(kGlobals)), "(", args(1), ")"})); break;
      case 11:
        line("do");
        block(inner);
        line("end");
        break;
      // args() gives zero to three values for the two names, so the lists need not match in
      // length. The names may redeclare locals already in use, and they are not recorded.
      case 12: line(cat({"local ", name(), ", ", name(), " = ", args(1)})); break;
      default: line(cat({"---@type ", type_text(0), "\nlocal ", std::string(pick(kNames)), " = ", expr(1)})); break;
    }
  }

  void top_statement() {
    // Only draw 5 reaches the default, so about one top-level statement in eight is an ordinary
    // one; the rest are declarations and annotated functions.
    switch (rng_.below(8)) {
      case 6: {
        // Drawn once and reused, so that the class, its `of` function and the call all name the
        // same type. The second field printed is never `value`, as `kFields` lacks it, so only the
        // `[string]` entry can cover it.
        const std::string cls(pick(kClasses));
        line(cat({"---@class ", cls, "<T>"}));
        line(cat({"---@field [string] ", type_text(1)}));
        line("---@field value T");
        line(cat({"local ", cls, " = {}"}));
        line("---@generic T");
        line("---@param value T");
        line(cat({"---@return ", cls, "<T>"}));
        line(cat({"function ", cls, ".of(value) return setmetatable({ value = value }, { __index = ", cls, " }) end"}));
        line(cat({"local boxed = ", cls, ".of(", expr(1), ")"}));
        line(cat({"print(boxed.value, boxed.", std::string(pick(kFields)), ")"}));
        break;
      }
      case 7: {
        line(cat({"local ", std::string(pick(kNames)), " = select(\"#\", ...) > 0 and ", expr(1), " or ", expr(1)}));
        line(cat({"function ns.", std::string(pick(kFields)), ".", std::string(pick(kFields)), ":",
                  std::string(pick(kFields)), "(", params(), ")"}));
        block(1 + static_cast<int>(rng_.below(3)));
        line("end");
        break;
      }
      case 0: {
        const std::string cls(pick(kClasses));
        // The parent is drawn independently of the class, so a class can name itself, and several
        // declarations together can form a cycle.
        line(cat({"---@class ", cls, rng_.percent(40) ? cat({" : ", std::string(pick(kClasses))}) : ""}));
        for (std::size_t i = rng_.below(4); i > 0; --i) {
          line(cat({"---@field ", std::string(pick(kFields)), " ", type_text(0)}));
        }
        line("local " + cls + " = {}");
        line(cls + ".__index = " + cls);
        break;
      }
      case 1: {
        const std::string cls(pick(kClasses));
        annotations();
        // The class may not have been declared earlier in the program, as it is picked afresh.
        line(cat({"function ", cls, rng_.percent(60) ? ":" : ".", std::string(pick(kFields)), "(", params(), ")"}));
        block(1 + static_cast<int>(rng_.below(4)));
        line("end");
        break;
      }
      case 2: {
        const std::string cls(pick(kClasses));
        line("---@return " + cls);
        line(cat({"function ", cls, ".new(", params(), ")"}));
        // The body is indented by hand rather than through block(), so `self` does not enter
        // `locals_`.
        line("  local self = setmetatable({}, " + cls + ")");
        line(cat({"  self.", std::string(pick(kFields)), " = ", expr(1)}));
        line("  return self");
        line("end");
        break;
      }
      // The suffix keeps the alias apart from the class names that type_text() hands out.
      case 3: line(cat({"---@alias ", std::string(pick(kClasses)), "Kind ", type_text(0)})); break;
      case 4:
        line("---@enum " + std::string(pick(kClasses)) + "State");
        line("local State = { Idle = 0, Busy = 1, Done = \"done\" }");
        break;
      default: statement(); break;
    }
  }

  Rng rng_;
  std::string out_;
  // Raised and lowered only by block(); it sets both the indentation and the nesting limit.
  int depth_ = 0;
  // Works as a stack of the names in scope, innermost last. Only the single-name `local` statement
  // adds to it; functions, parameters and loop variables do not.
  std::vector<std::string> locals_;
};

}  // namespace

std::string generate_program(std::uint64_t seed, int statements) { return Generator(seed).program(statements); }

}  // namespace orvane::test::crash_hunt
