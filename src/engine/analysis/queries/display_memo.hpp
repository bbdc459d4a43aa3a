// The display walk's memo: the answers of fresh walks over own expressions of one finished
// analysis, and the record of one walk that proves where a kept answer may stand in for a
// nested walk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

// One analysis's answers, by own expression id. An answer is the walk from an empty
// visited set at depth 0; `lowest` and `highest` bound the ids that walk tried and
// `reach` is how many steps below the expression it went.
struct ExprDisplayMemo {
  struct Entry {
    std::optional<core::ValueType> type;
    std::uint64_t lowest = 0;
    std::uint64_t highest = 0;
    std::uint64_t reach = 0;
  };
  // The kept answers, in the order they were kept, and for each expression id the place of
  // its answer there plus one (0: none): a file's expressions outnumber the answers, and a
  // small slot per id keeps the table one pass reads small.
  std::vector<std::uint32_t> slots;
  std::vector<Entry> kept;
  // The analysis's number of expressions: the slots and the room for answers are made for
  // all of them at the first answer, so a pass that shows no type makes neither.
  std::size_t expr_count = 0;
  const Entry* find(std::uint64_t id) const noexcept {
    return id < slots.size() && slots[id] != 0 ? &kept[slots[id] - 1] : nullptr;
  }
  // The first answer kept for an id stays; one past the room made for the answers is not
  // kept, so views of kept answers never move.
  void keep(std::uint64_t id, Entry&& entry) {
    if (!make_slot(id) || kept.size() == kept.capacity()) return;
    kept.push_back(std::move(entry));
    slots[id] = static_cast<std::uint32_t>(kept.size());
  }
  // The answer of a walk that took the one step at `id` and met nothing.
  void keep_leaf(std::uint64_t id, const std::optional<core::ValueType>& type) {
    if (!make_slot(id) || kept.size() == kept.capacity()) return;
    Entry& entry = kept.emplace_back();
    // The new entry's type is empty: constructed into, not assigned.
    if (type) entry.type.emplace(*type);
    entry.lowest = id;
    entry.highest = id;
    slots[id] = static_cast<std::uint32_t>(kept.size());
  }
  // False when `id` has an answer already.
  bool make_slot(std::uint64_t id) {
    if (id >= slots.size()) [[unlikely]] grow_slots(id);
    return slots[id] == 0;
  }
  void grow_slots(std::uint64_t id);

  // The working lists of the one walk at a time over this memo, kept between walks for their
  // room: most walks take a few steps, and fresh lists would cost more than the steps.
  struct Frame {
    std::uint64_t lowest;
    std::uint64_t highest;
    std::uint64_t deepest;
    std::uint64_t cuts_before;
  };
  struct WalkLists {
    // The ids tried, sorted while few; past that in `tried_many` (inserting into a long
    // sorted list would make a wide walk quadratic).
    std::vector<std::uint64_t> tried;
    std::set<std::uint64_t> tried_many;
    std::vector<Frame> frames;
    std::vector<std::pair<std::uint64_t, Entry>> kept;
    // Ranges of ids left behind by stand-ins (first id, last id), sorted while few; past
    // that in `ranges_many` (first id to last id). Ranges never overlap.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::map<std::uint64_t, std::uint64_t> ranges_many;
    void clear() noexcept {
      tried.clear();
      tried_many.clear();
      frames.clear();
      kept.clear();
      ranges.clear();
      ranges_many.clear();
    }
  };
  WalkLists lists;
};

// For a fresh walk of `parent` over the open memo of `data` on this thread, with no walk
// active: true when each of `children`, shown in order one step below `parent`, shows what
// its own fresh walk showed. Each is stored (with no secret regions in the file), or has a
// kept answer whose tried ids leave out `parent` and the ids of the children before it and
// whose reach the extra step keeps within the depth limit; a reference the stored list
// covers counts as one kept at its own id (it is shown without being kept). False without an
// open memo or when some child has no such answer (it was never shown on its own, or its
// walk was cut).
bool children_show_as_kept(const AnalysisData& data, ExprId parent, std::span<const ExprId> children);

