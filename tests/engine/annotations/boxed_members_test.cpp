// The heap-held parts of a scanned record: they read, copy and compare like the values they box,
// and they keep the record small.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/boxed_vector.hpp"
#include "core/cold_box.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"

namespace orvane::engine::annotations {
namespace {

using core::BoxedOptional;
using core::BoxedVector;

// Records are moved in bulk by the scan; a member that grows the record past this shows here.
static_assert(sizeof(ExternalGlobal) <= 176, "ExternalGlobal grew: move members that few records set into a cold box");
// This kind is a member of ExternalGlobal, so its 64 bytes are part of the 176 allowed there.
static_assert(sizeof(GlobalKind) <= 64, "GlobalKind grew: box the owner path and texts");
static_assert(sizeof(ParamInfo) <= 80, "ParamInfo grew: box the description");
// ParamInfo holds one of these, so half of its 80 bytes may go to the type.
static_assert(sizeof(AnnotationType) <= 40, "AnnotationType grew: keep alternatives wider than a name on the heap");
static_assert(sizeof(FieldDoc) <= 32, "FieldDoc grew: a big table's member list is written and freed whole; keep the name short and the type one word");
// When std::vector grows, it moves its elements if their move constructor cannot throw; otherwise
// it copies them if they can be copied, and each field would copy its name as well.
static_assert(std::is_nothrow_move_constructible_v<FieldDoc>, "a member list must move its fields when it grows");
// An exact size, unlike the upper bounds around it: the list is one pointer, with nothing
// allocated while it is empty.
static_assert(sizeof(BoxedVector<std::string>) == sizeof(void*), "a list member is one pointer");
static_assert(std::is_nothrow_move_constructible_v<ExternalGlobal>, "a list of records must move them when it grows");
static_assert(sizeof(FieldValueKind) <= 32, "FieldValueKind grew: keep large alternatives on the heap");
static_assert(sizeof(core::GuardFact) <= 32, "GuardFact grew: a function's guard keeps its facts whole");
// FieldValueKind may take 32 of these 40 bytes, which leaves 8 for the rest of the field.
static_assert(sizeof(ScannedField) <= 40, "ScannedField grew: a table record keeps its field list whole");

TEST(BoxedOptional, ReadsLikeAnOptional) {
  BoxedOptional<std::string> box;
  EXPECT_FALSE(box.has_value());
  EXPECT_FALSE(box);
  EXPECT_EQ(box, std::nullopt);
  EXPECT_EQ(box.value_or("fallback"), "fallback");
  EXPECT_THROW(box.value(), std::bad_optional_access);

  box = "a";
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, "a");
  EXPECT_EQ(box->size(), 1u);
  EXPECT_EQ(box, std::string("a"));

  // The arguments go to the string's constructor, three times 'x', and the new value replaces "a".
  box.emplace(3, 'x');
  EXPECT_EQ(*box, "xxx");

  // Conversion runs both ways: a std::optional can be assigned to the box, and the box can
  // initialise one. An empty optional assigned below clears the box.
  box = std::optional<std::string>("from optional");
  EXPECT_EQ(*box, "from optional");
  const std::optional<std::string> back = box;
  EXPECT_EQ(back, std::optional<std::string>("from optional"));

