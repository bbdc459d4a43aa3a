// The thread's deferred context: in-progress files, dependency stack, frame stack and collect slot.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/path_ids.hpp"

namespace orvane::engine::analysis::deferred {

// One file analysis that a writer analysis runs on this thread.
struct DeferredFrame {
  std::vector<std::string> files;
  std::vector<std::pair<DeferredKey, DeferredQuery>> requests;  // answered from `iteration`, each once
  std::shared_ptr<const CycleIteration> iteration;             // fixpoint groups only
  std::shared_ptr<const WriterGroupScope> scope;               // absent for method-type frames
};

// How the innermost frame classifies a key.
struct FrameCheck {
  enum class Kind : std::uint8_t { Proceed, InIteration, Cycle };
  Kind kind = Kind::Proceed;
  std::shared_ptr<const CycleIteration> iteration;  // set for InIteration

  bool proceed() const noexcept { return kind == Kind::Proceed; }
  bool in_iteration() const noexcept { return kind == Kind::InIteration; }
  bool cycle() const noexcept { return kind == Kind::Cycle; }
};

// The operations copy out and never hand a reference into a stack across a call: a fresh
// stack segment runs on the same thread, so a nested analysis works on this same record.

// ---- queries

// The collect slot is open, or a frame is pushed.
bool deferred_context_active();
bool file_in_progress_on_thread(std::string_view path);
// A request for the key gets no answer only because this analysis runs before its answer
// exists: the collect slot is open, or the key belongs to the innermost frame's iteration
// and the iteration has no answer for it yet.
bool answer_withheld_on_thread(const DeferredKey& key);
// The in-progress set, sorted in path order.
std::vector<std::string> in_progress_files_snapshot();
// The usability rule of a cached entry on this thread; `excluded` may be null.
bool entry_usable_on_thread(const std::vector<std::string>& in_progress, const PathSet& depends_on,
                            const PathSet* excluded);
// The same rule for a cached entry whose dependencies are sorted ids read through `paths`.
bool entry_usable_on_thread(const std::vector<std::string>& in_progress, const PathIds::Reader& paths,
                            std::span<const std::uint32_t> depends_on, const PathSet* excluded);

// ---- in-progress set (the writer-file analysis only)

// False when the path was already in progress.
bool insert_in_progress_file(std::string path);
void remove_in_progress_file(std::string_view path);

// ---- dependency stack

void push_dependency_set();
// The innermost set, removed; empty when the stack is.
PathSet take_dependency_set();
void drop_dependency_set();
void note_dependency_paths(const std::vector<std::string>& paths);
void note_entry_dependencies(const PathSet& depends_on);
void note_entry_dependencies(const PathIds::Reader& paths, std::span<const std::uint32_t> depends_on);

// ---- frame stack

void push_deferred_frame(std::vector<std::string> files, std::shared_ptr<const CycleIteration> iteration,
                         std::shared_ptr<const WriterGroupScope> scope);
void pop_deferred_frame();
FrameCheck deferred_frame_check(const DeferredKey& key, const std::vector<std::string>& key_files);
// The innermost frame's scope; null without a frame or scope.
std::shared_ptr<const WriterGroupScope> innermost_frame_scope();
// Appends the request to the innermost frame unless an equal one is there; nothing without a frame.
void record_frame_request(const DeferredKey& key, const DeferredQuery& query);
// A copy of the innermost frame's requests; empty without a frame.
std::vector<std::pair<DeferredKey, DeferredQuery>> innermost_frame_requests();
std::size_t deferred_frame_depth();

// ---- collect slot

void open_collect_slot();
// Moves the list out and closes the slot; empty when it was closed.
std::vector<DeferredKey> take_collect_slot();
// Appends the key when the slot is open; false when it is closed.
bool append_to_collect_slot(const DeferredKey& key);
void clear_collect_slot();

// ---- guards: each push is popped on every way out
// A stop in a guard's pop gives way to a failure already unwinding; otherwise it propagates.
class DependencySetGuard {
 public:
  DependencySetGuard();
  ~DependencySetGuard() noexcept(false);
  DependencySetGuard(const DependencySetGuard&) = delete;
  DependencySetGuard& operator=(const DependencySetGuard&) = delete;
  // Takes the innermost set; the guard then drops nothing.
  PathSet take();

 private:
  int exceptions_at_entry_;
  bool open_ = true;
};

class DeferredFrameGuard {
 public:
  DeferredFrameGuard(std::vector<std::string> files, std::shared_ptr<const CycleIteration> iteration,
                     std::shared_ptr<const WriterGroupScope> scope);
  ~DeferredFrameGuard() noexcept(false);
  DeferredFrameGuard(const DeferredFrameGuard&) = delete;
  DeferredFrameGuard& operator=(const DeferredFrameGuard&) = delete;

 private:
  int exceptions_at_entry_;
};

class CollectSlotGuard {
 public:
  CollectSlotGuard();
  ~CollectSlotGuard() noexcept(false);
  CollectSlotGuard(const CollectSlotGuard&) = delete;
  CollectSlotGuard& operator=(const CollectSlotGuard&) = delete;
  std::vector<DeferredKey> take() { return take_collect_slot(); }

 private:
  int exceptions_at_entry_;
};

// Marks a file in progress for the guard's life; `inserted()` is false when it already was
// (and then the guard removes nothing).
class InProgressFileGuard {
 public:
  explicit InProgressFileGuard(std::string path);
  ~InProgressFileGuard() noexcept(false);
  InProgressFileGuard(const InProgressFileGuard&) = delete;
  InProgressFileGuard& operator=(const InProgressFileGuard&) = delete;
  bool inserted() const noexcept { return inserted_; }

 private:
  std::string path_;
  int exceptions_at_entry_;
  bool inserted_ = false;
};

// ---- borrow states, for steps that read a member across several calls

namespace thread_context_detail {

enum class Member : std::uint8_t { InProgress, Dependencies, Frames, CollectSlot };

// Holds a shared (or exclusive) borrow of one member for its life; a conflicting borrow
// or a use during thread exit stops with "already borrowed".
class MemberBorrow {
 public:
  MemberBorrow(Member member, bool exclusive);
  ~MemberBorrow();
  MemberBorrow(const MemberBorrow&) = delete;
  MemberBorrow& operator=(const MemberBorrow&) = delete;

 private:
  std::int32_t* state_;
  bool exclusive_;
};

}  // namespace thread_context_detail

}  // namespace orvane::engine::analysis::deferred
