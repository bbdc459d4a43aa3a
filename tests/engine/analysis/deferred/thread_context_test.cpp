// The thread's deferred context: stacks, frame check, usability rule, guards and borrows.
#include "engine/analysis/deferred/thread_context.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using thread_context_detail::Member;
using thread_context_detail::MemberBorrow;

// Makes an iteration that has keys but no answers yet, which is the state of a first round.
std::shared_ptr<const CycleIteration> iteration_of(std::vector<DeferredKey> keys) {
  return std::make_shared<const CycleIteration>(CycleIteration{std::move(keys), nullptr});
}

// Spellings that the set treats as one path collapse on insertion, so the size of the result can
// be smaller than the list.
PathSet context_paths(std::initializer_list<const char*> list) {
  PathSet set;
  for (const char* p : list) set.insert(p);
  return set;
}

// Set equality under the sets' own path equality (operator== compares raw text).
bool same_context_paths(const PathSet& a, const PathSet& b) {
  // Testing one direction is enough: neither set holds duplicates, so with equal sizes, finding
  // each path of `a` in `b` leaves no path of `b` over.
  return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const std::string& p) { return b.contains(p); });
}

// Tests in one run share the thread and so its context. The first check relies on earlier tests
// having undone their pushes, and the last one confirms that this test does too.
TEST(DeferredContextTest, ActiveWithOpenSlotOrAFrame) {
  EXPECT_FALSE(deferred_context_active());
  {
    // The inner scope matters: the guard closes the slot at the brace, before the next expectation
    // runs.
    CollectSlotGuard slot;
    EXPECT_TRUE(deferred_context_active());
  }
  EXPECT_FALSE(deferred_context_active());
  {
    // A frame counts by being there. It makes the context active even with no iteration and no
    // scope.
    DeferredFrameGuard frame({"a.lua"}, nullptr, nullptr);
    EXPECT_TRUE(deferred_context_active());
  }
  EXPECT_FALSE(deferred_context_active());
}

TEST(DeferredContextTest, CollectSlotAppendsOnlyWhileOpen) {
  // With no slot open the key is refused and dropped, not kept for later: the take on the next
  // line finds nothing.
  EXPECT_FALSE(append_to_collect_slot(DeferredKey::name("T")));
  EXPECT_TRUE(take_collect_slot().empty());
  open_collect_slot();
  EXPECT_TRUE(append_to_collect_slot(DeferredKey::name("T")));
  EXPECT_TRUE(append_to_collect_slot(DeferredKey::file("a.lua")));
  // Keys come back in the order they were appended, and keys of different kinds share the one
  // slot.
  EXPECT_EQ(take_collect_slot(), (std::vector<DeferredKey>{DeferredKey::name("T"), DeferredKey::file("a.lua")}));
  // Taking closed the slot.
  EXPECT_FALSE(deferred_context_active());
  open_collect_slot();
  append_to_collect_slot(DeferredKey::name("T"));
  // Clearing throws the collected keys away as well as closing the slot, so the following take is
  // empty although a key had been accepted.
  clear_collect_slot();
  EXPECT_TRUE(take_collect_slot().empty());
}

TEST(DependencyStackTest, NotesGoToTheInnermostSetOnly) {
  // With no open set, noting changes nothing and take gives an empty set.
  note_dependency_paths({"a.lua"});
  note_entry_dependencies(context_paths({"b.lua"}));
  EXPECT_TRUE(take_dependency_set().empty());
  drop_dependency_set();  // nothing to drop

  // Two sets are opened one inside the other. Notes made after the second push must not reach the
  // first, and taking the inner set must not merge it into the outer one.
  push_dependency_set();
  note_dependency_paths({"addon/a.lua"});
  push_dependency_set();
  // The same file written with backslashes or a "./" is the one path.
  note_dependency_paths({"addon\\b.lua", "./addon/b.lua"});
  note_entry_dependencies(context_paths({"addon/b.lua", "addon/c.lua"}));
  // Four notes for two files: `addon/b.lua` arrives in three spellings and counts once.
  EXPECT_TRUE(same_context_paths(take_dependency_set(), context_paths({"addon/b.lua", "addon/c.lua"})));
  EXPECT_TRUE(same_context_paths(take_dependency_set(), context_paths({"addon/a.lua"})));
  // Two pushes were matched by two takes, so a third finds the stack empty and returns an empty
  // set rather than failing.
  EXPECT_TRUE(take_dependency_set().empty());
}

