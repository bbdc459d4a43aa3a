// OptionalTextList: the shared runs of blanks and the choice of form on assignment.
#include "engine/annotations/optional_text_list.hpp"

#include <algorithm>
#include <array>

namespace orvane::engine::annotations {

// Supplies the blank lists that a list without its own vector reads through, and picks the form of
// the word on assignment. The shared vectors are built once, on first use, entry i holding i
// blanks, so n must not exceed kMaxBlankRun.
const OptionalTextList::Texts& OptionalTextList::blanks(size_type n) noexcept {
  static const std::array<Texts, kMaxBlankRun + 1> runs = [] {
    std::array<Texts, kMaxBlankRun + 1> made;
    for (size_type i = 0; i < made.size(); ++i) made[i].resize(i);
    return made;
  }();
  return runs[n];
}

std::uintptr_t OptionalTextList::boxed_blanks(size_type n) { return box(Texts(n)); }

void OptionalTextList::drop(const Texts* texts) noexcept { delete texts; }

void OptionalTextList::assign(Texts&& texts) {
  const bool blank_run = texts.size() <= kMaxBlankRun &&
                         std::none_of(texts.begin(), texts.end(), [](const value_type& t) { return t.has_value(); });
  const std::uintptr_t word = blank_run ? (static_cast<std::uintptr_t>(texts.size()) << 1) | (texts.empty() ? 0 : 1)
                                        : box(std::move(texts));
  // The new word exists before the old vector goes, so a failed allocation leaves the list
  // unchanged.
  release();
  word_ = word;
}

}  // namespace orvane::engine::annotations
