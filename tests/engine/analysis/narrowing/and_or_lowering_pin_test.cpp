// The right operands of `and` / `or` through the real lowering and production narrowing:
// the IR dump, every expression, the fact maps and the guarded-expression sets of each
// snippet are pinned, so a faster chain lowering must give exactly what it gave before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/ir/dump_ir.hpp"
#include "engine/analysis/ir/expr_printer.hpp"
#include "narrowing_fixture.hpp"
#include "platform/text_sink.hpp"

namespace orvane::engine::analysis::testing {
namespace {

std::string target_text(const FactTarget& t) {
  std::string s = "s" + std::to_string(t.root().value());
  if (const auto* path = t.as_path())
    for (const std::string& name : path->names) s += "." + name;
  return s;
}

// One sorted line per scope of a fact map.
template <class Map, class Entry>
void add_map(std::string& out, const char* title, const Map& map, Entry entry) {
  std::vector<std::string> lines;
  for (const auto& [scope, inner] : map) {
    std::vector<std::string> items;
    for (const auto& item : inner) items.push_back(entry(item));
    std::sort(items.begin(), items.end());
    std::string line = std::string(title) + " scope" + std::to_string(scope.value()) + ":";
    for (const std::string& i : items) line += " " + i;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& l : lines) out += l + "\n";
}

template <class Set>
std::string id_list(const char* title, const Set& set) {
  std::vector<std::uint64_t> ids;
  for (const auto& id : set) ids.push_back(id.value());
  std::sort(ids.begin(), ids.end());
  std::string s = title;
  for (std::uint64_t id : ids) s += " " + std::to_string(id);
  return s + "\n";
}

// Everything the lowering of `and` / `or` writes, in a fixed order.
std::string fingerprint(const AnalysisContext& ctx) {
  platform::StringSink sink;
  ir::dump_ir(ctx, sink);
  std::string out = sink.take() + appended(ctx);
  const ScopeFacts& f = ctx.facts;
  add_map(out, "non_nil", f.non_nil, target_text);
  add_map(out, "truthy", f.truthy, target_text);
  add_map(out, "narrowed", f.narrowed_types,
          [](const auto& e) { return target_text(e.first) + "=" + core::to_debug_string(e.second); });
  add_map(out, "excluded", f.excluded_types,
          [](const auto& e) { return target_text(e.first) + "=" + core::to_debug_string(e.second); });
  std::vector<std::string> versions;
  for (const auto& [key, version] : f.narrowed_versions)
    versions.push_back(std::to_string(key.first.value()) + "/" + std::to_string(key.second.value()) + "=" +
                       std::to_string(version));
  std::sort(versions.begin(), versions.end());
  for (const std::string& v : versions) out += "narrowed_version " + v + "\n";
  out += id_list("truthy_before_assignment", f.truthy_before_assignment);
  out += id_list("conditional", ctx.conditional_exprs);
  out += id_list("guarded_callees", ctx.guarded_callees);
  out += id_list("guarded_accesses", ctx.guarded_accesses);
  std::vector<std::string> flavors;
  for (const auto& [id, set] : ctx.expr_flavors)
    flavors.push_back(std::to_string(id.value()) + "=" + std::to_string(set.bits()));
  std::sort(flavors.begin(), flavors.end());
  for (const std::string& l : flavors) out += "expr_flavor " + l + "\n";
  for (const FlavorRange& r : ctx.flavor_guarded_ranges)
    out += "flavor_range " + std::to_string(r.start) + ".." + std::to_string(r.end) + "=" +
           std::to_string(r.flavors.bits()) + "\n";
  for (const SecretRange& r : ctx.narrowing.secret_ranges)
    out += "secret_range " + std::to_string(r.start) + ".." + std::to_string(r.end) + " scope" +
           std::to_string(r.scope.value()) + " cleared" + std::to_string(r.context.cleared.size()) + " fields" +
           std::to_string(r.context.fields.size()) + " all" + std::to_string(r.context.all_cleared) + "\n";
  for (const BinaryOpSite& s : ctx.binary_op_sites)
    out += "binary_site " + std::to_string(s.expr.value()) + " " + std::to_string(s.start) + ".." +
           std::to_string(s.end) + "\n";
  return out;
}

// FNV-1a: the pins stay one number per snippet; a mismatch prints the whole text.
std::uint64_t hash_of(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

TEST(AndOrLoweringPin, SnippetsGiveTheRecordedFactsVersionsAndTypes) {
  struct Case {
    const char* name;
    const char* source;
    std::uint64_t want;
  };
  const Case cases[] = {
      {"and chain with a field path", "local a, b, c = f()\nlocal r = a and b and c.x and a.y and g(c.x)\n",
       5666162074171721109ull},
      {"or chain of negations", "local a, b, t = f()\nlocal r = not a or b == nil or t.k == nil or g(a, b, t.k)\n",
       12846830322943503756ull},
      {"repeated operands", "local a, b = f()\nlocal r = a ~= nil and b and a and b ~= nil and a and a.k and b.k\n",
       10102128744833602167ull},
      {"parentheses and not",
       "local a, b, c = f()\nif (a and (b or c)) and not (a == nil) then g(a.x, b:m()) end\n"
       "local r = not (a and not (b or not (a and c)))\n",
       7429702366711820402ull},
      {"mixed and/or", "local a, b, c = f()\nlocal r = a and b or c and a or b\n", 12266637130300139381ull},
      {"type tests and comparisons",
       "local a, b = f()\nlocal r = type(a) == 'string' and a:upper() or type(b) ~= 'table' or b.k\n"
       "local s = a == 'x' and b > 3 and a ~= 'y' and b\n",
       15992787913743324484ull},
      {"flavor tests",
       "local a = f()\nlocal r = WOW_PROJECT_ID == WOW_PROJECT_MAINLINE_ID and a and g(a)\n"
       "if WOW_PROJECT_ID ~= WOW_PROJECT_CLASSIC and a then local q = a and h(a) end\n",
       8896634211021920566ull},
      {"guard function", "local function isString(v) return type(v) == 'string' end\nlocal a = f()\n"
                         "local r = isString(a) and a:len() or not isString(a) or a\n",
       8957497162462473914ull},
      {"secret guards",
       "---@secret-guard value is-secret\nlocal function isSecret(value) end\n"
       "---@secret-guard value accessible\nlocal function canRead(value) end\n"
       "local a, t = f()\nlocal r = canRead(a) and a.x and canRead(t.k) and t.k.y\n"
       "local s = isSecret(a) or a.z or not canRead(t) or t.w\n",
       2295408586185177005ull},
      {"truth links and assertions",
       "local a, b = f()\nlocal ok = a ~= nil\nlocal r = ok and a.x\nassert(a and b)\n"
       "if not a or not b then return end\nlocal s = a and b and a.y\n",
       14751230041932862823ull},
      {"correlated results", "local ok, v = pcall(f)\nlocal r = ok and v.x\nlocal s = not ok or v.y\n",
       9431337520759829361ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NarrowBuilt b = build_narrowed(c.source);
    const std::string text = fingerprint(b.ctx);
    EXPECT_EQ(hash_of(text), c.want) << text;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