TEST(FrameCheckTest, ClassifiesAKeyAgainstTheInnermostFrame) {
  const DeferredKey name_t = DeferredKey::name("T");
  const DeferredKey file_a = DeferredKey::file("g/a.lua");
  const DeferredKey file_z = DeferredKey::file("z.lua");
  // Without a frame there is nothing to collide with, so the key may proceed whatever its writers
  // are.
  EXPECT_TRUE(deferred_frame_check(name_t, {"g/a.lua"}).proceed());

  // The iteration holds a name key and a file key, since the two are judged differently when a
  // writer is a frame file.
  auto iteration = iteration_of({name_t, file_a});
  DeferredFrameGuard frame({"g/a.lua", "g/b.lua"}, iteration, nullptr);
  struct Case {
    const char* what;
    DeferredKey key;
    std::vector<std::string> files;
    FrameCheck::Kind want;
  };
  // Membership in the iteration is looked at first. `T` is in it and gives InIteration although
  // its writer is a frame file; a file key in it gives Cycle if the frame analyses that file. For
  // keys outside the iteration, one writer among the frame's files is enough for Cycle, as `U`
  // shows with `x.lua` and `g/b.lua`, and an empty writer list can't match, so it proceeds.
  const std::vector<Case> cases{
      {"name key of the iteration, even when its writer is a frame file", name_t, {"g\\a.lua"},
       FrameCheck::Kind::InIteration},
      {"file key of the iteration whose file the frame analyses", file_a, {"g/a.lua"}, FrameCheck::Kind::Cycle},
      {"file key of the iteration, file outside the frame", file_a, {"elsewhere.lua"},
       FrameCheck::Kind::InIteration},
      {"other key whose writer is a frame file", DeferredKey::name("U"), {"x.lua", "g/b.lua"},
       FrameCheck::Kind::Cycle},
      {"other key, writers outside", file_z, {"z.lua"}, FrameCheck::Kind::Proceed},
      {"other key without writers", DeferredKey::name("U"), {}, FrameCheck::Kind::Proceed},
  };
  for (const Case& c : cases) {
    const FrameCheck check = deferred_frame_check(c.key, c.files);
    EXPECT_EQ(check.kind, c.want) << c.what;
    if (c.want == FrameCheck::Kind::InIteration) {
      // The check hands back the very iteration object of the frame, so the caller can read that
      // round's answers from it.
      EXPECT_EQ(check.iteration, iteration) << c.what;
    }
  }

  // Only the innermost frame counts: the outer frame's iteration keys and files are ignored.
  DeferredFrameGuard inner({"inner.lua"}, nullptr, nullptr);
  // Under the outer frame alone this key was InIteration. The inner frame has no iteration, so the
  // same question now gives Proceed.
  EXPECT_TRUE(deferred_frame_check(name_t, {"g/a.lua"}).proceed());
  // The writers passed in decide, not the path inside the key: the key names `z.lua`, yet
  // `inner.lua` makes it a cycle.
  EXPECT_TRUE(deferred_frame_check(file_z, {"inner.lua"}).cycle());
}

// A key's answer is withheld while keys are only being collected, and for a key of the
// innermost iteration that has no answer for it yet; nowhere else.
TEST(WithheldAnswerTest, CollectingOrAnIterationStillWithoutTheKey) {
  const DeferredKey file_a = DeferredKey::file("a.lua");
  const DeferredKey file_b = DeferredKey::file("b.lua");
  const DeferredKey outside = DeferredKey::file("c.lua");
  EXPECT_FALSE(answer_withheld_on_thread(file_a));
  {
    CollectSlotGuard slot;
    // An open slot withholds even a key that belongs to no iteration, because at that point keys
    // are being gathered and not answered.
    EXPECT_TRUE(answer_withheld_on_thread(outside));
  }

  IterationResults answered;
  // The harvest is empty on purpose. What counts is that an entry for the key exists; an empty
  // harvest is still an answer.
  answered.entries.insert_or_assign(file_a, HarvestRef::of_file(std::make_shared<const FileHarvest>()));
  struct Case {
    const char* what;
    std::shared_ptr<const IterationResults> answers;
    DeferredKey key;
    bool withheld;
  };
  // With the group {a, b} and an answer for `a` only, `a` is released and `b` stays withheld. A
  // null answers pointer withholds the whole group, while `c.lua` is outside it and is never held
  // back by the iteration.
  const std::vector<Case> cases{
      {"first round: no answers at all", nullptr, file_a, true},
      {"a later round with the key's answer", std::make_shared<const IterationResults>(answered), file_a, false},
      {"a later round lacking the key", std::make_shared<const IterationResults>(answered), file_b, true},
      {"a key outside the group", nullptr, outside, false},
  };
  for (const Case& c : cases) {
    // The iteration is made anew for each case, and both guards end with the loop body, so no
    // frame carries over into the next case.
    auto iteration = std::make_shared<const CycleIteration>(CycleIteration{{file_a, file_b}, c.answers});
    DeferredFrameGuard frame({"a.lua"}, iteration, nullptr);
    EXPECT_EQ(answer_withheld_on_thread(c.key), c.withheld) << c.what;
    // A frame without an iteration (a single writer, or a method request) withholds nothing.
    DeferredFrameGuard inner({"d.lua"}, nullptr, nullptr);
    EXPECT_FALSE(answer_withheld_on_thread(c.key)) << c.what;
  }
}

