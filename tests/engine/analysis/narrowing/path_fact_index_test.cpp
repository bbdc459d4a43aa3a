// The facts below a written field, as found through the path-key order, against a plain
// scan of every fact of every scope on the way out, on generated files of field
// writes under path facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/analysis/ir/path_fact_keys.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using model::FactTarget;
using model::PathTarget;

// The reference: every key of every map of every scope out to the root, checked one by one.
std::vector<FactTarget> scanned_keys(const AnalysisContext& ctx, SymbolIndex root, const std::vector<std::string>& fields,
                                     ScopeIndex scope) {
  std::vector<FactTarget> keys;
  auto take = [&](const FactTarget& key) {
    const PathTarget* path = key.as_path();
    if (path && path->root == root && path->names.size() > fields.size() &&
        std::equal(fields.begin(), fields.end(), path->names.begin()))
      keys.push_back(key);
  };
  std::optional<ScopeIndex> current = scope;
  for (std::size_t steps = 0; current && steps <= ctx.scopes.size(); ++steps) {
    if (auto it = ctx.facts.class_facts.find(*current); it != ctx.facts.class_facts.end())
      for (const auto& [key, value] : it->second) take(key);
    for (const auto* map : {&ctx.facts.non_nil, &ctx.facts.truthy})
      if (auto it = map->find(*current); it != map->end())
        for (const FactTarget& key : it->second) take(key);
    current = ctx.scope(*current).parent;
  }
  std::sort(keys.begin(), keys.end(),
            [](const FactTarget& a, const FactTarget& b) { return a.as_path()->names < b.as_path()->names; });
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// A file of path conditions, asserts and field writes on two tables, nested up to two ifs deep.
class FileGenerator {
 public:
  explicit FileGenerator(std::uint32_t seed) : random_(seed) {}

  std::vector<std::string> statements(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(statement(0));
    return out;
  }

 private:
  std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  std::string path() {
    static const char* const roots[] = {"a", "b"};
    static const char* const names[] = {"x", "y", "z"};
    std::string p = roots[pick(2)];
    const std::uint32_t length = 1 + pick(3);
    for (std::uint32_t i = 0; i < length; ++i) p += std::string(".") + names[pick(3)];
    return p;
  }
  std::string block(int depth) {
    std::string s;
    const std::uint32_t n = 1 + pick(3);
    for (std::uint32_t i = 0; i < n; ++i) s += statement(depth + 1) + "\n";
    return s;
  }
  std::string statement(int depth) {
    switch (pick(depth < 2 ? 9 : 6)) {
      case 0: return "assert(" + path() + ")";
      case 1: return path() + " = " + std::to_string(pick(9));
      case 2: return path() + " = nil";
      case 3: return path() + ", " + path() + " = g()";
      case 4: return "local c = " + path();
      case 5: return "if not " + path() + " then return end";
      case 6: return "if " + path() + " then\n" + block(depth) + "end";
      case 7: return "if " + path() + " and " + path() + " then\n" + block(depth) + "else\n" + block(depth) + "end";
      default: return "while " + path() + " do\n" + block(depth) + "end";
    }
  }

  std::mt19937 random_;
};

// Every prefix that can be asked about: the proper prefixes of the keys present, and
// names no key has.
std::set<std::vector<std::string>> prefixes_of(const AnalysisContext& ctx) {
  std::set<std::vector<std::string>> out{{"x"}, {"w"}, {"x", "w"}};
  auto add = [&](const FactTarget& key) {
    if (const PathTarget* path = key.as_path())
      for (std::size_t n = 1; n < path->names.size(); ++n) out.emplace(path->names.begin(), path->names.begin() + n);
  };
  for (const auto& [scope, values] : ctx.facts.class_facts)
    for (const auto& [key, value] : values) add(key);
  for (const auto* map : {&ctx.facts.non_nil, &ctx.facts.truthy})
    for (const auto& [scope, set] : *map)
      for (const FactTarget& key : set) add(key);
  return out;
}

TEST(PathFactIndex, OrderedLookupEqualsTheFullScan) {
  std::size_t compared_nonempty = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const std::vector<std::string> statements = FileGenerator(seed).statements(8);
    std::string text = "local a, b = {}, {}\nlocal function g() end\n";
    // Each prefix of the file: the facts as they stand after every statement.
    for (const std::string& statement : statements) {
      text += statement + "\n";
      SCOPED_TRACE(text);
      const NarrowBuilt built = build_narrowed(text);
      const AnalysisContext& ctx = built.ctx;
      std::vector<SymbolIndex> roots;
      for (const char* name : {"a", "b"})
        if (auto s = built.symbol(name, ScopeIndex(0))) roots.push_back(*s);
      ASSERT_EQ(roots.size(), 2u);
      const auto prefixes = prefixes_of(ctx);
      for (std::size_t s = 0; s < ctx.scopes.size(); ++s)
        for (SymbolIndex root : roots)
          for (const std::vector<std::string>& fields : prefixes) {
            const std::vector<FactTarget> expected = scanned_keys(ctx, root, fields, ScopeIndex(s));
            ASSERT_EQ(ir::longer_path_fact_keys(ctx, root, fields, ScopeIndex(s)), expected);
            if (!expected.empty()) ++compared_nonempty;
          }
    }
  }
  // The generated files do reach facts below written paths.
  EXPECT_GT(compared_nonempty, 0u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
