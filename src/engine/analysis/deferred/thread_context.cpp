// The thread's deferred context: one thread_local record whose members carry borrow states.
#include "engine/analysis/deferred/thread_context.hpp"

#include <algorithm>
#include <exception>
#include <optional>

#include "core/path_key.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

// Borrow state of one member: 0 free, n > 0 shared borrows, -1 exclusive.
template <class T>
struct ContextMember {
  T value{};
  std::int32_t borrow = 0;
};

// Trivially destructible, so it stays readable while the record below is destroyed
// at thread exit (and after).
thread_local bool thread_context_gone = false;

// Borrows are tracked per member, so holding one on `frames` does not hinder work on
// `dependencies`, `in_progress` or `collect`.
struct ThreadContextRecord {
  ContextMember<PathSet> in_progress;
  ContextMember<std::vector<PathSet>> dependencies;
  ContextMember<std::vector<DeferredFrame>> frames;
  ContextMember<std::optional<std::vector<DeferredKey>>> collect;

  ThreadContextRecord() = default;
  ThreadContextRecord(const ThreadContextRecord&) = delete;
  ThreadContextRecord& operator=(const ThreadContextRecord&) = delete;
  // The destructor body runs before the members are destroyed, so the flag is already set while
  // their values are torn down. An operation reached from that teardown stops in thread_record
  // instead of touching a half-destroyed member.
  ~ThreadContextRecord() { thread_context_gone = true; }
};

[[noreturn]] void stop_already_borrowed() { platform::invariant_stop("already borrowed"); }

ThreadContextRecord& thread_record() {
  // The flag is tested before the declaration of `record`, so a call during or after thread exit
  // never reaches the destroyed object. Otherwise the first call on a thread constructs the
  // record.
  if (thread_context_gone) [[unlikely]] stop_already_borrowed();
  thread_local ThreadContextRecord record;
  return record;
}

class SharedBorrow {
 public:
  explicit SharedBorrow(std::int32_t& state) : state_(state) {
    // Shared borrows nest: a state of 2 becomes 3, and a negative state refuses. The test comes
    // before the increment, so when the stop throws, no object exists, no destructor runs and the
    // state stays as its holder left it.
    if (state_ < 0) [[unlikely]] stop_already_borrowed();
    ++state_;
  }
  ~SharedBorrow() { --state_; }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;

 private:
  std::int32_t& state_;
};

class ExclusiveBorrow {
 public:
  explicit ExclusiveBorrow(std::int32_t& state) : state_(state) {
    // Readers conflict here as well as another exclusive holder, so an operation that changes a
    // member cannot start while an outer step still reads it.
    if (state_ != 0) [[unlikely]] stop_already_borrowed();
    state_ = -1;
  }
  // Writing 0 is an exact undo, because the constructor accepted no other starting state.
  ~ExclusiveBorrow() { state_ = 0; }
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

 private:
  std::int32_t& state_;
};

// Compares pair by pair with path_key_equal rather than string equality. An empty list on either
// side intersects nothing.
bool frame_paths_intersect(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& x) {
    return std::any_of(b.begin(), b.end(), [&](const std::string& y) { return core::path_key_equal(x, y); });
  });
}

// Runs a guard's pop; a stop while another failure unwinds must not end the process,
// so it gives way to the failure already under way.
template <class Pop>
void pop_in_destructor(int exceptions_at_entry, Pop&& pop) {
  try {
    pop();
  } catch (const platform::InvariantError&) {
    // The InvariantError being handled here no longer counts as uncaught, so the number covers
    // other failures alone. A guard built with 0 in flight and left normally sees 0 <= 0 and
    // rethrows; left by unwinding, it sees 1 > 0 and swallows the stop. Comparing with the count
    // at entry rather than with 0 keeps this right for a guard built while a failure already
    // unwinds: 1 <= 1 still rethrows.
    if (std::uncaught_exceptions() <= exceptions_at_entry) throw;
  }
}

}  // namespace

