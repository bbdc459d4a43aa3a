// The per-thread count of bytes a type text has written so far: past TYPE_TEXT_CAP
// further nested types are written "?", which bounds texts whose nesting fans out.
#pragma once

#include <cstddef>

namespace orvane::engine::analysis::queries {

// The outermost scope on a thread starts the count at zero; nested texts share it.
class TextBudgetScope {
 public:
  TextBudgetScope();
  ~TextBudgetScope();
  TextBudgetScope(const TextBudgetScope&) = delete;
  TextBudgetScope& operator=(const TextBudgetScope&) = delete;
};

bool text_budget_spent();
std::size_t text_budget_used();
// A text of `size` bytes was written since the count stood at `before`: the count covers
// at least those bytes (the nested texts it was made of are already in it).
void text_budget_note(std::size_t before, std::size_t size);

}  // namespace orvane::engine::analysis::queries