  box = std::optional<std::string>();
  EXPECT_FALSE(box);
  box = "b";
  box.reset();
  EXPECT_FALSE(box);
}

TEST(BoxedOptional, CopiesAreDeepAndMovesLeaveItEmpty) {
  BoxedOptional<std::vector<int>> original = std::vector<int>{1, 2};
  BoxedOptional<std::vector<int>> copy = original;
  // If the copy shared its vector with the original, this third element would show up in both.
  copy->push_back(3);
  EXPECT_EQ(original->size(), 2u);
  EXPECT_NE(original, copy);

  copy = original;  // assignment into a set box
  EXPECT_EQ(original, copy);

  // A moved-from std::optional stays engaged; the box differs, since a move has to leave it
  // without a value.
  BoxedOptional<std::vector<int>> moved = std::move(copy);
  EXPECT_EQ(moved, original);
  EXPECT_FALSE(copy.has_value());  // NOLINT: the moved-from state is part of the contract
  const BoxedOptional<std::vector<int>> empty_copy = copy;
  EXPECT_FALSE(empty_copy);
}

TEST(BoxedOptional, EqualityComparesTheValues) {
  using Box = BoxedOptional<std::string>;
  struct Case {
    Box a;
    Box b;
    bool equal;
  };
  const Case cases[] = {
      {Box(), Box(), true},
      {Box(), Box("a"), false},
      {Box("a"), Box(), false},
      {Box("a"), Box("a"), true},
      {Box("a"), Box("b"), false},
      {Box(""), Box(), false},  // present but empty is not absent
  };
  for (const Case& c : cases) {
    // The value is read for the message only if the box has one, because an absent box has nothing
    // to dereference.
    EXPECT_EQ(c.a == c.b, c.equal) << (c.a ? *c.a : "-") << " vs " << (c.b ? *c.b : "-");
    // The same table must hold when the right side is a std::optional, so mixed comparisons give
    // the same answer.
    EXPECT_EQ(c.a == std::optional<std::string>(c.b), c.equal);
  }
}

TEST(BoxedVector, ReadsLikeAVector) {
  BoxedVector<std::string> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.begin(), list.end());
  // The conversion yields a reference, so even a list without a box has to refer to some empty
  // vector.
  EXPECT_TRUE(static_cast<const std::vector<std::string>&>(list).empty());

  list.push_back("a");
  list.emplace_back("c");
  list.insert(list.begin() + 1, std::string("b"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], "b");
  EXPECT_EQ(list.front(), "a");
  EXPECT_EQ(list.back(), "c");
  const std::vector<std::string>& whole = list;
  EXPECT_EQ(whole, (std::vector<std::string>{"a", "b", "c"}));
  const std::span<const std::string> view = list;
  EXPECT_EQ(view.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(list.rbegin(), list.rend()), (std::vector<std::string>{"c", "b", "a"}));

  list.erase(list.begin());
  EXPECT_EQ(list, (std::vector<std::string>{"b", "c"}));
  list = {"x"};
  EXPECT_EQ(list, std::vector<std::string>{"x"});
  list = std::vector<std::string>{"y", "z"};
  EXPECT_EQ(list.size(), 2u);
}

// An emptied list holds no box, however it was emptied, and equals a never-filled one.
TEST(BoxedVector, EmptiedListsEqualBlankOnes) {
  using List = BoxedVector<int>;
  using Empty = void (*)(List&);
  // Each entry empties a list of two elements, so "pop each" pops twice; a longer starting list
  // would leave it non-empty.
  const std::pair<const char*, Empty> ways[] = {
      {"clear", [](List& l) { l.clear(); }},
      {"erase all", [](List& l) { l.erase(l.begin(), l.end()); }},
      {"pop each", [](List& l) { l.pop_back(); l.pop_back(); }},
      {"assign empty", [](List& l) { l = std::vector<int>{}; }},
      {"assign braces", [](List& l) { l = {}; }},
      {"resize 0", [](List& l) { l.resize(0); }},
  };
  for (const auto& [name, empty] : ways) {
    List l = {1, 2};
    empty(l);
    EXPECT_TRUE(l.empty()) << name;
    // A null data() is how the test sees that the box is gone; empty() alone would also be true
    // for an open box with nothing in it.
    EXPECT_EQ(l.data(), nullptr) << name;
    EXPECT_EQ(l, List()) << name;
  }
  // Inserting nothing opens no box.
  List blank;
  const std::vector<int> none;
  blank.insert(blank.begin(), none.begin(), none.end());
  EXPECT_EQ(blank.data(), nullptr);
  // An edited vector left empty still compares equal to a blank list, and its copy keeps no box.
  List edited;
  // edit() is called without adding an element, so this list may hold an empty vector that a
  // never-filled list lacks. Equality has to look at the elements, not at the pointers.
  edited.edit();
  EXPECT_EQ(edited, List());
  EXPECT_EQ(List(edited).data(), nullptr);
}