TEST(FrameStackTest, RequestsAreRecordedOnceOnTheInnermostFrame) {
  // If this request were stored somewhere for later, the counts further down would be off.
  record_frame_request(DeferredKey::name("T"), {DeferredQuery::FieldName{"x"}});  // no frame: nothing
  auto scope = std::make_shared<const WriterGroupScope>();
  DeferredFrameGuard outer({"a.lua"}, nullptr, scope);
  EXPECT_EQ(innermost_frame_scope(), scope);
  {
    DeferredFrameGuard inner({"b.lua"}, nullptr, nullptr);
    // The inner frame was pushed without a scope, and the lookup doesn't fall back to the outer
    // frame's scope.
    EXPECT_EQ(innermost_frame_scope(), nullptr);
    record_frame_request(DeferredKey::name("T"), {DeferredQuery::FieldName{"x"}});
    record_frame_request(DeferredKey::name("T"), {DeferredQuery::FieldName{"x"}});
    record_frame_request(DeferredKey::name("T"), {DeferredQuery::FieldName{"y"}});
    // Three records make two requests: `x` on `T` was recorded twice and folds, while `y` differs
    // in its query.
    EXPECT_EQ(innermost_frame_requests().size(), 2u);
  }
  // The inner frame's requests went away with it. They aren't handed to the outer frame, which has
  // recorded none itself.
  EXPECT_TRUE(innermost_frame_requests().empty());
  EXPECT_EQ(deferred_frame_depth(), 1u);
}

TEST(FrameStackTest, PopOnAnEmptyStackDoesNothing) {
  // The pop must leave the depth at 0 instead of wrapping below it, and reading the requests with
  // no frame gives an empty list.
  pop_deferred_frame();
  EXPECT_EQ(deferred_frame_depth(), 0u);
  EXPECT_TRUE(innermost_frame_requests().empty());
}

TEST(EntryUsableTest, ComparesInProgressDependenciesWithTheStoredSnapshot) {
  struct Case {
    const char* what;
    std::vector<std::string> running;  // in progress on this thread
    std::vector<std::string> in_progress;  // the entry's snapshot
    PathSet depends_on;
    std::optional<PathSet> excluded;
    bool want;
  };
  // The rule behind the table: take the files running on this thread, keep those the entry depends
  // on, remove the excluded ones, and the rest must equal the snapshot exactly. With `f` and `g`
  // running, both dependencies and the snapshot {f}, the rest is {f, g} and the entry is refused;
  // excluding `g` leaves {f} and it is usable. Excluding `f` from a snapshot {f} leaves nothing,
  // which is a mismatch too.
  const std::vector<Case> cases{
      {"nothing running, empty snapshot", {}, {}, context_paths({"f.lua"}), std::nullopt, true},
      {"nothing running, snapshot names F", {}, {"f.lua"}, context_paths({"f.lua"}), std::nullopt, false},
      {"F running and a dependency of an empty snapshot", {"f.lua"}, {}, context_paths({"f.lua"}), std::nullopt, false},
      {"... unless F is excluded", {"f.lua"}, {}, context_paths({"f.lua"}), context_paths({"f.lua"}), true},
      {"F running but not a dependency", {"f.lua"}, {}, context_paths({"g.lua"}), std::nullopt, true},
      {"stored while F ran, F runs", {"f.lua"}, {"f.lua"}, context_paths({"f.lua"}), std::nullopt, true},
      {"stored while F ran, F excluded", {"f.lua"}, {"f.lua"}, context_paths({"f.lua"}), context_paths({"f.lua"}), false},
      {"stored while F ran, now G also a running dependency", {"f.lua", "g.lua"}, {"f.lua"},
       context_paths({"f.lua", "g.lua"}), std::nullopt, false},
      {"... G excluded", {"f.lua", "g.lua"}, {"f.lua"}, context_paths({"f.lua", "g.lua"}), context_paths({"g.lua"}), true},
      {"an empty excluded set excludes nothing", {"f.lua"}, {}, context_paths({"f.lua"}), PathSet{}, false},
      {"paths compare as paths", {"addon\\f.lua"}, {"addon/f.lua"}, context_paths({"./addon/f.lua"}), std::nullopt, true},
  };
  for (const Case& c : cases) {
    // The guards live until the end of the loop body, so the files count as running during both
    // checks and are gone before the next case starts.
    std::vector<std::unique_ptr<InProgressFileGuard>> running;
    for (const std::string& path : c.running) running.push_back(std::make_unique<InProgressFileGuard>(path));
    // A null pointer means no exclusion was given. An empty set is a different input with the same
    // effect, which is why the cases contain both.
    const PathSet* excluded = c.excluded ? &*c.excluded : nullptr;
    EXPECT_EQ(entry_usable_on_thread(c.in_progress, c.depends_on, excluded), c.want) << c.what;
    // The cache keeps dependencies as path ids: the same rule must hold on them.
    PathIds ids;
    // An extra path is interned first, so the id table holds more than the entry's dependencies
    // and the check has to go by the ids in `depends`.
    ids.intern("unrelated.lua");
    const std::vector<std::uint32_t> depends = ids.intern_all(c.depends_on);
    const PathIds::Reader paths(ids);
    // The id form must agree with the path form in each case; the suffix in the message tells
    // which of the two failed.
    EXPECT_EQ(entry_usable_on_thread(c.in_progress, paths, depends, excluded), c.want) << c.what << " (ids)";
  }
}

