// Member templates: the key rule, the final copy, the expansion's limits and cycles, and the
// scan's last phase over hand-made record lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/template_expansion.hpp"
#include "engine/annotations/template_records_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::field_record;
using testing::method_record;
using testing::record_of;
using testing::records_text;
using Texts = std::vector<std::string>;

TEST(TemplateKey, PathsCompareAsFileSystemPathsAndAbsentOnlyEqualsAbsent) {
  // Each row compares two keys made of a path and a label; an unset path stands for a record
  // without a source file.
  struct Case {
    std::optional<std::string> path_a;
    const char* label_a;
    std::optional<std::string> path_b;
    const char* label_b;
    bool equal;
  };
  // Doubled slashes, a leading "./", backslashes and a trailing slash do not count, but letter
  // case does. An absent path differs even from an empty one, so the two must not be folded
  // together.
  const Case cases[] = {
      {"a//b.lua", "f#1", "a/b.lua", "f#1", true},
      {"./a\\b.lua", "f#1", "a/b.lua/", "f#1", true},
      {std::nullopt, "f#1", std::nullopt, "f#1", true},
      {std::nullopt, "f#1", "", "f#1", false},
      {std::nullopt, "f#1", "a/b.lua", "f#1", false},
      {"a/b.lua", "f#1", "a/c.lua", "f#1", false},
      {"a/b.lua", "f#1", "a/b.lua", "f#2", false},
      {"a/b.lua", "f#1", "A/b.lua", "f#1", false},
  };
  const TemplateKeyHash hash;
  const TemplateKeyEq eq;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path_a.value_or("<none>") + " / " + c.path_b.value_or("<none>"));
    // Both stay absent unless the row gives a path; assigning an empty path would be a different
    // key.
    SharedPath a, b;
    if (c.path_a) a = std::filesystem::path(*c.path_a);
    if (c.path_b) b = std::filesystem::path(*c.path_b);
    const TemplateKeyView ka = template_key(a, c.label_a);
    const TemplateKeyView kb = template_key(b, c.label_b);
    EXPECT_EQ(template_keys_equal(ka, kb), c.equal);
    // Lookups mix an owned key with a view, so equality has to agree across the two forms.
    EXPECT_EQ(eq(TemplateKey::of(ka), kb), c.equal);
    // Equal keys must have equal hashes, whichever form is hashed, or a map lookup would miss.
    // Unequal keys are not checked, since a collision between them is allowed.
    if (c.equal) { EXPECT_EQ(hash(ka), hash(TemplateKey::of(kb))); }
  }
  // One group for both spellings of a path.
  TemplateKeyMap<int> map;
  const SharedPath doubled = std::filesystem::path("a//b.lua"), single = std::filesystem::path("a/b.lua"), none;
  // The owned key goes in under one spelling and is looked up through views, so this needs hash
  // and equality to treat both forms alike.
  map.emplace(TemplateKey::of(template_key(doubled, "f#1")), 1);
  EXPECT_NE(map.find(template_key(single, "f#1")), map.end());
  EXPECT_EQ(map.find(template_key(none, "f#1")), map.end());
}

// If the hash reuses work between calls, a stale result would make one path's hash depend on its
// predecessor, and map lookups would fail at random. The test hashes the same paths in different
// surroundings to rule that out.
TEST(TemplateKey, HashOfAPathDoesNotDependOnThePathsHashedBefore) {
  // Same-length paths, a path too long to be kept between calls, and repeats.
  const std::vector<std::string> paths = {"a/b.lua", "a/c.lua", std::string(300, 'd') + "/x.lua", "a/b.lua",
                                          std::string(300, 'd') + "/y.lua", "a/c.lua"};
  const TemplateKeyHash hash;
  auto hash_of = [&](const std::string& text) {
    const SharedPath path = std::filesystem::path(text);
    return hash(template_key(path, "f#1"));
  };
  // Repeated paths are hashed again, but `try_emplace` keeps the first value, so later calls are
  // measured against the first one.
  std::map<std::string, std::size_t> first;
  for (const std::string& p : paths) first.try_emplace(p, hash_of(p));
  // Going backwards gives the paths other predecessors than in the first round, and hashing an
  // unrelated path in between changes the predecessor once more.
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
    SCOPED_TRACE(*it);
    EXPECT_EQ(hash_of(*it), first.at(*it));
    hash_of("z/other.lua");
    EXPECT_EQ(hash_of(*it), first.at(*it));
  }
  // These fixed pairs also have to differ: the first two have the same length, and the long ones
  // differ only in the last folder entry, after 300 equal characters. A hash that skipped part of
  // the path would make them equal.
  EXPECT_NE(first.at("a/b.lua"), first.at("a/c.lua"));
  EXPECT_NE(first.at(paths[2]), first.at(paths[4]));
}

