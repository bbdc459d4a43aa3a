// Analysis records: the id split, SymbolName keys, the stored form of each record
// (through for_each_stored_field), and the expression variants.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/stored_fields.hpp"
#include "engine/analysis/support/full_records.hpp"
#include "engine/analysis/support/stored_form.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::model {
namespace {

using core::ValueType;
using annotations::AnnotationType;
using testing::def_at;
using testing::full_field;
using testing::full_function;
using testing::full_table;
using testing::full_version;

// Local and shared ids live in one 64-bit range split at GLOBAL_ID_BASE. Below the split
// position() is the value itself; from the split up it is the distance from the base, so
// 0x1000000000000000 has position 0. global(7) goes the other way and adds the base back.
TEST(Ids, SplitAtGlobalBase) {
  const SymbolIndex last_local(0x0FFFFFFFFFFFFFFFull);
  EXPECT_FALSE(last_local.is_global());
  EXPECT_EQ(last_local.position(), 0x0FFFFFFFFFFFFFFFull);
  const SymbolIndex first_shared(0x1000000000000000ull);
  EXPECT_TRUE(first_shared.is_global());
  EXPECT_EQ(first_shared.position(), 0u);
  EXPECT_EQ(ExprId::global(7).value(), GLOBAL_ID_BASE + 7);
}

// An id is multiplied by K with unsigned wrap-around and then rotated left by 26, which brings the
// top 26 bits of the product down to where a small table's mask reads. A pair folds as first * K +
// second before that same last step, so (3, 4) and (4, 3) feed different numbers into it.
TEST(Ids, MultiplicativeHash) {
  constexpr std::uint64_t K = 0xf1357aea2e62a9c5ull;
  EXPECT_EQ(core::hash_id(5), std::rotl(5 * K, 26));
  EXPECT_EQ(std::hash<TableIndex>{}(TableIndex(5)), std::rotl(5 * K, 26));
  EXPECT_EQ(core::IdPairHash{}(std::pair{SymbolIndex(3), std::uint64_t{4}}), std::rotl((3 * K + 4) * K, 26));
  // Consecutive ids do not collide in a small table.
  std::unordered_set<std::size_t> low_bits;
  // The mask keeps ten bits, as a table of 1024 buckets would. The bound below lets at most seven
  // of the 64 ids land on a bucket already taken.
  for (std::uint64_t i = 0; i < 64; ++i) low_bits.insert(core::hash_id(i) & 1023);
  EXPECT_GT(low_bits.size(), 56u);
}

// Equal names must hash alike or a map would lose them. Nothing is asserted about the hashes of
// unequal names, since a collision there is legal.
TEST(SymbolNameKeys, EqualityAndHashAgree) {
  const FunctionIndex f(3);
  struct Case {
    SymbolName a, b;
    bool equal;
  };
  // The kind of a name takes part in equality, and a function return compares both its function
  // and its index: changing either one alone makes a different key.
  const Case cases[] = {
      {SymbolName::name("x"), SymbolName::name("x"), true},
      {SymbolName::name("x"), SymbolName::name("X"), false},
      {SymbolName::function_ret(f, 0), SymbolName::function_ret(f, 1), false},
      {SymbolName::function_ret(f, 0), SymbolName::function_ret(FunctionIndex(4), 0), false},
      {SymbolName::function_ret(f, 1), SymbolName::function_ret(f, 1), true},
      {SymbolName::file_return(), SymbolName::file_return(), true},
      {SymbolName::file_return(), SymbolName::name(""), false},
      {SymbolName::name("x"), SymbolName::function_ret(f, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(SymbolNameEq{}(c.a, c.b), c.equal);
    if (c.equal) {
      EXPECT_EQ(SymbolNameHash{}(c.a), SymbolNameHash{}(c.b));
    }
  }
  // The map stores SymbolName keys but is probed with SymbolNameRef. Both forms must hash and
  // compare alike, or a lookup misses an entry that is present.
  SymbolMap map;
  map.emplace(SymbolName::name("print"), SymbolIndex(1));
  map.emplace(SymbolName::function_ret(f, 0), SymbolIndex(2));
  map.emplace(SymbolName::file_return(), SymbolIndex(3));
  EXPECT_EQ(map.find(SymbolNameRef::name("print"))->second, SymbolIndex(1));
  EXPECT_EQ(map.find(SymbolNameRef::function_ret(f, 0))->second, SymbolIndex(2));
  EXPECT_EQ(map.find(SymbolNameRef::function_ret(f, 1)), map.end());
  EXPECT_EQ(map.find(SymbolNameRef::file_return())->second, SymbolIndex(3));
}

// Scope maps keep each node's hash (a probe then rebuilds no key for the nodes it walks
// past); the standard library does so only for a hash that may throw.
static_assert(!std::is_nothrow_invocable_v<const SymbolNameHash&, const SymbolName&>,
              "SymbolNameHash must stay non-noexcept so SymbolMap caches hash codes");
// Ties the check above to the map: with another hasher in SymbolMap, that assertion would describe
// a functor the map does not use.
static_assert(std::is_same_v<SymbolMap::hasher, SymbolNameHash>);

// ---- stored form

TEST(StoredForm, RecordsWithOnlyStoredFieldsComeBackWhole) {
  using testing::stored_form_copy;
  // The two sides come from separate builder calls, so the comparison is between values and not
  // between shared parts.
  EXPECT_EQ(stored_form_copy(def_at(1)), def_at(1));
  EXPECT_EQ(stored_form_copy(full_version()), full_version());

  // The fields set here get values other than their defaults. A field left at its default would
  // compare equal even if the stored form had dropped it.
  Scope scope;
  scope.parent = ScopeIndex(1);
  scope.symbols.emplace(SymbolName::name("x"), SymbolIndex(2));
  // Both a plain name and a function return serve as keys, so the stored form has to carry the
  // kind of each key as well as its contents.
  scope.symbols.emplace(SymbolName::function_ret(FunctionIndex(0), 1), SymbolIndex(3));
  scope.version_mark = 5;
  scope.is_loop = true;
  EXPECT_EQ(stored_form_copy(scope), scope);

  Symbol symbol;
  symbol.name = SymbolName::name("x");
  symbol.scope = ScopeIndex(3);
  symbol.versions = {full_version(), full_version()};
  symbol.flag_a = 200;
  symbol.flag_b = 9;
  EXPECT_EQ(stored_form_copy(symbol), symbol);
}

// Each expectation is the full record with the unstored members put back to their defaults. The
// equality therefore works both ways: losing a stored field fails, and so does starting to store
// one that is reset here. A change to the stored form must change these lists too.
TEST(StoredForm, UnstoredFieldsComeBackEmpty) {
  using testing::stored_form_copy;
  Function expected_function = full_function();
  expected_function.deprecated_message.reset();
  expected_function.inferred_guard.reset();
  const Function function_copy = stored_form_copy(full_function());
  EXPECT_EQ(function_copy, expected_function);
  // The flag is stored apart from its message, so a function stays deprecated after the text is
  // gone.
  EXPECT_TRUE(function_copy.deprecated);

  FieldInfo expected_field = full_field();
  expected_field.description.reset();
  EXPECT_EQ(stored_form_copy(full_field()), expected_field);

  // Nested field records lose their unstored members too.
  TableInfo expected_table = full_table();
  expected_table.fields.insert_or_assign("x", expected_field);
  // A default-made table supplies the expected parent_type_args, so the expectation follows the
  // member's own initialiser.
  const TableInfo fresh;
  expected_table.parent_type_args = fresh.parent_type_args;
  expected_table.description.reset();
  expected_table.extra_type.reset();
  // Counts and flags have no absent state; an unstored one comes back as zero or false.
  expected_table.item_count = expected_table.count_b = 0;
  expected_table.is_map_type = expected_table.is_array_type = expected_table.has_declared_fields = false;
  expected_table.is_class = expected_table.declared_shape = expected_table.stub_mark = false;
  expected_table.call_via_metamethod = expected_table.open_fields = expected_table.open_shape = false;
  expected_table.not_fresh = expected_table.union_value_flag = expected_table.marker_flag = false;
  expected_table.closed = expected_table.callable = false;
  const TableInfo table_copy = stored_form_copy(full_table());
  EXPECT_EQ(table_copy, expected_table);
  EXPECT_FALSE(table_copy.fields.find("x")->description);
}

// The visiting order is part of the stored form, so the total and a few positions are pinned.
// Adding or removing a stored field means updating the count, and any pinned index that follows
// it.
TEST(StoredForm, FieldNamesAreVisitedInStoredOrder) {
  std::vector<std::string> names;
  const TableInfo table = full_table();
  const Function function = full_function();
  for_each_stored_field(table, [&](const char* name, const auto&) { names.emplace_back(name); });
  // This has to be an ASSERT, because names[13] below would read past the end of a shorter list.
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.front(), "fields");
  EXPECT_EQ(names[13], "extends");
  EXPECT_EQ(names.back(), "decl_strings_b");
  // The vector is reused; without the clear the second count would start from the 20 table names.
  names.clear();
  for_each_stored_field(function, [&](const char* name, const auto&) { names.emplace_back(name); });
  ASSERT_EQ(names.size(), 48u);
  EXPECT_EQ(names[10], "deprecated");
  EXPECT_EQ(names[11], "nodiscard");
  EXPECT_EQ(names.back(), "secret");
}

// The members changed here are reached through -> or a map lookup. Each write goes to the copy and
// each check reads the original, so a copy that shared such a part would show the change.
TEST(Records, CopiesAreDeep) {
  Function a = full_function();
  Function b = a;
  b.secret->aspects.push_back("y");
  b.inferred_guard->when_true.clear();
  EXPECT_EQ(a.secret->aspects.size(), 1u);
  EXPECT_EQ(a.inferred_guard->when_true.size(), 1u);
  TableInfo t = full_table();
  TableInfo u = t;
  u.fields.find("x")->other_exprs.clear();
  u.generic_kv_annotations->first = AnnotationType::simple("Q");
  EXPECT_EQ(t.fields.find("x")->other_exprs.size(), 2u);
  EXPECT_TRUE(t.generic_kv_annotations->first.is_simple("K"));
}

// A table made without value-initialisation (ChunkedVec::emplace_back_default) is a
// fresh table: every member has an initialiser, so none is left as the memory held.
TEST(Records, DefaultInitialisedTableIsFresh) {
  // The buffer needs the alignment of TableInfo, since an object is constructed in it directly.
  alignas(TableInfo) unsigned char place[sizeof(TableInfo)];
  // Fills the memory with a non-zero pattern, so a member without an initialiser would show up as
  // different from a fresh one.
  std::memset(place, 0xA5, sizeof place);
  // There are deliberately no parentheses or braces after the type: value-initialisation could
  // zero the memory first and hide a missing initialiser.
  TableInfo* made = ::new (static_cast<void*>(place)) TableInfo;
  EXPECT_EQ(*made, TableInfo{});
  EXPECT_TRUE(made->is_bare());
  // Placement new has no matching delete here. The object is destroyed by hand, and the array
  // gives its storage back at the end of the scope.
  std::destroy_at(made);

  ChunkedVec<TableInfo> tables;
  // Even slots are default-made and odd ones are full copies, so each kind has neighbours of the
  // other and a mix-up of slots would show.
  for (int i = 0; i < 20; ++i) {
    TableInfo& t = i % 2 == 0 ? tables.emplace_back_default() : tables.emplace_back(full_table());
    // The index is written through the returned reference as a mark: tables[4] must later equal a
    // fresh table whose item_count is 4.
    if (i % 2 == 0) t.item_count = static_cast<std::uint64_t>(i);
  }
  ASSERT_EQ(tables.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    if (i % 2 == 1) {
      EXPECT_EQ(tables[i], full_table()) << i;
      continue;
    }
    TableInfo expected;
    expected.item_count = static_cast<std::uint64_t>(i);
    EXPECT_EQ(tables[i], expected) << i;
  }
}

// ---- expressions

TEST(Exprs, VariantsAndSize) {
  EXPECT_EQ(Expr().kind(), ExprKind::Unknown);
  EXPECT_EQ(Expr(Expr::SameAs{ExprId(1)}).kind(), ExprKind::SameAs);
  EXPECT_EQ(Expr(Expr::BranchMerge{}).kind(), ExprKind::BranchMerge);
  // Expr has one size whatever its kind, so a large member added to one variant makes every
  // expression bigger.
  EXPECT_LE(sizeof(Expr), 64u);
  Expr::Call call;
  const std::vector<TextRange> ranges = {TextRange{1, 2}, TextRange{3, 4}};
  call.args = ArgumentBlock(std::vector<ExprId>{ExprId(1), ExprId(2)}, ranges);
  call.result_index = 1;
  Expr copy = Expr(call);
  ASSERT_NE(copy.as<Expr::Call>(), nullptr);
  EXPECT_EQ(copy.as<Expr::Call>()->args.size(), 2u);
  EXPECT_EQ(copy, Expr(call));
  // Only the ids change, three against two, while the ranges stay the same. The inequality shows
  // that comparing calls looks into the argument block, and that copy kept its own arguments.
  call.args = ArgumentBlock(std::vector<ExprId>{ExprId(1), ExprId(2), ExprId(3)}, ranges);
  EXPECT_NE(copy, Expr(call));
}

// Each token goes through two mappings, first to a syntax operator and then to the analysis code,
// so a mismatch in either one fails the row.
TEST(Exprs, OperatorCodesFollowTheSyntaxOperators) {
  using syntax::SyntaxKind;
  struct Case {
    SyntaxKind token;
    OperatorCode code;
  };
  const Case cases[] = {{SyntaxKind::OrKeyword, OperatorCode::Or},     {SyntaxKind::AndKeyword, OperatorCode::And},
                        {SyntaxKind::LessThan, OperatorCode::Less},     {SyntaxKind::GreaterThanOrEquals, OperatorCode::GreaterEqual},
                        {SyntaxKind::NotEqualsBoolean, OperatorCode::NotEqual}, {SyntaxKind::EqualsBoolean, OperatorCode::Equal},
                        {SyntaxKind::DoubleDot, OperatorCode::Concat},  {SyntaxKind::Plus, OperatorCode::Add},
                        {SyntaxKind::Minus, OperatorCode::Sub},         {SyntaxKind::Modulo, OperatorCode::Mod},
                        {SyntaxKind::Hat, OperatorCode::Pow}};
  for (const Case& c : cases) EXPECT_EQ(operator_code(syntax::binary_operator_code(c.token)), c.code);
  EXPECT_EQ(operator_code(std::optional<syntax::Operator>()), OperatorCode::None);
  // The number itself is pinned, so a change to the enum that moves None fails here.
  EXPECT_EQ(static_cast<int>(OperatorCode::None), 17);
}

}  // namespace
}  // namespace orvane::engine::analysis::model