// What `expr_display_type(data, expr)` shows, without its copy where an answer is held
// already (the stored types, the symbol versions, the open memo: none of them moves what it
// holds while the analysis is finished and the memo's scope alive); else the fresh answer,
// put in `fresh`. For the many callers that only test the answer before they use it.
const std::optional<core::ValueType>& expr_display_type_view(const AnalysisData& data, ExprId expr,
                                                             std::optional<core::ValueType>& fresh);

// While alive, `expr_display_type(file, expr)` on this thread answers through one memo
// for `file`. The owner keeps `file` alive and unchanged meanwhile (a diagnostics run does).
// Every answer equals the walk without the memo (see DisplayMemoWalk), so asking about every
// link of an access chain stays linear and shows what it would show unmemoised.
class DisplayMemoScope {
 public:
  explicit DisplayMemoScope(const FileAnalysis& file);
  DisplayMemoScope(const DisplayMemoScope&) = delete;
  DisplayMemoScope& operator=(const DisplayMemoScope&) = delete;
  ~DisplayMemoScope();

  // The memo of the innermost scope on this thread when it is over `data`, else nullptr.
  static ExprDisplayMemo* memo_for(const AnalysisData& data) noexcept;

 private:
  const FileAnalysis& file_;
  ExprDisplayMemo memo_;
  DisplayMemoScope* outer_;
};

// The walk a top-level query runs, active on its thread while it runs. A nested walk
// answers like a fresh one when nothing in it met the visited set or the depth limit:
// those answers are kept. A kept answer stands in for a nested walk when no id it
// tried was tried before in this walk and the depth allows its reach; the ids it
// would have left in the visited set become a tried range, and a later step into
// that range makes the walk conflicted (its caller runs it again without stand-ins).
class DisplayMemoWalk {
 public:
  using Entry = ExprDisplayMemo::Entry;

  // Over `data` with the stored types of `resolved`; steps over other lists take no part.
  DisplayMemoWalk(ExprDisplayMemo& memo, const AnalysisData& data, ResolvedTypeView resolved, bool stand_ins);
  DisplayMemoWalk(const DisplayMemoWalk&) = delete;
  DisplayMemoWalk& operator=(const DisplayMemoWalk&) = delete;
  ~DisplayMemoWalk();

  // The walk active on this thread when it walks `data` with `resolved`, else nullptr.
  // A step over other lists cuts the active walk (its answers are not this walk's).
  static DisplayMemoWalk* active_for(const AnalysisData& data, ResolvedTypeView resolved) noexcept;
  static bool any_active() noexcept;

  // The kept answer standing in for `expr` at `depth`, else none (the walk goes on).
  std::optional<std::optional<core::ValueType>> stand_in(ExprId expr, std::uint64_t depth);
  // Around one step that walks `expr`.
  void enter(ExprId expr, std::uint64_t depth);
  void leave(ExprId expr, std::uint64_t depth, const std::optional<core::ValueType>& shown);
  // The visited set or the depth limit cut the walk, or it went into the store.
  void cut() noexcept { ++cuts_; }

  bool conflicted() const noexcept { return conflicted_; }
  // Keeps the answers of the walk's clean steps, unless it conflicted.
  void commit();

 private:
  using Frame = ExprDisplayMemo::Frame;
  bool tried_within(std::uint64_t lo, std::uint64_t hi) const;
  void note_range(std::uint64_t lo, std::uint64_t hi, std::uint64_t deepest);

  ExprDisplayMemo& memo_;
  const AnalysisData& data_;
  ResolvedTypeView resolved_;
  bool stand_ins_;
  DisplayMemoWalk* outer_;
  bool conflicted_ = false;
  std::uint64_t cuts_ = 0;
  void note_tried(std::uint64_t id);
  // Whether a stand-in's range holds `id`.
  bool in_ranges(std::uint64_t id) const;
  void add_range(std::uint64_t lo, std::uint64_t hi);
  // Borrowed from the memo: the tried ids, the stand-ins' ranges, the open steps and the
  // answers to keep.
  ExprDisplayMemo::WalkLists& lists_;
};

}  // namespace orvane::engine::analysis::queries