TEST(BoxedVector, CopiesAreDeepAndMovesLeaveItEmpty) {
  BoxedVector<std::string> original = {"a", "b"};
  BoxedVector<std::string> copy = original;
  copy[0] = "changed";
  copy.push_back("c");
  EXPECT_EQ(original, (std::vector<std::string>{"a", "b"}));
  copy = original;
  EXPECT_EQ(copy, original);
  BoxedVector<std::string> moved = std::move(copy);
  EXPECT_EQ(moved, original);
  EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from state is part of the contract
}

TEST(FieldValueKindCall, HeldOnTheHeapButReadsAsTheCall) {
  const value_kind::FunctionCall call{{"Lib", "New"}, "name", {"\"name\""}, {std::nullopt, std::vector<std::string>{"G"}}};
  FieldValueKind kind = call;
  EXPECT_EQ(kind.kind(), FieldValueKindIndex::FunctionCall);
  // The number is written to stored bytes, so the order of the alternatives is part of the format;
  // moving one would make existing bytes decode as another kind.
  EXPECT_EQ(static_cast<int>(kind.kind()), 6);  // the stored index
  // as() gives null when another kind is held, as the two checks further down show.
  ASSERT_NE(kind.as<value_kind::FunctionCall>(), nullptr);
  EXPECT_EQ(*kind.as<value_kind::FunctionCall>(), call);
  EXPECT_EQ(kind.as<value_kind::FieldRef>(), nullptr);
  EXPECT_EQ(FieldValueKind(value_kind::Unknown{}).as<value_kind::FunctionCall>(), nullptr);

  // visit hands over the call itself
  const bool visited_call = kind.visit([](const auto& v) {
    // The decayed type has to be the call, not the holder that keeps it on the heap, so a visitor
    // can be written for the plain alternatives.
    return std::is_same_v<std::decay_t<decltype(v)>, value_kind::FunctionCall>;
  });
  EXPECT_TRUE(visited_call);

  // copies are deep; equality is by value
  FieldValueKind copy = kind;
  EXPECT_EQ(copy, kind);
  // The non-const as() gives a pointer into the copy, so the change lands there, and kind keeps
  // its two callee parts.
  copy.as<value_kind::FunctionCall>()->callee.push_back("Extra");
  EXPECT_NE(copy, kind);
  EXPECT_EQ(kind.as<value_kind::FunctionCall>()->callee.size(), 2u);
  EXPECT_NE(kind, FieldValueKind(value_kind::FieldRef{{"Lib", "New"}}));

  // a call nested in a table entry copies and compares through the table
  const FieldValueKind table = value_kind::Table{{TableFieldKind{"k", kind}}};
  FieldValueKind table_copy = table;
  EXPECT_EQ(table_copy, table);
  // The edit reaches through two levels, the table's entries and the call in the first entry; both
  // have to be the copy's own for the original to stay as it was.
  table_copy.as<value_kind::Table>()->entries[0].kind.as<value_kind::FunctionCall>()->string_args.clear();
  EXPECT_NE(table_copy, table);

  // what remains after a move can still be copied, compared and reassigned
  FieldValueKind moved = std::move(copy);
  EXPECT_EQ(moved.as<value_kind::FunctionCall>()->callee.back(), "Extra");
  const FieldValueKind remains = copy;  // NOLINT: reading the moved-from kind is what is tested
  EXPECT_EQ(remains, copy);
  copy = kind;
  EXPECT_EQ(copy, kind);
}