// ---- queries

bool deferred_context_active() {
  ThreadContextRecord& record = thread_record();
  // Both states are tested before either value is read, so an exclusive borrow on `frames` stops
  // the call even when the collect slot is open. No counter is raised, since nothing called
  // between the test and the return could take a borrow on this record.
  if (record.collect.borrow < 0 || record.frames.borrow < 0) [[unlikely]] stop_already_borrowed();
  return record.collect.value.has_value() || !record.frames.value.empty();
}

bool file_in_progress_on_thread(std::string_view path) {
  ThreadContextRecord& record = thread_record();
  SharedBorrow borrow(record.in_progress.borrow);
  return record.in_progress.value.contains(path);
}

std::vector<std::string> in_progress_files_snapshot() {
  ThreadContextRecord& record = thread_record();
  SharedBorrow borrow(record.in_progress.borrow);
  std::vector<std::string> files(record.in_progress.value.begin(), record.in_progress.value.end());
  // The order comes from path_key_compare, so the result does not depend on how the set iterates.
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return core::path_key_compare(a, b) < 0; });
  return files;
}

namespace {

// Common rule behind both entry_usable_on_thread overloads: the files recorded with the entry must
// match the files running now that it depends on, leaving out the excluded ones. With a, b and c
// running, an entry depending on a and c, and c excluded, the count is 1: a recorded list of just
// a is usable, an empty list is not, and a list of a and c fails because c is excluded.
template <class DependsOn>
bool entry_usable_with(const std::vector<std::string>& in_progress, const DependsOn& depends_on,
                       const PathSet* excluded) {
  ThreadContextRecord& record = thread_record();
  // Held while `depends_on` runs, so the predicate may read the in-progress set but not change it.
  SharedBorrow borrow(record.in_progress.borrow);
  const PathSet& running = record.in_progress.value;
  // With nothing running, an entry matches just when it recorded nothing; its dependencies need
  // not be looked at.
  if (running.empty()) return in_progress.empty();
  const bool has_excluded = excluded != nullptr && !excluded->empty();
  for (const std::string& path : in_progress) {
    if (!running.contains(path)) return false;
    if (has_excluded && excluded->contains(path)) return false;
  }
  std::size_t count = 0;
  for (const std::string& path : running) {
    if (has_excluded && excluded->contains(path)) continue;
    if (depends_on(path)) ++count;
  }
  // Comparing counts instead of sets relies on `in_progress` holding no duplicates and listing
  // just files the entry depends on. The first loop has already shown that its paths are running
  // and not excluded.
  return count == in_progress.size();
}

}  // namespace

bool entry_usable_on_thread(const std::vector<std::string>& in_progress, const PathSet& depends_on,
                            const PathSet* excluded) {
  return entry_usable_with(in_progress, [&](const std::string& path) { return depends_on.contains(path); }, excluded);
}

bool entry_usable_on_thread(const std::vector<std::string>& in_progress, const PathIds::Reader& paths,
                            std::span<const std::uint32_t> depends_on, const PathSet* excluded) {
  return entry_usable_with(
      in_progress,
      [&](const std::string& path) {
        // A path the reader has no id for cannot be among the entry's ids, so it counts as no
        // dependency.
        const std::optional<std::uint32_t> id = paths.find(path);
        return id && ids_contain(depends_on, *id);
      },
      excluded);
}

// ---- in-progress set

bool insert_in_progress_file(std::string path) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.in_progress.borrow);
  // The result tells the caller whether it owns the mark; InProgressFileGuard uses it to decide
  // whether to remove the path later.
  return record.in_progress.value.insert(std::move(path)).second;
}

void remove_in_progress_file(std::string_view path) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.in_progress.borrow);
  auto it = record.in_progress.value.find(path);
  // Removing a path that is not in the set does nothing.
  if (it != record.in_progress.value.end()) record.in_progress.value.erase(it);
}

