// The per-pass memo of name lookups, kept under the scope whose walk answers.
#include "engine/diagnostics/shared_name_lookups.hpp"

#include <algorithm>
#include <bit>
#include <string_view>
#include <utility>

#include "core/text_equal.hpp"
#include "engine/analysis/name_text_lookup.hpp"
#include "engine/analysis/names.hpp"

namespace orvane::engine::diagnostics {

using analysis::ScopeIndex;
using analysis::SymbolIndex;

NameLookups::NameLookups(const analysis::AnalysisData& data) : data_(data) {
  constexpr std::uint64_t UNKNOWN = ~std::uint64_t{0};
  const std::size_t count = data.scopes.size();
  stops_.assign(count, UNKNOWN);
  // Each chain is followed up to a scope already placed or one that stops, and every scope
  // passed takes that answer, so the whole list costs one step per scope.
  std::vector<std::uint64_t> passed;
  for (std::size_t first = 0; first < count; ++first) {
    if (stops_[first] != UNKNOWN) continue;
    passed.clear();
    std::uint64_t current = first;
    std::uint64_t stop = first;
    for (std::size_t limit = count + 1;; --limit) {
      if (limit == 0) {
        // A parent loop of scopes that declare nothing: each keeps its own walk.
        for (const std::uint64_t s : passed) stops_[s] = s;
        passed.clear();
        stop = first;
        break;
      }
      if (current < count && stops_[current] != UNKNOWN) {
        stop = stops_[current];
        break;
      }
      const analysis::Scope* const s = current < count ? data.scopes.find(current) : nullptr;
      if (!s || current == 0 || !s->symbols.empty() || !s->parent || s->parent->is_global()) {
        stop = current;
        break;
      }
      passed.push_back(current);
      current = s->parent->value();
    }
    for (const std::uint64_t s : passed) stops_[s] = stop;
    if (stops_[first] == UNKNOWN) stops_[first] = stop;
  }
}

ScopeIndex NameLookups::stop_of(ScopeIndex scope) const {
  if (scope.is_global() || scope.value() >= stops_.size()) return scope;
  return ScopeIndex(stops_[scope.value()]);
}

namespace {

// A kept walk's place in the table: the name's own hash mixed with the scope.
std::size_t slot_hash(std::size_t text_hash, std::uint64_t scope) noexcept {
  return text_hash ^ static_cast<std::size_t>(scope * 0x9e3779b97f4a7c15ull >> 32);
}

}  // namespace

void NameLookups::grow() {
  // First sized for about two kept walks per scope (what files that read names show), so a
  // large file does not rebuild the table through every doubling on its way there.
  const std::size_t first = std::bit_ceil(std::max<std::size_t>(256, data_.scopes.size() * 4));
  places_.assign(places_.empty() ? first : places_.size() * 2, 0);
  // The walks fill at most half the table: room for them all until the next growth.
  kept_.reserve(places_.size() / 2);
  const std::size_t mask = places_.size() - 1;
  for (std::size_t k = 0; k < kept_.size(); ++k) {
    std::size_t i = slot_hash(kept_[k].text_hash, kept_[k].scope) & mask;
    while (places_[i] != 0) i = (i + 1) & mask;
    places_[i] = static_cast<std::uint32_t>(k + 1);
  }
}

// In line in both callers: every name read of the rules that share the memo comes here.
[[gnu::always_inline]] inline const NameLookups::Slot& NameLookups::kept(std::string_view name, ScopeIndex scope) {
  const ScopeIndex stop = stop_of(scope);
  const std::size_t text_hash = analysis::hash_name_text(name);
  // Only a new walk fills the table, so only a walk makes it grow; the first one makes it.
  if (places_.empty()) return walk(name, stop, text_hash, 0);
  const std::size_t mask = places_.size() - 1;
  std::size_t i = slot_hash(text_hash, stop.value()) & mask;
  for (; places_[i] != 0; i = (i + 1) & mask) {
    const Slot& slot = kept_[places_[i] - 1];
    // The lengths already match: the text is compared in line, not through a memcmp call.
    if (slot.text_hash == text_hash && slot.scope == stop.value() && slot.length == name.size() &&
        core::equal_texts_of_size(slot.name, name.data(), name.size()))
      return slot;
  }
  return walk(name, stop, text_hash, i);
}

const NameLookups::Slot& NameLookups::walk(std::string_view name, ScopeIndex stop, std::size_t text_hash,
                                           std::size_t place) {
  if ((kept_.size() + 1) * 2 > places_.size()) {
    // The place found before is in the old table: the name's first empty one in the new.
    grow();
    const std::size_t mask = places_.size() - 1;
    for (place = slot_hash(text_hash, stop.value()) & mask; places_[place] != 0; place = (place + 1) & mask) {
    }
  }
  Slot& slot = kept_.emplace_back();
  places_[place] = static_cast<std::uint32_t>(kept_.size());
  slot.scope = stop.value();
  slot.name = name.data();
  slot.length = name.size();
  slot.text_hash = text_hash;
  slot.symbol = analysis::lookup_name_text(data_, name, text_hash, stop);
  if (slot.symbol && !slot.symbol->is_global() && data_.local_symbols.contains(*slot.symbol)) {
    // A local counts from its first definition on: before its first version's start only
    // the walk tells (an empty list never counts).
    const analysis::Symbol& symbol = data_.symbol(*slot.symbol);
    slot.defined_from = symbol.versions.empty() ? ~std::uint64_t{0} : symbol.versions.front().def.start;
  }
  return slot;
}

std::optional<SymbolIndex> NameLookups::from(std::string_view name, ScopeIndex scope) {
  return kept(name, scope).symbol;
}

std::optional<SymbolIndex> NameLookups::at(std::string_view name, ScopeIndex scope, analysis::TextSize offset) {
  const Slot& slot = kept(name, scope);
  if (!slot.symbol || offset >= slot.defined_from) return slot.symbol;
  return analysis::lookup_name_text_at(data_, name, slot.text_hash, scope, offset);
}

std::shared_ptr<NameLookups> name_lookups(const analysis::FileAnalysis& file) {
  return SharedNameLookups::shared(file,
                                   [](const analysis::FileAnalysis& f) { return std::make_shared<NameLookups>(f); });
}

}  // namespace orvane::engine::diagnostics