// A table's entries are shared by its copies: reading never copies them, a change through one
// copy is that copy's own, and a table with no entries (also one moved from) holds no block.
TEST(FieldValueKindTable, CopiesShareTheEntriesUntilOneChanges) {
  using Held = SharedAlternative<value_kind::Table>;
  // Looks past as() to the holder in the variant, where sharing can be observed; std::get throws
  // if the kind is not a table.
  const auto held = [](const FieldValueKind& k) -> const Held& { return std::get<Held>(k.variant()); };
  const FieldValueKind original = value_kind::Table{{TableFieldKind{"a", value_kind::Boolean{}}}};
  FieldValueKind copy = original;
  EXPECT_TRUE(held(copy).shares_with(held(original)));
  // as_const picks the const as(). The non-const one hands out a pointer that may be written
  // through, so the block has to be split before it returns.
  EXPECT_EQ(std::as_const(copy).as<value_kind::Table>()->entries.size(), 1u);
  EXPECT_TRUE(held(copy).shares_with(held(original)));  // a const read keeps sharing

  copy.as<value_kind::Table>()->entries.push_back({"b", value_kind::Nil{}});
  EXPECT_FALSE(held(copy).shares_with(held(original)));
  EXPECT_EQ(original.as<value_kind::Table>()->entries.size(), 1u);
  EXPECT_NE(copy, original);
  // Three kinds are involved now: again starts out sharing with copy, and the rename must split it
  // from copy without touching "b" there.
  FieldValueKind again = copy;
  again.as<value_kind::Table>()->entries[1].key = "c";  // a copy of a copy splits the same way
  EXPECT_EQ(copy.as<value_kind::Table>()->entries[1].key, "b");

  // equal entries held apart still compare equal; no entries is no block
  EXPECT_EQ(FieldValueKind(value_kind::Table{{TableFieldKind{"a", value_kind::Boolean{}}}}), original);
  const FieldValueKind empty = value_kind::Table{};
  // Two empty tables have no block at all, and two absent blocks do not count as shared.
  EXPECT_FALSE(held(empty).shares_with(held(FieldValueKind(value_kind::Table{}))));
  // as() still answers for a table without a block, so a reader need not treat the empty table as
  // a separate case.
  ASSERT_NE(empty.as<value_kind::Table>(), nullptr);
  EXPECT_TRUE(empty.as<value_kind::Table>()->entries.empty());

  FieldValueKind moved_from = original;
  FieldValueKind moved = std::move(moved_from);
  EXPECT_EQ(moved, original);
  // After the move the source is still a table, now with no entries, not some other kind.
  EXPECT_EQ(moved_from, FieldValueKind(value_kind::Table{}));  // NOLINT: the moved-from state is tested
  // The first entry added to it opens a block of its own, apart from the one that original and
  // moved hold.
  moved_from.as<value_kind::Table>()->entries.push_back({"x", value_kind::Unknown{}});
  EXPECT_EQ(moved_from.as<value_kind::Table>()->entries.size(), 1u);
  EXPECT_EQ(original.as<value_kind::Table>()->entries.size(), 1u);
}