// ---- dependency stack

void push_dependency_set() {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.dependencies.borrow);
  // Sets on this stack are independent. Neither taking nor dropping one merges its paths into the
  // set beneath, so an outer analysis learns of them only when they are noted again after the
  // inner set is gone.
  record.dependencies.value.emplace_back();
}

PathSet take_dependency_set() {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.dependencies.borrow);
  auto& stack = record.dependencies.value;
  // An empty result does not tell an empty stack from an innermost set in which nothing was noted.
  if (stack.empty()) return {};
  PathSet innermost = std::move(stack.back());
  stack.pop_back();
  return innermost;
}

void drop_dependency_set() {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.dependencies.borrow);
  if (!record.dependencies.value.empty()) record.dependencies.value.pop_back();
}

void note_dependency_paths(const std::vector<std::string>& paths) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.dependencies.borrow);
  auto& stack = record.dependencies.value;
  // Paths go to the innermost set alone; with no set open they are discarded, so callers need not
  // check first.
  if (stack.empty()) return;
  PathSet& innermost = stack.back();
  // Look first: re-noting known files allocates nothing.
  for (const std::string& path : paths) {
    if (!innermost.contains(path)) innermost.insert(path);
  }
}

void note_entry_dependencies(const PathSet& depends_on) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.dependencies.borrow);
  auto& stack = record.dependencies.value;
  if (stack.empty()) return;
  PathSet& innermost = stack.back();
  for (const std::string& path : depends_on) {
    if (!innermost.contains(path)) innermost.insert(path);
  }
}

void note_entry_dependencies(const PathIds::Reader& paths, std::span<const std::uint32_t> depends_on) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.dependencies.borrow);
  auto& stack = record.dependencies.value;
  if (stack.empty()) return;
  PathSet& innermost = stack.back();
  for (const std::uint32_t id : depends_on) {
    // Ids are turned back into paths before they are stored, so one set can collect from this
    // overload and from the path-based ones without duplicates.
    const std::string& path = paths.path(id);
    if (!innermost.contains(path)) innermost.insert(path);
  }
}

// ---- frame stack

void push_deferred_frame(std::vector<std::string> files, std::shared_ptr<const CycleIteration> iteration,
                         std::shared_ptr<const WriterGroupScope> scope) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.frames.borrow);
  // The empty braces are the request list: a new frame starts with none, and record_frame_request
  // fills it while the frame is innermost.
  record.frames.value.push_back(DeferredFrame{std::move(files), {}, std::move(iteration), std::move(scope)});
}

void pop_deferred_frame() {
  ThreadContextRecord& record = thread_record();
  // Declared outside the block below so that it outlives the borrow. Were the last owner of an
  // iteration or scope released under the borrow, a frame operation run by that release would
  // stop.
  std::optional<DeferredFrame> popped;
  {
    ExclusiveBorrow borrow(record.frames.borrow);
    if (record.frames.value.empty()) return;
    popped = std::move(record.frames.value.back());
    record.frames.value.pop_back();
  }
  // `popped` (and the shared records it holds) goes here, with the stack free again.
}

// Only the innermost frame is consulted, and the order of the tests decides the result. A name key
// in the frame's iteration is InIteration even if its files overlap the frame's. For any other key
// the overlap comes first and gives Cycle; without overlap, membership in the iteration gives
// InIteration. A key matching neither test may proceed, as may every key when no frame is pushed.
FrameCheck deferred_frame_check(const DeferredKey& key, const std::vector<std::string>& key_files) {
  ThreadContextRecord& record = thread_record();
  SharedBorrow borrow(record.frames.borrow);
  if (record.frames.value.empty()) return {};
  const DeferredFrame& top = record.frames.value.back();
  const bool in_keys = top.iteration &&
                       std::any_of(top.iteration->keys.begin(), top.iteration->keys.end(),
                                   [&](const DeferredKey& k) { return k == key; });
  if (in_keys && key.is_name()) return {FrameCheck::Kind::InIteration, top.iteration};
  // A file key among the group's keys whose file this frame analyses is still a cycle.
  if (frame_paths_intersect(key_files, top.files)) return {FrameCheck::Kind::Cycle, nullptr};
  // Reached by keys that are in the iteration but are not names, once the file overlap has been
  // ruled out. The result holds its own pointer to the iteration, so it remains usable after the
  // frame is popped.
  if (in_keys) return {FrameCheck::Kind::InIteration, top.iteration};
  return {};
}

