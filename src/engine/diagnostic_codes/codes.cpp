// Lookups over the diagnostic code table and the push helpers for rules.
#include "engine/diagnostic_codes/codes.hpp"

#include <algorithm>
#include <utility>

namespace orvane::engine::diagnostic_codes {
namespace {

// Table descriptors sorted by code text, built once.
const std::vector<const DiagnosticCode*>& sorted_codes() {
  // Built on the first call and kept for the process; the pointers stay valid because
  // DIAGNOSTIC_CODES has static storage.
  static const std::vector<const DiagnosticCode*> sorted = [] {
    std::vector<const DiagnosticCode*> v;
    v.reserve(DIAGNOSTIC_CODES.size());
    for (const auto& c : DIAGNOSTIC_CODES) v.push_back(&c);
    std::sort(v.begin(), v.end(),
              [](const DiagnosticCode* a, const DiagnosticCode* b) { return a->code < b->code; });
    return v;
  }();
  return sorted;
}

}  // namespace

std::vector<std::string_view> known_diagnostic_codes() {
  std::vector<std::string_view> out;
  // The lone 1 is for SYNTAX_ERROR_CODE: 82 + 1 + 3 + 22 = 108 names, so the vector never regrows.
  out.reserve(DIAGNOSTIC_CODES.size() + 1 + DIAGNOSTIC_CODE_ALIASES.size() +
              FOREIGN_DIAGNOSTIC_CODES.size());
  for (const auto& c : DIAGNOSTIC_CODES) out.push_back(c.code);
  out.push_back(SYNTAX_ERROR_CODE);
  for (const auto& a : DIAGNOSTIC_CODE_ALIASES) out.push_back(a.alias);
  for (auto f : FOREIGN_DIAGNOSTIC_CODES) out.push_back(f);
  return out;
}

// Binary search over sorted_codes(). The result points into DIAGNOSTIC_CODES, whose entries are
// copies of the constants in `codes`, so compare code texts, not addresses.
const DiagnosticCode* find_diagnostic_code(std::string_view code) {
  const auto& v = sorted_codes();
  auto it = std::lower_bound(v.begin(), v.end(), code,
                             [](const DiagnosticCode* a, std::string_view b) { return a->code < b; });
  // lower_bound stops at the first code not less than the name, which for an unknown name is a
  // neighbour or the end, hence both tests.
  if (it != v.end() && (*it)->code == code) return *it;
  return nullptr;
}

std::span<const std::string_view> diagnostic_code_alias(std::string_view name) {
  for (const auto& a : DIAGNOSTIC_CODE_ALIASES)
    if (a.alias == name) return a.codes;
  return {};
}

bool is_known_diagnostic_code(std::string_view name) {
  if (find_diagnostic_code(name) != nullptr || name == SYNTAX_ERROR_CODE) return true;
  // An empty span means "no alias", so an alias listed with no codes would not be recognised here.
  if (!diagnostic_code_alias(name).empty()) return true;
  return std::find(FOREIGN_DIAGNOSTIC_CODES.begin(), FOREIGN_DIAGNOSTIC_CODES.end(), name) !=
         FOREIGN_DIAGNOSTIC_CODES.end();
}

void push_diagnostic(const DiagnosticCode& code, std::vector<Diagnostic>& out,
                     std::string message, std::uint64_t start, std::uint64_t end) {
  // Positional initialisation follows Diagnostic's field order; start and end share a type, so
  // swapping them would still compile.
  out.push_back(Diagnostic{std::move(message), {}, code.code, start, end, code.severity});
}

void push_diagnostic_with_related(const DiagnosticCode& code, std::vector<Diagnostic>& out,
                                  std::string message, std::uint64_t start, std::uint64_t end,
                                  std::vector<RelatedInfo> related) {
  out.push_back(
      Diagnostic{std::move(message), std::move(related), code.code, start, end, code.severity});
}

}  // namespace orvane::engine::diagnostic_codes