// The alternatives held on the heap keep their stored index and read, copy and compare as values.
TEST(AnnotationTypeHeapAlternatives, ReadAsTheirValueWithTheirStoredIndex) {
  const AnnotationType number = AnnotationType::simple("number");
  ty::Fun fun;
  fun.params = {ParamInfo{"x", number, true, std::string("the x")}};
  fun.returns = {AnnotationType::simple("string")};
  fun.is_vararg = true;
  // Each kind's number is what the codec stores: an indexed access starts with 10, for instance,
  // written 0A 00 00 00. The descriptions are set so that the edits below have something to
  // remove.
  const struct {
    AnnotationType type;
    AnnotationKind kind;
    int stored_index;
  } cases[] = {
      {AnnotationType::parameterized("table", {AnnotationType::simple("string"), number}), AnnotationKind::Parameterized,
       3},
      {fun, AnnotationKind::Fun, 5},
      {ty::IndexedAccess{"T", number}, AnnotationKind::IndexedAccess, 10},
      {ty::Tuple{{TuplePosition{number, std::string("n")}}, std::string("pair")}, AnnotationKind::Tuple, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.to_text());
    EXPECT_EQ(c.type.kind(), c.kind);
    EXPECT_EQ(static_cast<int>(c.type.kind()), c.stored_index);
    const AnnotationKind visited = c.type.visit([](const auto& v) {
      using V = std::decay_t<decltype(v)>;
      // Each heap-held kind is matched by its plain type; if visit passed the holder instead, it
      // would fall to the last branch, come out as Simple and fail the comparison.
      if constexpr (std::is_same_v<V, ty::Parameterized>) return AnnotationKind::Parameterized;
      else if constexpr (std::is_same_v<V, ty::Fun>) return AnnotationKind::Fun;
      else if constexpr (std::is_same_v<V, ty::IndexedAccess>) return AnnotationKind::IndexedAccess;
      else if constexpr (std::is_same_v<V, ty::Tuple>) return AnnotationKind::Tuple;
      else return AnnotationKind::Simple;
    });
    EXPECT_EQ(visited, c.kind);
    EXPECT_NE(c.type, number);

    // copies are deep and compare by value, also inside a list
    AnnotationType copy = c.type;
    EXPECT_EQ(copy, c.type);
    const AnnotationType in_union = AnnotationType::union_of({c.type, number});
    EXPECT_EQ(AnnotationType(in_union), in_union);
    // as() is null for all but the kind that is held, so one of the four edits runs in each pass
    // and makes the copy differ.
    if (auto* p = copy.as<ty::Parameterized>()) p->args.pop_back();
    if (auto* f = copy.as<ty::Fun>()) f->params[0].description.reset();
    if (auto* i = copy.as<ty::IndexedAccess>()) i->name = "U";
    if (auto* t = copy.as<ty::Tuple>()) t->description = std::nullopt;
    EXPECT_NE(copy, c.type);
    // The union compares its members by value, so one edited member makes it unequal to the union
    // built from the original.
    EXPECT_NE(AnnotationType::union_of({copy, number}), in_union);
  }
  ASSERT_NE(AnnotationType(fun).as<ty::Fun>(), nullptr);
  // The temporary lives until the comparison is finished, so the pointer taken from it may be read
  // here.
  EXPECT_EQ(*AnnotationType(fun).as<ty::Fun>(), fun);
  EXPECT_EQ(number.as<ty::Fun>(), nullptr);
}

// A box only ever edited back to blank equals one never edited, and copies stay independent.
TEST(ColdBox, AbsentEqualsBlankAndCopiesAreDeep) {
  using Box = core::ColdBox<std::vector<int>>;
  Box absent;
  EXPECT_FALSE(absent.allocated());
  // get() works on an absent box and gives an empty vector, so readers need no check first.
  EXPECT_TRUE(absent.get().empty());

  Box edited_blank;
  // edit() allocates even if nothing is then written, so an open but blank box is a state that
  // equality has to treat as absent.
  edited_blank.edit();
  EXPECT_TRUE(edited_blank.allocated());
  EXPECT_EQ(edited_blank, absent);

  Box set;
  set.edit().push_back(1);
  EXPECT_NE(set, absent);
  Box copy = set;
  copy.edit().push_back(2);
  EXPECT_EQ(set.get(), std::vector<int>{1});
  copy = absent;  // assigning an absent box empties a set one
  EXPECT_FALSE(copy.allocated());
  EXPECT_EQ(copy, absent);

  Box moved = std::move(set);
  EXPECT_EQ(moved.get(), std::vector<int>{1});
  EXPECT_FALSE(set.allocated());  // NOLINT: the moved-from state is part of the contract
}