bool answer_withheld_on_thread(const DeferredKey& key) {
  ThreadContextRecord& record = thread_record();
  {
    // This borrow ends with the block, before the frame stack is borrowed. An open slot settles
    // the answer whatever the frames hold.
    SharedBorrow borrow(record.collect.borrow);
    if (record.collect.value) return true;
  }
  SharedBorrow borrow(record.frames.borrow);
  if (record.frames.value.empty()) return false;
  const std::shared_ptr<const CycleIteration>& iteration = record.frames.value.back().iteration;
  // A key outside the innermost frame's iteration is not withheld, even if an outer frame's
  // iteration contains it.
  if (!iteration || std::find(iteration->keys.begin(), iteration->keys.end(), key) == iteration->keys.end())
    return false;
  // An iteration that has no answer table yet withholds its keys just like one whose table lacks
  // this key.
  return !iteration->answers || !iteration->answers->get(key);
}

std::shared_ptr<const WriterGroupScope> innermost_frame_scope() {
  ThreadContextRecord& record = thread_record();
  SharedBorrow borrow(record.frames.borrow);
  if (record.frames.value.empty()) return nullptr;
  // The returned pointer shares ownership, so the scope stays alive for the caller even after the
  // frame is popped.
  return record.frames.value.back().scope;
}

void record_frame_request(const DeferredKey& key, const DeferredQuery& query) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.frames.borrow);
  if (record.frames.value.empty()) return;
  auto& requests = record.frames.value.back().requests;
  // Key and query are compared together: the same key with a different query is a separate
  // request. The list keeps the order of first requests, and the scan is linear in its length.
  const bool known = std::any_of(requests.begin(), requests.end(),
                                 [&](const auto& r) { return r.first == key && r.second == query; });
  if (!known) requests.emplace_back(key, query);
}

std::vector<std::pair<DeferredKey, DeferredQuery>> innermost_frame_requests() {
  ThreadContextRecord& record = thread_record();
  SharedBorrow borrow(record.frames.borrow);
  if (record.frames.value.empty()) return {};
  return record.frames.value.back().requests;
}

std::size_t deferred_frame_depth() {
  ThreadContextRecord& record = thread_record();
  SharedBorrow borrow(record.frames.borrow);
  return record.frames.value.size();
}

// ---- collect slot

void open_collect_slot() {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.collect.borrow);
  // There is one slot, not a stack of them: emplacing into an open slot discards the keys gathered
  // so far and starts an empty list.
  record.collect.value.emplace();
}

std::vector<DeferredKey> take_collect_slot() {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.collect.borrow);
  std::vector<DeferredKey> keys;
  if (record.collect.value) keys = std::move(*record.collect.value);
  // Moving the list out leaves the optional engaged, so the reset is what closes the slot. Without
  // it append_to_collect_slot would go on accepting keys.
  record.collect.value.reset();
  return keys;
}

bool append_to_collect_slot(const DeferredKey& key) {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.collect.borrow);
  // A closed slot differs from an open, empty one: the first refuses the key, the second takes it.
  // Repeated keys are kept, in the order they arrive.
  if (!record.collect.value) return false;
  record.collect.value->push_back(key);
  return true;
}

