// Per-entry steps of the scans, the store build, resolution, the rules and the hover.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/analysis/ir/scan_steps.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::ir {
namespace {

using core::ExprId;
using core::TableIndex;
using core::ValueType;

// Parents are yielded last to first.
TEST(ResolveParentIds, LastToFirstSkippingSelfAndUnknown) {
  const std::map<std::string, std::uint64_t, std::less<>> primary{{"A", 1}, {"B", 2}, {"Self", 9}};
  // `Self` and `B` exist here with other ids, so a wrong turn to the fallback would show up as a 4
  // or a 7 in the result.
  const std::map<std::string, std::uint64_t, std::less<>> fallback{{"C", 3}, {"Self", 4}, {"B", 7}};
  // Turns a map into a lookup function that holds it by reference. The maps' transparent
  // comparison lets `find` take the string view without building a string.
  auto lookup = [](const auto& map) {
    return [&map](std::string_view name) -> std::optional<std::uint64_t> {
      auto it = map.find(name);
      if (it == map.end()) return std::nullopt;
      return it->second;
    };
  };
  // Read from the end: `Self` gives 9, the own id, and is skipped; `C` is found only in the
  // fallback and gives 3; `Missing` is in neither map and is dropped; `B` and `A` give 2 and 1
  // from the primary map.
  const std::vector<std::string> parents{"A", "B", "Missing", "C", "Self"};
  // "Self" maps to the class's own id in the primary map: skipped, the fallback not asked.
  EXPECT_EQ(resolve_parent_ids(parents, lookup(primary), lookup(fallback), 9),
            (std::vector<std::uint64_t>{3, 2, 1}));
  const std::vector<std::string> two{"A", "B"};
  // The own id 0 matches no parent here, so nothing is skipped and just the reversed order shows.
  EXPECT_EQ(resolve_parent_ids(two, lookup(primary), lookup(fallback), 0), (std::vector<std::uint64_t>{2, 1}));
}

TEST(FilterOverloadsByStringArgs, Cases) {
  auto overload = [](std::vector<core::ResolvedOverloadParam> params) {
    core::ResolvedOverload o;
    o.params = std::move(params);
    return o;
  };
  const auto event = [](const char* text) { return std::optional<ValueType>(ValueType::string_literal(text)); };
  std::vector<core::ResolvedOverload> candidates{
      overload({{"self", std::nullopt}, {"event", event("A")}}),
      overload({{"self", std::nullopt}, {"event", event("B")}}),
      overload({{"event", event("B")}}),
      overload({{"event", ValueType::string()}}),
      overload({}),
  };
  const ExprId args[] = {ExprId(10), ExprId(11)};
  // Only the first argument has a known text; the second is looked up without success and so can
  // rule nothing out.
  const std::map<ExprId, std::string> known{{ExprId(10), "B"}};
  auto literal = [&](ExprId e) -> const std::string* {
    auto it = known.find(e);
    return it == known.end() ? nullptr : &it->second;
  };
  // Only the first candidate goes, as its event is "A" and the argument is "B". A parameter of
  // plain string type contradicts no text, and a candidate without parameters has nothing to
  // compare, so both stay.
  auto out = filter_overloads_by_string_args(candidates, args, literal);
  // `self` shifts the comparison to parameter 1; more arguments than parameters compare the parameters only.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].params[1].typ, event("B"));
  EXPECT_EQ(out[1].params[0].typ, event("B"));
  // Without a known text every candidate stays.
  EXPECT_EQ(filter_overloads_by_string_args(candidates, args, [](ExprId) -> const std::string* { return nullptr; })
                .size(),
            5u);
}

TEST(PickBestDefinition, HighestScoreEarliestOnTies) {
  struct Candidate {
    std::optional<std::string> path;
  };
  const std::vector<Candidate> candidates{{"a.lua"}, {"b.lua"}, {std::nullopt}, {"c.lua"}};
  // A candidate's score is the number of locations equal to its path: 5 for `b.lua`, 5 for `c.lua`
  // and 3 for `a.lua`.
  std::vector<std::string> locations(5, "b.lua");
  locations.insert(locations.end(), 5, "c.lua");
  locations.insert(locations.end(), 3, "a.lua");
  // A null pointer stands for a candidate without a path, which scores 0.
  auto path_of = [](const Candidate& c) { return c.path ? &*c.path : nullptr; };
  auto same = [](const std::string& location, const std::string& path) { return location == path; };
  // Running best 3, then 5 (b), then 0 (no path), then 5 (c): the earlier 5 wins.
  const Candidate& best =
      pick_best_definition(std::span<const Candidate>(candidates), 3, std::span<const std::string>(locations), path_of, same);
  EXPECT_EQ(best.path, "b.lua");
  // The number passed in is the score of the first candidate, which is not counted again. Starting
  // from 9, no later candidate can beat it, so the first one stays.
  const Candidate& first = pick_best_definition(std::span<const Candidate>(candidates), 9,
                                                std::span<const std::string>(locations), path_of, same);
  EXPECT_EQ(first.path, "a.lua");
}

TEST(PublicFieldNames, SkipsDoubleUnderscore) {
  const TableIndex tables[] = {TableIndex(0), TableIndex(1)};
  // One list of names for each table, indexed by table number. A single leading underscore is
  // kept; only names with two are dropped.
  const std::vector<std::vector<std::string>> names{{"_private", "__index", "x"}, {"__call", "y"}};
  EXPECT_EQ(public_field_names(tables, [&](TableIndex t) { return names[t.value()]; }),
            (std::vector<std::string>{"_private", "x", "y"}));
}

TEST(MergeEntriesByName, PairsByNameInAnyOrder) {
  using Entry = std::pair<std::string, int>;
  auto add = [](int a, int b) { return std::optional<int>(a + b); };
  std::vector<Entry> second{{"b", 20}, {"a", 10}, {"extra", 5}};
  // The pairs are found by name although the second list has them in another order: 1 + 10 for `a`
  // and 2 + 20 for `b`. The result follows the first list, and the second list is changed by the
  // call, as its matched entries are taken out.
  auto merged = merge_entries_by_name(std::vector<Entry>{{"a", 1}, {"b", 2}}, second, add);
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, (std::vector<Entry>{{"a", 11}, {"b", 22}}));
  // Entries only the second list has stay there for the caller.
  EXPECT_EQ(second, (std::vector<Entry>{{"extra", 5}}));
  std::vector<Entry> lacking{{"a", 1}};
  // A name missing from the second list fails the merge as a whole: `a` has a partner, but `z` has
  // none, so no partial result comes back.
  EXPECT_FALSE(merge_records_by_name(std::vector<Entry>{{"a", 1}, {"z", 2}}, lacking, add));
}