// The one-byte members and flags of a record, and a parameter's `optional`, live in the tail
// padding of the variant before them: changing the variant to any other kind, by copy, move or
// in place, must leave them as they were, and so must copying and moving the whole record.
TEST(ExternalGlobalLayout, MembersInTheVariantsPaddingSurviveEveryKindChange) {
  ExternalGlobal g;
  // Each small member gets a value with some bits set, and three flags stay false. A kind that
  // wrote into its tail padding would change one of them, whether it wrote zeros or ones.
  g.visibility = 2;
  g.flavors = FlavorByte(0x0B);
  g.flavor_guard = FlavorByte(0x84);
  g.source_marker = 0xA5;
  g.deprecated = g.constructor = g.returns_enum = g.via_alias = g.in_table_constructor = true;
  const auto same_small_members = [](const ExternalGlobal& r) {
    return r.visibility == 2 && r.flavors.bits() == 0x0B && r.flavor_guard.bits() == 0x84 && r.source_marker == 0xA5 &&
           r.deprecated && !r.nodiscard && !r.noreturn && r.constructor && r.returns_enum && r.via_alias &&
           r.in_table_constructor && !r.is_hidden;
  };
  const GlobalKind kinds[] = {
      global_kind::Alias{"OwnerWithALongName", "member_with_a_long_name"},
      global_kind::Field{{"a", "b"}, "field_with_a_long_name", value_kind::FunctionCall{{"Make"}, "x", {}, {}}},
      global_kind::Method{{"p"}, "m", true},
      global_kind::Table{},
      global_kind::Value{value_kind::Number{std::string("12")}},
      global_kind::Member{{}, "x"},
      global_kind::Function{},
  };
  for (const GlobalKind& k : kinds) {
    SCOPED_TRACE(static_cast<int>(k.kind()));
    // This assignment starts from the kind of the previous pass, the moved one below replaces a
    // kind with its like, and emplace builds the first alternative in place. A last assignment
    // goes from that alternative back to k, so k is reached from different kinds and through
    // different ways of writing.
    g.kind = k;
    EXPECT_TRUE(same_small_members(g));
    EXPECT_EQ(g.kind, k);
    GlobalKind moved = k;
    g.kind = std::move(moved);
    EXPECT_TRUE(same_small_members(g));
    g.kind.variant().emplace<0>();
    EXPECT_TRUE(same_small_members(g));
    g.kind = k;
    const ExternalGlobal copy = g;
    EXPECT_TRUE(same_small_members(copy));
    // copy is const and cannot be moved from, so a second, mutable record is made for the move.
    ExternalGlobal source = copy;
    ExternalGlobal moved_record = std::move(source);
    EXPECT_TRUE(same_small_members(moved_record));
    EXPECT_EQ(moved_record, g);
  }

  ParamInfo p{"x", AnnotationType::simple("number"), true, std::nullopt};
  const AnnotationType types[] = {
      AnnotationType::parameterized("table", {AnnotationType::simple("string"), AnnotationType::simple("number")}),
      AnnotationType::union_of({AnnotationType::simple("a"), AnnotationType::simple("b")}),
      AnnotationType(ty::Fun{{ParamInfo{"y", AnnotationType::simple("string"), false, {}}}, {}, true}),
      AnnotationType::simple("a type name too long for the inline text"),
      AnnotationType::array(AnnotationType::simple("Frame")),
  };
  for (const AnnotationType& t : types) {
    SCOPED_TRACE(t.to_text());
    p.typ = t;
    EXPECT_TRUE(p.optional);
    AnnotationType moved = t;
    p.typ = std::move(moved);
    EXPECT_TRUE(p.optional);
    EXPECT_EQ(p.typ, t);
    // The flag was true for the assignments above, where a stray write of a one would not show;
    // with false it does.
    p.optional = false;
    p.typ = AnnotationType::simple("number");
    EXPECT_FALSE(p.optional);
    // Set back, because the next pass expects true after its first assignment.
    p.optional = true;
  }
}