TEST(TemplateExpansion, FinalCopyDropsOneSimpleTypeOnlyWhereThePredicateSays) {
  // Records what the predicate was asked, because the cases check not only the result but also
  // whether the question was put at all.
  std::vector<std::pair<std::string, std::optional<std::string>>> asked;
  const DropDeclaredType drop = [&](std::string_view type, std::optional<std::string_view> creator) {
    asked.emplace_back(std::string(type), creator ? std::optional<std::string>(*creator) : std::nullopt);
    return type == "Frame";
  };
  struct Case {
    const char* what;
    ExternalGlobal record;
    bool types_kept;
    // The number of predicate calls expected for this record.
    int asked;
  };
  // The predicate is consulted only for a field that has a value source and exactly one declared
  // type, written as a simple name. Each of the last four rows breaks one of these conditions, so
  // the count is 0 and the types stay. "Button" passes them all and is kept by the predicate's
  // answer.
  const Case cases[] = {
      {"dropped", field_record("O", {}, "f").valued_from("f#1").typed("Frame").made_by("CreateFrame"), false, 1},
      {"predicate says no", field_record("O", {}, "f").valued_from("f#1").typed("Button"), true, 1},
      {"no value source", field_record("O", {}, "f").typed("Frame"), true, 0},
      {"method", method_record("O", {}, "f").valued_from("f#1").typed("Frame"), true, 0},
      {"two types", field_record("O", {}, "f").valued_from("f#1").typed("Frame").typed("Frame"), true, 0},
      {"not simple", field_record("O", {}, "f").valued_from("f#1").typed("Frame[]"), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is shared by all rows, so it must be emptied before each call for the count to be
    // that row's own.
    asked.clear();
    const ExternalGlobal copy = finalize_record_copy(c.record, drop);
    EXPECT_EQ(copy.rare().types.empty(), !c.types_kept);
    EXPECT_EQ(static_cast<int>(asked.size()), c.asked);
    // The expected record is the input with nothing but its types removed, so a copy that loses
    // any other field fails the comparison.
    ExternalGlobal expected = c.record;
    if (!c.types_kept) expected.edit_rare().types.clear();
    EXPECT_EQ(copy, expected);  // everything else is a full copy
  }
  // The creating function's name reaches the predicate; an empty predicate never drops.
  asked.clear();
  (void)finalize_record_copy(cases[0].record, drop);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second, std::optional<std::string>("CreateFrame"));
  EXPECT_EQ(finalize_record_copy(cases[0].record, DropDeclaredType{}), cases[0].record);
}

// One pass's context over a list of templates (kept alive by the caller).
TemplateExpansion tmpl_expansion_over(const std::vector<ExternalGlobal>& templates) {
  TemplateExpansion e;
  for (const ExternalGlobal& t : templates) {
    // Grouping reads the owner label without a check, so every record passed in must have one. The
    // path is part of the key, which keeps equal labels of two files apart.
    const TemplateKeyView key = template_key(t.source_path, *t.working().owner_label);
    auto it = e.templates.find(key);
    if (it == e.templates.end()) it = e.templates.emplace(key, std::vector<const ExternalGlobal*>{}).first;
    // The group holds pointers into the caller's vector, in list order, and copies come out in
    // that order. The vector must not grow or shift while the expansion is in use.
    it->second.push_back(&t);
  }
  return e;
}

// The receiver must have a value source label, because the key is built from it and from the
// receiver's own path.
Texts tmpl_expand(TemplateExpansion& e, const ExternalGlobal& receiver) {
  std::vector<ExternalGlobal> out;
  expand_member_templates(e, receiver, template_key(receiver.source_path, *receiver.working().value_source_label), out);
  // Keys under expansion are held in `active` to detect cycles. Each one must be removed on the
  // way out, or a later receiver of the same key would be cut as if it were a cycle.
  EXPECT_TRUE(e.active.empty());
  return records_text(out);
}