TEST(InProgressTest, SnapshotIsSortedAndGuardsRemoveOnlyWhatTheyInserted) {
  InProgressFileGuard c("c/x.lua");
  InProgressFileGuard a("a.lua");
  InProgressFileGuard b("a/b.lua");
  // The order goes by path components, not raw characters: '.' sorts before '/', so plain text
  // order would put `a.lua` ahead of `a/b.lua`. Compared by component, `a` is shorter than `a.lua`
  // and comes first. The guards were created in another order, so the snapshot has to sort.
  EXPECT_EQ(in_progress_files_snapshot(), (std::vector<std::string>{"a/b.lua", "a.lua", "c/x.lua"}));
  {
    // The same file in another spelling is already in progress, so this guard inserts nothing and
    // remembers that.
    InProgressFileGuard again("a\\b.lua");
    EXPECT_FALSE(again.inserted());
  }
  // Had the second guard removed the path on leaving its scope, the file would no longer count as
  // running although guard `b` is still alive.
  EXPECT_TRUE(file_in_progress_on_thread("a/b.lua"));
}

TEST(ContextGuardsTest, EveryPushIsUndoneWhenAFailureUnwinds) {
  try {
    InProgressFileGuard running("f.lua");
    DependencySetGuard deps;
    DeferredFrameGuard frame({"f.lua"}, nullptr, nullptr);
    CollectSlotGuard slot;
    note_dependency_paths({"g.lua"});
    // Throws while one guard of each kind is alive, so the checks after the catch see only what
    // unwinding left behind.
    platform::invariant_stop("boom");
  } catch (const platform::InvariantError&) {
  }
  EXPECT_FALSE(deferred_context_active());
  EXPECT_FALSE(file_in_progress_on_thread("f.lua"));
  EXPECT_EQ(deferred_frame_depth(), 0u);
  // The guard's set is gone: a take now finds the stack empty.
  push_dependency_set();
  note_dependency_paths({"h.lua"});
  EXPECT_TRUE(same_context_paths(take_dependency_set(), context_paths({"h.lua"})));
  // If the guard's set had been left on the stack, this second take would return it, with `g.lua`
  // inside.
  EXPECT_TRUE(take_dependency_set().empty());
}

TEST(ContextGuardsTest, TakingTheDependencySetLeavesNothingToDrop) {
  push_dependency_set();
  note_dependency_paths({"outer.lua"});
  {
    DependencySetGuard deps;
    note_dependency_paths({"inner.lua"});
    // Taking pops the set early, so the guard's destructor has to know there is nothing left for
    // it to drop. Otherwise it would drop the outer set, and the check below would find
    // `outer.lua` gone.
    EXPECT_TRUE(same_context_paths(deps.take(), context_paths({"inner.lua"})));
  }
  EXPECT_TRUE(same_context_paths(take_dependency_set(), context_paths({"outer.lua"})));
}

