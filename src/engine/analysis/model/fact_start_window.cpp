// Fact starts from the change journal: a statement's new fact keys without a copy of the
// scope's keys before and after it (which made long runs of facts in one scope quadratic).
#include <array>
#include <stdexcept>
#include <unordered_map>

#include "engine/analysis/model/scope_facts.hpp"

namespace orvane::engine::analysis::model {

std::vector<FactChange>*& active_fact_journal() noexcept {
  thread_local std::vector<FactChange>* journal = nullptr;
  return journal;
}

FactStartWindow::FactStartWindow(ScopeFacts& facts, ScopeIndex scope)
    : facts_(facts), scope_(scope), outer_(active_fact_journal()) {
  if (outer_ == nullptr) active_fact_journal() = &own_;
  mark_ = active_fact_journal()->size();
  if (verify_against_copies) keys_before_ = facts.collect_scope_fact_keys(scope);
}

FactStartWindow::~FactStartWindow() {
  if (outer_ == nullptr) active_fact_journal() = nullptr;
}

namespace {

// Windows with at most this many journal entries keep their first states in a short list.
constexpr std::size_t SHORT_WINDOW = 16;

template <class PerScopeMap>
const void* container_at(const PerScopeMap& map, ScopeIndex scope) {
  auto it = map.find(scope);
  return it == map.end() ? nullptr : &it->second;
}

template <class PerScopeMap, class Key>
bool holds(const PerScopeMap& map, ScopeIndex scope, const Key& key) {
  auto it = map.find(scope);
  return it != map.end() && it->second.contains(key);
}

}  // namespace

void FactStartWindow::close(TextSize offset) {
  if (closed_) return;
  closed_ = true;
  // Most statements change no fact: nothing to record, and no set to build.
  if (!keys_before_ && active_fact_journal()->size() == mark_) return;
  const FactKeySet started = started_keys();
  if (keys_before_) {
    FactKeySet expected;
    for (const FactKey& key : facts_.collect_scope_fact_keys(scope_))
      if (!keys_before_->contains(key)) expected.insert(key);
    if (expected != started) throw std::logic_error("fact journal disagrees with the scope's keys");
  }
  for (const FactKey& key : started) facts_.fact_starts[scope_].insert_or_assign(key, offset);
}

FactKeySet FactStartWindow::started_keys() const {
  FactKeySet started;
  const std::vector<FactChange>& journal = *active_fact_journal();
  if (journal.size() == mark_) return started;
  const ScopeFacts& f = facts_;
  const std::pair<const void*, ScopeFactKind> slots[] = {
      {container_at(f.non_nil, scope_), ScopeFactKind::NonNil},
      {container_at(f.truthy, scope_), ScopeFactKind::Truthy},
      {container_at(f.falsy, scope_), ScopeFactKind::Falsy},
      {container_at(f.narrowed_types, scope_), ScopeFactKind::NarrowedType},
      {container_at(f.excluded_types, scope_), ScopeFactKind::ExcludedType},
      {container_at(f.type_facts, scope_), ScopeFactKind::TypeFact},
  };
  // A slot's changes count from after the last end of an object at its address.
  std::size_t from[6];
  for (std::size_t s = 0; s < 6; ++s) from[s] = mark_;
  for (std::size_t i = mark_; i < journal.size(); ++i) {
    if (!journal[i].destroyed) continue;
    for (std::size_t s = 0; s < 6; ++s)
      if (slots[s].first == journal[i].container) from[s] = i + 1;
  }
  // The first change of a key in the window tells whether it was there when the window opened.
  // A window holds a few changes: their keys are compared in the journal, where they stay
  // put, and a map of key copies is made only for a long window.
  struct First {
    ScopeFactKind kind;
    const FactTarget* target;
    bool was_present;
  };
  std::array<First, SHORT_WINDOW> few;
  std::size_t few_count = 0;
  std::unordered_map<FactKey, bool, FactKeyHash> many;
  const bool short_window = journal.size() - mark_ <= SHORT_WINDOW;
  for (std::size_t i = mark_; i < journal.size(); ++i) {
    const FactChange& change = journal[i];
    if (change.destroyed) continue;
    for (std::size_t s = 0; s < 6; ++s) {
      if (slots[s].first == nullptr || slots[s].first != change.container) continue;
      if (i < from[s]) break;
      const ScopeFactKind kind = slots[s].second;
      if (!short_window) {
        many.try_emplace(FactKey{kind, change.key}, change.was_present);
        break;
      }
      bool seen = false;
      for (std::size_t k = 0; k < few_count && !seen; ++k) seen = few[k].kind == kind && *few[k].target == change.key;
      if (!seen) few[few_count++] = First{kind, &change.key, change.was_present};
      break;
    }
  }
  auto start_if_present = [&](ScopeFactKind kind, const FactTarget& target) {
    bool present = false;
    switch (kind) {
      case ScopeFactKind::NonNil: present = holds(f.non_nil, scope_, target); break;
      case ScopeFactKind::Truthy: present = holds(f.truthy, scope_, target); break;
      case ScopeFactKind::Falsy: present = holds(f.falsy, scope_, target.root()); break;
      case ScopeFactKind::NarrowedType: present = holds(f.narrowed_types, scope_, target); break;
      case ScopeFactKind::ExcludedType: present = holds(f.excluded_types, scope_, target); break;
      case ScopeFactKind::TypeFact: present = holds(f.type_facts, scope_, target.root()); break;
    }
    if (present) started.insert(FactKey{kind, target});
  };
  for (std::size_t k = 0; k < few_count; ++k)
    if (!few[k].was_present) start_if_present(few[k].kind, *few[k].target);
  for (const auto& [key, was_present] : many)
    if (!was_present) start_if_present(key.kind, key.target);
  return started;
}

}  // namespace orvane::engine::analysis::model