TEST(FirstMatchingFieldExprs, FirstTableWithAKeptId) {
  // The first table has `f` with a rejected id only, the second lacks the field, and the third has
  // ids 2, 3 and 4. The search must pass over the first two.
  std::vector<model::TableInfo> tables(3);
  model::FieldInfo rejected;
  rejected.value_expr = ExprId(1);
  tables[0].fields.insert_or_assign("f", rejected);
  model::FieldInfo kept;
  kept.value_expr = ExprId(2);
  kept.other_exprs = {ExprId(3), ExprId(4)};
  tables[2].fields.insert_or_assign("f", kept);
  const std::uint32_t order[] = {0, 1, 2};
  auto out = first_matching_field_exprs(std::span<const model::TableInfo>(tables), order, "f",
                                        [](ExprId e) { return e != ExprId(1) && e != ExprId(3); });
  // Id 3 is filtered out of the chosen field too, so the result can be shorter than the field's
  // list of expressions. The main value comes before the others.
  EXPECT_EQ(out, (std::vector<ExprId>{ExprId(2), ExprId(4)}));
  // The predicate accepts everything here, so the empty result comes from the missing field alone.
  EXPECT_EQ(first_matching_field_exprs(std::span<const model::TableInfo>(tables), order, "g", [](ExprId) { return true; }),
            std::nullopt);
  // Index 7 lies past the three tables. That breaks a precondition and throws, instead of being
  // treated as a table without the field.
  const std::uint32_t past[] = {7};
  EXPECT_THROW(first_matching_field_exprs(std::span<const model::TableInfo>(tables), past, "f",
                                          [](ExprId) { return true; }),
               platform::InvariantError);
}

TEST(MissingInstanceMethods, FunctionMembersTheLiteralLacks) {
  model::TableInfo literal;
  // Left at its defaults, because only the presence of the name `Show` in the literal matters, not
  // its value or type.
  model::FieldInfo defined;
  literal.fields.insert_or_assign("Show", defined);
  // Of the four members the literal lacks, `Optional` is let off by its flag and `name` is not a
  // function. `Hide` and `Sig` remain, since a full function signature counts as a function just
  // as the bare function type does.
  std::vector<MemberEntry> members{{"Show", ValueType::function(), false},
                                   {"Hide", ValueType::function(), false},
                                   {"Optional", ValueType::function(), true},
                                   {"name", ValueType::string(), false},
                                   {"Sig", ValueType::function_sig({}), false}};
  EXPECT_EQ(missing_instance_methods(members, literal), (std::vector<std::string>{"Hide", "Sig"}));
}

