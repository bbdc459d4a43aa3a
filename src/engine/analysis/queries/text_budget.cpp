// The per-thread count of bytes written by type texts.
#include "engine/analysis/queries/text_budget.hpp"

#include <algorithm>

#include "engine/analysis/queries/type_text.hpp"

namespace orvane::engine::analysis::queries {

namespace {

struct Budget {
  std::size_t open_scopes = 0;
  std::size_t bytes = 0;
};
// Each thread has its own count, so texts written in parallel do not use up each other's budget.
thread_local Budget budget;

}  // namespace

TextBudgetScope::TextBudgetScope() {
  if (budget.open_scopes++ == 0) budget.bytes = 0;
}

TextBudgetScope::~TextBudgetScope() { --budget.open_scopes; }

bool text_budget_spent() { return budget.bytes > TYPE_TEXT_CAP; }

std::size_t text_budget_used() { return budget.bytes; }

// The maximum avoids counting nested text twice: from 100, nested texts reach 140, and the
// finished text of 60 bytes sets 160.
void text_budget_note(std::size_t before, std::size_t size) { budget.bytes = std::max(budget.bytes, before + size); }

}  // namespace orvane::engine::analysis::queries