TEST(TemplateExpansion, CopiesUnderTheReceivingMember) {
  // Two members and one plain table belong to `f#1`, and the last record has another label, so at
  // most two copies can result for a receiver of `f#1`.
  const std::vector<ExternalGlobal> templates = {
      field_record("f", {}, "title", value_kind::String{"\"x\""}).owned_by("f#1").typed("string"),
      method_record("f", {"inner"}, "OnShow").owned_by("f#1"),
      record_of("f", global_kind::Table{}).owned_by("f#1"),  // not a member: skipped
      field_record("f", {}, "other").owned_by("g#1"),
  };
  struct Case {
    const char* what;
    ExternalGlobal receiver;
    Texts expected;
  };
  // In these texts "@w" is the owner label, ":string" a type, "<-" a value source and "=?" a value
  // that is not known. The template's own root is replaced by the receiver's path: `inner` and
  // `OnShow` under Owner.ui.frame give "Owner.ui.frame.inner:OnShow()". The owner label is the
  // receiver's, or none if it has none, and never the template's `f#1`. A method cannot receive
  // members, and the file must match after its path is normalised.
  const Case cases[] = {
      {"field receiver",
       field_record("Owner", {"ui"}, "frame").valued_from("f#1").owned_by("w"),
       {"Owner.ui.frame.title=S:\"x\" @w :string", "Owner.ui.frame.inner:OnShow() @w"}},
      {"no owner label on the receiver", field_record("Owner", {}, "frame").valued_from("f#1"),
       {"Owner.frame.title=S:\"x\" :string", "Owner.frame.inner:OnShow()"}},
      {"method receiver", method_record("Owner", {}, "frame").valued_from("f#1"), {}},
      {"other file", field_record("Owner", {}, "frame").valued_from("f#1").in_file("addon/other.lua"), {}},
      {"same file spelled apart", field_record("Owner", {}, "frame").valued_from("f#1").in_file("addon//./file.lua"),
       {"Owner.frame.title=S:\"x\" :string", "Owner.frame.inner:OnShow()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new expansion, since counts per key add up within one.
    TemplateExpansion e = tmpl_expansion_over(templates);
    EXPECT_EQ(tmpl_expand(e, c.receiver), c.expected);
  }
  TemplateExpansion empty;
  EXPECT_EQ(tmpl_expand(empty, field_record("Owner", {}, "frame").valued_from("f#1")), Texts{});
}

TEST(TemplateExpansion, UnmatchedLabelSpendsNoCountAndTheSixtyFifthReceiverGetsNone) {
  const std::vector<ExternalGlobal> templates = {field_record("f", {}, "title").owned_by("f#1")};
  TemplateExpansion e = tmpl_expansion_over(templates);
  // A label without templates must return before anything is counted, or the count map would gain
  // an entry for every unrelated label.
  EXPECT_EQ(tmpl_expand(e, field_record("Owner", {}, "x").valued_from("nobody#1")), Texts{});
  EXPECT_TRUE(e.expansion_counts.empty());

  std::vector<ExternalGlobal> out;
  // All receivers share the expansion `e`, so they spend one common count for `f#1`. Receivers 1
  // to 64 get one copy each, and number 65 gets nothing.
  for (int i = 1; i <= 65; ++i) {
    const ExternalGlobal receiver = field_record("Owner", {}, "m" + std::to_string(i)).valued_from("f#1");
    const std::size_t before = out.size();
    expand_member_templates(e, receiver, template_key(receiver.source_path, "f#1"), out);
    EXPECT_EQ(out.size() - before, i <= 64 ? 1u : 0u) << "receiver " << i;
  }
  // The 64 earlier copies remain when the limit is hit, and the last one belongs to m64.
  EXPECT_EQ(testing::record_text(out.back()), "Owner.m64.title=?");
}

TEST(TemplateExpansion, CyclesEndAsReferencesToTheReceivingPath) {
  struct Case {
    const char* what;
    std::vector<ExternalGlobal> templates;
    Texts expected;
  };
  // In the second row, Owner.frame receives `peer` from f#1, and `peer` receives `back` from g#1.
  // `back` points to f#1 again, which is still being expanded, so it becomes a reference to
  // Owner.frame instead of a deeper copy. A method in the same place is copied as a method and
  // goes no further.
  const Case cases[] = {
      {"a local assigned into its own member",
       {field_record("f", {}, "me").owned_by("f#1").valued_from("f#1").typed("Frame"),
        field_record("f", {}, "title").owned_by("f#1")},
       {"Owner.frame.me=ref(Owner.frame)", "Owner.frame.title=?"}},
      {"two locals in each other's members",
       {field_record("a", {}, "peer").owned_by("f#1").valued_from("g#1"),
        field_record("b", {}, "back").owned_by("g#1").valued_from("f#1")},
       {"Owner.frame.peer=? <-g#1", "Owner.frame.peer.back=ref(Owner.frame)"}},
      {"a method on the way back keeps its kind",
       {method_record("a", {}, "Run").owned_by("f#1").valued_from("f#1")},
       {"Owner.frame:Run()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemplateExpansion e = tmpl_expansion_over(c.templates);
    EXPECT_EQ(tmpl_expand(e, field_record("Owner", {}, "frame").valued_from("f#1")), c.expected);
  }
  // The cut copy loses what it received through the local.
  std::vector<ExternalGlobal> templates = {field_record("f", {}, "me").owned_by("f#1").valued_from("f#1").typed("X")};
  // The offset is set by hand so that its absence below shows the copy was cleared, not that the
  // template never had one.
  templates[0].edit_working().init_call_offset = 7;
  TemplateExpansion e = tmpl_expansion_over(templates);
  std::vector<ExternalGlobal> out;
  const ExternalGlobal receiver = field_record("Owner", {}, "frame").valued_from("f#1");
  expand_member_templates(e, receiver, template_key(receiver.source_path, "f#1"), out);
  // Exactly one record: the reference ends the branch, so the cycle adds no second round.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(out[0].working().init_call_offset);
  // With the source label gone, the reference cannot be expanded again by a later step.
  EXPECT_FALSE(out[0].working().value_source_label);
  EXPECT_TRUE(out[0].rare().types.empty());
}

TEST(TemplateExpansion, NineNestedLevelsStopAtTheEighth) {
  // Local Lk has a member `next` holding L(k+1); L9 has a member `leaf`.
  std::vector<ExternalGlobal> templates;
  // Eight links lead from l#1 to l#9. With the leaf that makes nine levels, one more than is
  // expanded.
  for (int k = 1; k <= 8; ++k) {
    templates.push_back(field_record("l", {}, "next")
                            .owned_by("l#" + std::to_string(k))
                            .valued_from("l#" + std::to_string(k + 1)));
  }
  templates.push_back(field_record("l", {}, "leaf").owned_by("l#9"));
  TemplateExpansion e = tmpl_expansion_over(templates);
  const Texts out = tmpl_expand(e, field_record("Owner", {}, "m").valued_from("l#1"));
  // The eight `next` copies are made, and the leaf on the ninth level is missing.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out.front(), "Owner.m.next=? <-l#2");
  // The last copy still names l#9 as its source although nothing was expanded from it. Reaching
  // the limit is not a cycle, so it does not become a reference.
  EXPECT_EQ(out.back(), "Owner.m.next.next.next.next.next.next.next.next=? <-l#9");
  // With eight levels in all, the innermost member is reached.
  templates.erase(templates.begin());
  // Erasing the first record shifts the others, so the pointers held by `e` no longer fit and the
  // expansion is built anew.
  TemplateExpansion shorter = tmpl_expansion_over(templates);
  // Starting at l#2 leaves seven links and the leaf: eight levels, just within the limit.
  const Texts eight = tmpl_expand(shorter, field_record("Owner", {}, "m").valued_from("l#2"));
  ASSERT_EQ(eight.size(), 8u);
  EXPECT_EQ(eight.back(), "Owner.m.next.next.next.next.next.next.next.leaf=?");
}

// ---- the scan's last phase ----

struct TemplatePassRun {
  // The scan state already exists when this body runs, so the hand-made records simply replace its
  // list.
  explicit TemplatePassRun(std::vector<ExternalGlobal> globals) { scanned.state.globals = std::move(globals); }
  // The pass rewrites the state's list in place; the returned text describes the list after it.
  Texts run() {
    run_template_records_pass(scanned.state);
    return records_text(scanned.state.globals);
  }
  testing::Scanned scanned{""};
};

TEST(TemplateRecordsPass, WithoutTemplatesTheListIsUntouched) {
  // Both labels lack a "#", so the first record is neither a template nor a receiver of one,
  // although the two labels are equal.
  TemplatePassRun pass({field_record("A", {}, "x").owned_by("frame").valued_from("frame"),  // file-level labels
                method_record("A", {}, "Run").typed("X")});
  // The address shows that the storage was not replaced; equal contents alone would also hold for
  // a rebuilt list.
  const ExternalGlobal* before = pass.scanned.state.globals.data();
  const std::vector<ExternalGlobal> copy = pass.scanned.state.globals;
  pass.run();
  EXPECT_EQ(pass.scanned.state.globals.data(), before);
  EXPECT_EQ(pass.scanned.state.globals, copy);
}

TEST(TemplateRecordsPass, TemplatesLeaveAndFollowTheirReceivers) {
  struct Case {
    const char* what;
    std::vector<ExternalGlobal> globals;
    Texts expected;
  };
  // Templates never stay at their own place: they are removed, and copies appear directly behind
  // each receiver. In the second row, templates 1 and 4 move behind `A.frame`, between `A.x` and
  // `A.y`. `Frame` is still declared there, so this pass does not drop declared types. In the last
  // row the nested `deep` comes before `after`, because each copy is followed by its own members
  // first.
  const Case cases[] = {
      {"a template nobody receives",
       {field_record("A", {}, "x"), field_record("f", {}, "title").owned_by("f#1")},
       {"A.x=?"}},
      {"two templates follow their receiver in order, types kept",
       {field_record("f", {}, "title").owned_by("f#1").typed("string"), field_record("A", {}, "x"),
        field_record("A", {}, "frame").valued_from("f#1").typed("Frame"), method_record("f", {}, "Show").owned_by("f#1"),
        field_record("A", {}, "y")},
       {"A.x=?", "A.frame=? <-f#1 :Frame", "A.frame.title=? :string", "A.frame:Show()", "A.y=?"}},
      {"a label matching no group",
       {field_record("f", {}, "title").owned_by("f#1"), field_record("A", {}, "z").valued_from("g#1")},
       {"A.z=? <-g#1"}},
      {"labels without # are no templates",
       {field_record("w", {}, "title").owned_by("w"), field_record("f", {}, "t").owned_by("f#2"),
        field_record("A", {}, "w").valued_from("w")},
       {"w.title=? @w", "A.w=? <-w"}},
      {"templates of another file",
       {field_record("f", {}, "title").owned_by("f#1").in_file("other.lua"),
        field_record("A", {}, "frame").valued_from("f#1")},
       {"A.frame=? <-f#1"}},
      {"a nested template follows the copy that received it",
       {field_record("g", {}, "deep").owned_by("g#1"), field_record("f", {}, "child").owned_by("f#1").valued_from("g#1"),
        field_record("f", {}, "after").owned_by("f#1"), field_record("A", {}, "frame").valued_from("f#1").owned_by("w")},
       {"A.frame=? @w <-f#1", "A.frame.child=? @w <-g#1", "A.frame.child.deep=? @w", "A.frame.after=? @w"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemplatePassRun pass(c.globals);
    EXPECT_EQ(pass.run(), c.expected);
  }
}


// The pass makes every copy before it moves a record; the plain form expands record by record
// into a second list. Both must give the same records in the same order on mixed lists: templates
// anywhere, several receivers of one key, nested and cyclic templates, receivers that match
// nothing. A list that held a template comes back without spare room, so the scan's trim moves
// nothing again.
std::vector<ExternalGlobal> rebuilt_list(std::vector<ExternalGlobal> globals) {
  // A "#" in the owner label is what marks a template; a label without one belongs to an ordinary
  // record that stays in the list.
  const auto is_template = [](const ExternalGlobal& r) {
    return r.working().owner_label && r.working().owner_label->find('#') != std::string::npos;
  };
  TemplateExpansion expansion;
  for (const ExternalGlobal& record : globals) {
    if (!is_template(record)) continue;
    const TemplateKeyView key = template_key(record.source_path, *record.working().owner_label);
    auto group = expansion.templates.find(key);
    if (group == expansion.templates.end()) {
      group = expansion.templates.emplace(key, std::vector<const ExternalGlobal*>{}).first;
    }
    // The pointers refer to the `globals` parameter, which is not changed while the expansion uses
    // them.
    group->second.push_back(&record);
  }
  // Without templates the input is returned as it is, which matches the pass leaving such a list
  // alone.
  if (expansion.templates.empty()) return globals;
  std::vector<ExternalGlobal> result;
  for (const ExternalGlobal& record : globals) {
    if (is_template(record)) continue;
    // The receiver must stand before its copies, so its place is taken first. It is kept as an
    // index because the expansion may grow `result` and move its elements, which would invalidate
    // a reference.
    const std::size_t slot = result.size();
    result.emplace_back();
    if (record.working().value_source_label) {
      expand_member_templates(expansion, record, template_key(record.source_path, *record.working().value_source_label), result);
    }
    result[slot] = record;
  }
  return result;
}

TEST(TemplateRecordsPass, CopyingFirstGivesTheListExpandedRecordByRecord) {
  // The seed is fixed, so every run produces the same 400 lists and a failure can be repeated. The
  // multiplication wraps, which is well defined for unsigned numbers.
  std::uint64_t seed = 0x7E3A'11C5'9D02'4B6FULL;
  // Uses the upper 31 bits of the state, since the low bits of such a generator repeat quickly.
  // The result lies between 0 and `bound` - 1, so `bound` must not be zero.
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(seed >> 33) % bound;
  };
  // Owner and source labels come from this one list, so templates that are also receivers, and
  // thus nesting and cycles, arise by chance. "w" is the only label without "#".
  const char* const labels[] = {"f#1", "g#1", "h#2", "w", "none#9"};
  const char* const names[] = {"A", "B", "f", "g"};
  std::size_t expanded_lists = 0;
  for (int list = 0; list < 400; ++list) {
    std::vector<ExternalGlobal> globals;
    // Sizes run from 0 to 13, so empty lists are covered as well.
    const std::uint32_t size = next(14);
    for (std::uint32_t i = 0; i < size; ++i) {
      // The index in the member name makes each record recognisable, so a wrong order cannot hide
      // behind equal names. About one record in four is a method.
      testing::RecordBuild b = next(4) == 0 ? method_record(names[next(4)], {}, "m" + std::to_string(i))
                                            : field_record(names[next(4)], {}, "k" + std::to_string(i));
      if (next(2) == 0) b.owned_by(labels[next(5)]);
      if (next(2) == 0) b.valued_from(labels[next(5)]);
      if (next(5) == 0) b.typed("Frame");
      globals.push_back(b);
    }
    // Computed from the same input before the pass runs; both sides work on their own copies of
    // `globals`.
    const std::vector<ExternalGlobal> expected = rebuilt_list(globals);
    TemplatePassRun pass(globals);
    pass.run();
    SCOPED_TRACE(::testing::PrintToString(records_text(globals)));
    // The texts are compared first because their difference is readable; the full comparison after
    // it also covers fields the text leaves out.
    ASSERT_EQ(records_text(pass.scanned.state.globals), records_text(expected));
    ASSERT_EQ(pass.scanned.state.globals, expected);
    const auto kept = std::count_if(globals.begin(), globals.end(), [](const ExternalGlobal& r) {
      return !r.working().owner_label || r.working().owner_label->find('#') == std::string::npos;
    });
    // The tight capacity is expected only if at least one template was removed. A list without
    // templates keeps whatever storage it came with.
    if (static_cast<std::size_t>(kept) != globals.size()) {
      EXPECT_EQ(pass.scanned.state.globals.capacity(), pass.scanned.state.globals.size());
    }
    // Only copies can make the result longer than the number of kept records, so this counts the
    // lists in which something was really expanded.
    if (expected.size() > static_cast<std::size_t>(kept)) ++expanded_lists;
  }
  EXPECT_GT(expanded_lists, 50u);  // the lists reach the copying branch, not only the closing up
}

}  // namespace
}  // namespace orvane::engine::annotations