TEST(ContextBorrowTest, ConflictingBorrowIsAnInvariantStop) {
  // True only for an InvariantError with exactly this message. An operation that goes through, or
  // one that stops for another reason, gives false and fails the expectation.
  const auto stops = [](auto&& op) {
    try {
      op();
    } catch (const platform::InvariantError& e) {
      return e.message() == "already borrowed";
    }
    return false;
  };
  {
    // The flag is false for a shared borrow and true for an exclusive one. Reading beside a reader
    // is allowed; pushing and popping change the frames and must stop.
    MemberBorrow reading(Member::Frames, false);
    EXPECT_TRUE(deferred_frame_check(DeferredKey::name("T"), {}).proceed());  // shared with shared
    EXPECT_TRUE(stops([] { push_deferred_frame({}, nullptr, nullptr); }));
    EXPECT_TRUE(stops([] { pop_deferred_frame(); }));
  }
  {
    MemberBorrow writing(Member::CollectSlot, true);
    // An exclusive borrow shuts out readers too: even asking whether the context is active has to
    // look at the slot.
    EXPECT_TRUE(stops([] { (void)deferred_context_active(); }));
    EXPECT_TRUE(stops([] { MemberBorrow second(Member::CollectSlot, false); }));
  }
  {
    MemberBorrow writing(Member::Dependencies, true);
    EXPECT_TRUE(stops([] { note_dependency_paths({"a.lua"}); }));
  }
  {
    MemberBorrow reading(Member::InProgress, false);
    // The stop comes out of the guard's constructor, so its destructor never runs; the last check
    // of this test confirms that `a.lua` wasn't left marked as running.
    EXPECT_TRUE(stops([] { InProgressFileGuard g("a.lua"); }));
  }
  // Every borrow was given back: the members work again.
  EXPECT_FALSE(deferred_context_active());
  // Push and pop each need the frames exclusively, so they would stop here if the shared borrow
  // above were still held.
  push_deferred_frame({}, nullptr, nullptr);
  pop_deferred_frame();
  EXPECT_FALSE(file_in_progress_on_thread("a.lua"));
}

// Touches the context from a thread_local destroyed after the context record.
struct LateUser {
  std::atomic<int>* outcome = nullptr;  // 1: stopped with "already borrowed"; 2: worked
  ~LateUser() {
    // A null pointer means no test is listening, so the destructor leaves the context alone.
    if (!outcome) return;
    try {
      push_dependency_set();
      outcome->store(2);
    } catch (const platform::InvariantError& e) {
      // The value 3 stands for a stop with another message, so a wrong reason isn't mistaken for
      // the expected one. The exception must not leave the destructor, which would end the
      // program.
      outcome->store(e.message() == "already borrowed" ? 1 : 3);
    }
  }
};

TEST(ContextBorrowTest, UseDuringThreadExitIsAnInvariantStop) {
  std::atomic<int> outcome{0};
  std::thread([&] {
    // Thread-local objects are destroyed in reverse order of construction. Swapping this line with
    // the first use of the context would let `late` run while the record is still alive, and the
    // outcome would be 2.
    thread_local LateUser late;  // constructed first, so destroyed after the record
    late.outcome = &outcome;
    push_dependency_set();  // creates the record
  }).join();
  // Joining waits for the thread's thread-local destructors as well, so the value is final here.
  // It would still be 0 if the destructor had never reported.
  EXPECT_EQ(outcome.load(), 1);
}

TEST(DeferredContextTest, EachThreadHasItsOwnAndFreshStacksNestInIt) {
  DeferredFrameGuard frame({"main.lua"}, nullptr, nullptr);
  push_dependency_set();
  // Starts as true, so the expectation can hold only if the other thread really wrote its answer.
  bool other_active = true;
  std::thread([&] { other_active = deferred_context_active(); }).join();
  EXPECT_FALSE(other_active);

  // A fresh stack segment runs on this thread: same record.
  std::size_t depth_inside = 0;
  // The callback captures nothing and gets its result slot through the void pointer. It both reads
  // and changes the context, to show that either way it reaches the caller's record.
  platform::stack_detail::run_on_fresh_segment(
      [](void* p) {
        *static_cast<std::size_t*>(p) = deferred_frame_depth();
        note_dependency_paths({"noted-deep.lua"});
      },
      &depth_inside);
  // The one frame is `main.lua`, pushed before the stack was switched. A record tied to the stack
  // segment would report 0.
  EXPECT_EQ(depth_inside, 1u);
  // The note made on the fresh segment landed in the set that was opened outside it.
  EXPECT_TRUE(same_context_paths(take_dependency_set(), context_paths({"noted-deep.lua"})));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