// Reading a rare member never allocates; a record whose box was opened but left blank still
// equals the blank record.
TEST(ExternalGlobalBoxedMembers, RareMembersReadBlankWithoutABox) {
  ExternalGlobal g;
  // The reads come before the check of the box, since what is tested is that reading does not open
  // it.
  EXPECT_FALSE(g.rare().doc);
  EXPECT_TRUE(g.rare().types.empty());
  EXPECT_FALSE(g.rare_box.allocated());

  ExternalGlobal opened;
  // Writing an empty list is still an edit and opens the box, yet nothing in it differs from the
  // blank record.
  opened.edit_rare().types = std::vector<AnnotationType>{};
  EXPECT_TRUE(opened.rare_box.allocated());
  EXPECT_EQ(opened, ExternalGlobal{});
  opened.edit_rare().doc = "text";
  EXPECT_NE(opened, ExternalGlobal{});

  // The working facts have their own box: opening one leaves the other closed.
  ExternalGlobal working;
  EXPECT_TRUE(working.working().table_fields.empty());
  working.edit_working().owner_label = std::nullopt;
  EXPECT_TRUE(working.working_box.allocated());
  EXPECT_FALSE(working.rare_box.allocated());
  EXPECT_EQ(working, ExternalGlobal{});
  working.edit_working().owner_label = "obj";
  EXPECT_NE(working, ExternalGlobal{});
  EXPECT_FALSE(working.rare_box.allocated());
}