TEST(ArgumentPaths, KnownAndGlobalPaths) {
  // One argument of each shape: a dotted name, an index by a variable, a path on a local, a path
  // on a parenthesized expression, and a bare name that the scan will not accept.
  const syntax::SyntaxTree tree = syntax::parser::parse("f(A.b.c, x[y], loc.z, (g).h, B)");
  std::vector<std::optional<syntax::SyntaxNode>> args;
  for (const auto& node : tree.root().descendant_nodes()) {
    if (node.kind() == syntax::SyntaxKind::ArgumentList) {
      // The children include commas and parentheses as tokens, so only nodes are taken as
      // arguments.
      for (const auto& e : node.children())
        if (e.is_node()) args.push_back(e.as_node());
    }
  }
  ASSERT_EQ(args.size(), 5u);
  // A sixth argument with no node at all; it must yield an empty path and still keep its place in
  // the result.
  args.push_back(std::nullopt);
  const auto loc_offset = static_cast<syntax::TextSize>(tree.source().find("loc"));
  // The three callbacks decide in turn whether a path is known, how it is rewritten, and whether
  // the name at an offset is a local. They make `B` unknown, rename a leading `A`, and report just
  // the `loc` in the source as a local.
  ArgumentPathScan scan{
      [](std::span<const std::string> path) { return !path.empty() && path.front() != "B"; },
      [](std::vector<std::string> path) {
        if (path.front() == "A") path.front() = "__addon_ns__";
        return path;
      },
      [&](syntax::TextSize offset) { return offset == loc_offset; }};
  using Path = std::optional<std::vector<std::string>>;
  const std::vector<Path> known = argument_known_path(args, scan);
  EXPECT_EQ(known, (std::vector<Path>{std::vector<std::string>{"__addon_ns__", "b", "c"}, std::nullopt,
                                      std::vector<std::string>{"loc", "z"}, std::nullopt, std::nullopt, std::nullopt}));
  const std::vector<Path> globals = argument_global_path(args, scan);
  EXPECT_EQ(globals[0], known[0]);
  // The path `loc.z` is known but starts at a local, so it is no global path. This is where the
  // two functions differ, while the rewritten `A` path comes out the same from both.
  EXPECT_EQ(globals[2], std::nullopt);
}

TEST(SmallSteps, ScanStackNamesAndDeclarations) {
  const syntax::SyntaxTree tree = syntax::parser::parse("a() b() c()");
  std::vector<syntax::SyntaxNode> children;
  for (const auto& statement : tree.root().statements()) children.push_back(statement.node());
  // The stack already holds an entry, which must stay at the bottom, below the pushed children.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> stack{{0, 0}};
  push_local_scan_children(std::span<const syntax::SyntaxNode>(children), 5, stack,
                           [](const syntax::SyntaxNode& n, std::uint8_t flag) { return std::pair(n.index(), flag); });
  // The children are pushed last to first, so the stack reads: old entry, `c()`, `b()`, `a()`.
  // Popping from the back then visits `a()` first.
  ASSERT_EQ(stack.size(), 4u);
  // Popped in source order.
  EXPECT_EQ(stack.back().first, children.front().index());
  EXPECT_EQ(stack[1].first, children.back().index());
  EXPECT_EQ(stack[1].second, 5u);

  std::set<std::string> seen{"a"}, unseen;
  // Names already in the first set are filtered out and the rest land in the second, so `a` is not
  // reported again.
  insert_unseen_names(std::vector<std::string>{"a", "b", "c"}, seen, unseen);
  EXPECT_EQ(unseen, (std::set<std::string>{"b", "c"}));

  annotations::ExternalGlobal method;
  method.kind = annotations::global_kind::Method{};
  method.decl_start = 40;
  annotations::ExternalGlobal function;
  function.decl_start = 10;
  // The two methods at 40 give a single position, and the entry at 10, whose kind was not set to
  // method, is left out.
  EXPECT_EQ(declaration_positions_of_kind({method, function, method}), std::vector<std::uint32_t>{40});
}

}  // namespace
}  // namespace orvane::engine::analysis::ir