void clear_collect_slot() {
  ThreadContextRecord& record = thread_record();
  ExclusiveBorrow borrow(record.collect.borrow);
  record.collect.value.reset();
}

// ---- guards

DependencySetGuard::DependencySetGuard() : exceptions_at_entry_(std::uncaught_exceptions()) {
  // If the push stops, construction fails and the destructor does not run, so nothing is popped
  // that was not pushed.
  push_dependency_set();
}

DependencySetGuard::~DependencySetGuard() noexcept(false) {
  if (open_) pop_in_destructor(exceptions_at_entry_, [] { drop_dependency_set(); });
}

PathSet DependencySetGuard::take() {
  // After the first call the guard owns nothing, so a second call returns an empty set and leaves
  // the outer sets in place. The first call takes whichever set is innermost, so guards created
  // later must have ended by then.
  if (!open_) return {};
  open_ = false;
  return take_dependency_set();
}

DeferredFrameGuard::DeferredFrameGuard(std::vector<std::string> files, std::shared_ptr<const CycleIteration> iteration,
                                       std::shared_ptr<const WriterGroupScope> scope)
    : exceptions_at_entry_(std::uncaught_exceptions()) {
  push_deferred_frame(std::move(files), std::move(iteration), std::move(scope));
}

DeferredFrameGuard::~DeferredFrameGuard() noexcept(false) {
  // Pops whichever frame is on top, not a remembered one, so these guards must end in the reverse
  // order of their creation, as nested blocks do.
  pop_in_destructor(exceptions_at_entry_, [] { pop_deferred_frame(); });
}

CollectSlotGuard::CollectSlotGuard() : exceptions_at_entry_(std::uncaught_exceptions()) { open_collect_slot(); }

CollectSlotGuard::~CollectSlotGuard() noexcept(false) {
  // Needs no flag for an earlier take(): clearing a slot that is already closed changes nothing.
  pop_in_destructor(exceptions_at_entry_, [] { clear_collect_slot(); });
}

InProgressFileGuard::InProgressFileGuard(std::string path)
    : path_(std::move(path)), exceptions_at_entry_(std::uncaught_exceptions()) {
  // The path is passed as a copy because the destructor needs path_ to remove the same entry.
  inserted_ = insert_in_progress_file(path_);
}

InProgressFileGuard::~InProgressFileGuard() noexcept(false) {
  // A nested guard for a file already in progress leaves the mark to the guard that set it;
  // removing it here would end the outer one's mark early.
  if (inserted_) pop_in_destructor(exceptions_at_entry_, [this] { remove_in_progress_file(path_); });
}

// ---- borrows held across several calls

namespace thread_context_detail {

// Does what SharedBorrow and ExclusiveBorrow do, with member and mode chosen at run time. While a
// shared borrow of Frames is held, deferred_frame_depth still works but push_deferred_frame stops.
// state_ points into the constructing thread's record, so the borrow must end on that thread.
MemberBorrow::MemberBorrow(Member member, bool exclusive) : exclusive_(exclusive) {
  ThreadContextRecord& record = thread_record();
  switch (member) {
    case Member::InProgress: state_ = &record.in_progress.borrow; break;
    case Member::Dependencies: state_ = &record.dependencies.borrow; break;
    case Member::Frames: state_ = &record.frames.borrow; break;
    case Member::CollectSlot: state_ = &record.collect.borrow; break;
  }
  if (exclusive_ ? *state_ != 0 : *state_ < 0) stop_already_borrowed();
  *state_ = exclusive_ ? -1 : *state_ + 1;
}

// Undoes the constructor's change: an exclusive borrow returns the state to 0, a shared one gives
// back its single count and leaves other readers counted.
MemberBorrow::~MemberBorrow() { *state_ = exclusive_ ? 0 : *state_ - 1; }

}  // namespace thread_context_detail

}  // namespace orvane::engine::analysis::deferred