TEST(ExternalGlobalBoxedMembers, CopiesAreDeepAndCompareByValue) {
  ExternalGlobal g;
  g.name = "Lib";
  g.kind = global_kind::Value{value_kind::FunctionCall{{"Make"}, std::nullopt, {}, {}}};
  g.params = {ParamInfo{"x", AnnotationType::simple("number"), true, std::string("how many")}};
  // The members set here have to stay set: many of the changes below dereference them, such as
  // builds_field->first or *built_name, and that needs a value to be present. stores_into is left
  // out and goes from absent to set.
  g.edit_rare().types = {AnnotationType::simple("Lib")};
  g.edit_rare().return_labels = {std::string("made")};
  g.edit_rare().see = {"Other"};
  g.edit_working().mixins = {"Mixin"};
  g.edit_working().table_fields = {ScannedField{"k", value_kind::String{std::string("\"v\"")}, {}}};
  g.edit_working().further_call_offsets = {syntax::TextSize{4}};
  g.edit_working().self_param = ParamInfo{"self", AnnotationType::simple("Lib"), false, std::string("the receiver")};
  g.edit_rare().builds_field = std::make_pair(ArgPosition{2}, AnnotationType::simple("Frame"));
  g.edit_rare().generates_events = GeneratedEvents{1, "EVENT"};
  g.edit_rare().deprecated_message = "use New";
  g.edit_rare().defclass = "C";
  g.edit_rare().defclass_parent = "P";
  g.edit_rare().type_narrows = std::make_pair(std::uint64_t{1}, std::uint64_t{2});
  g.edit_rare().type_narrows_class = "N";
  g.edit_working().value_source_label = "src";
  g.edit_working().owner_label = "owner";
  g.edit_working().constructor_name = "New";
  g.edit_rare().doc = "Makes one.";
  g.edit_rare().string_value = "\"text\"";
  g.edit_rare().number_value = "-1";
  g.edit_rare().built_name = 1;
  g.edit_rare().narrows_arg = 2;
  g.edit_rare().callback_event_arg = 3;
  g.inferred_guard = core::InferredGuard{{core::GuardFact{"x", {}, core::GuardCondition::truthy()}}, {}};

  const ExternalGlobal copy = g;
  EXPECT_EQ(copy, g);

  // Changing any boxed member of a copy leaves the original as it was.
  using Change = void (*)(ExternalGlobal&);
  const std::pair<const char*, Change> changes[] = {
      {"kind call", [](ExternalGlobal& r) { r.kind.as<global_kind::Value>()->value.as<value_kind::FunctionCall>()->callee[0] = "X"; }},
      {"self_param", [](ExternalGlobal& r) { r.edit_working().self_param->description.reset(); }},
      {"param description", [](ExternalGlobal& r) { *r.params[0].description = "none"; }},
      {"types", [](ExternalGlobal& r) { r.edit_rare().types[0] = AnnotationType::simple("Other"); }},
      {"return_labels", [](ExternalGlobal& r) { r.edit_rare().return_labels.push_back(std::nullopt); }},
      {"see", [](ExternalGlobal& r) { r.edit_rare().see.clear(); }},
      {"mixins", [](ExternalGlobal& r) { r.edit_working().mixins.front() = "Other"; }},
      {"table_fields text", [](ExternalGlobal& r) { r.edit_working().table_fields[0].kind.as<value_kind::String>()->text = "\"\""; }},
      {"further_call_offsets", [](ExternalGlobal& r) { r.edit_working().further_call_offsets.push_back(9); }},
      {"builds_field", [](ExternalGlobal& r) { r.edit_rare().builds_field->first = 3; }},
      {"generates_events", [](ExternalGlobal& r) { r.edit_rare().generates_events->text = "OTHER"; }},
      {"deprecated_message", [](ExternalGlobal& r) { r.edit_rare().deprecated_message.reset(); }},
      {"defclass", [](ExternalGlobal& r) { *r.edit_rare().defclass = "D"; }},
      {"defclass_parent", [](ExternalGlobal& r) { r.edit_rare().defclass_parent = "Q"; }},
      {"type_narrows", [](ExternalGlobal& r) { r.edit_rare().type_narrows->second = 5; }},
      {"type_narrows_class", [](ExternalGlobal& r) { r.edit_rare().type_narrows_class.emplace("M"); }},
      {"value_source_label", [](ExternalGlobal& r) { r.edit_working().value_source_label = std::nullopt; }},
      {"owner_label", [](ExternalGlobal& r) { r.edit_working().owner_label->append("#1"); }},
      {"constructor_name", [](ExternalGlobal& r) { r.edit_working().constructor_name = std::optional<std::string>(); }},
      {"doc", [](ExternalGlobal& r) { *r.edit_rare().doc += " Twice."; }},
      {"string_value", [](ExternalGlobal& r) { r.edit_rare().string_value->clear(); }},
      {"number_value", [](ExternalGlobal& r) { r.edit_rare().number_value.reset(); }},
      {"built_name", [](ExternalGlobal& r) { *r.edit_rare().built_name = 4; }},
      {"narrows_arg", [](ExternalGlobal& r) { r.edit_rare().narrows_arg = 5; }},
      {"stores_into", [](ExternalGlobal& r) { r.edit_rare().stores_into = 1; }},
      {"callback_event_arg", [](ExternalGlobal& r) { r.edit_rare().callback_event_arg.reset(); }},
      {"inferred_guard", [](ExternalGlobal& r) { r.inferred_guard.edit().when_true.clear(); }},
  };
  for (const auto& [name, change] : changes) {
    // A fresh copy for each change, so the changes do not add up and the name printed points to
    // one member.
    ExternalGlobal changed = g;
    change(changed);
    EXPECT_NE(changed, g) << name;
    // copy was made before the changes, so it shows whether one of them reached g through a shared
    // box.
    EXPECT_EQ(g, copy) << name;
  }

  // Moving a record hands the boxes over; the source becomes reassignable.
  ExternalGlobal moved = std::move(g);
  EXPECT_EQ(moved, copy);
  g = copy;
  EXPECT_EQ(g, copy);
}

}  // namespace
}  // namespace orvane::engine::annotations
