// Sort-text groups, the deprecation tag and the stable order of completion items.
#include "engine/analysis/queries/completion/item_conventions.hpp"

#include <algorithm>

#include "engine/analysis/queries/stub_deprecation.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Gives completion items their sort text, tag and order, and reads and matches the typed word. A
// group digit put before the name makes a bytewise comparison order groups first and names second:
// a local `_x` becomes "1_x", a global `print` becomes "2print". Typed word and candidate names
// are folded by the same ASCII rule, so they can be compared byte by byte.
std::string grouped_sort_text(char group, char underscore_group, std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  out += !name.empty() && name.front() == '_' ? underscore_group : group;
  out += name;
  return out;
}

}  // namespace

std::string local_sort_text(std::string_view name) { return grouped_sort_text('0', '1', name); }
std::string global_sort_text(std::string_view name) { return grouped_sort_text('2', '3', name); }

std::optional<std::vector<CompletionItemTag>> deprecated_tags(const AnalysisData& data,
                                                              const core::ValueType* type) {
  if (!type || type->kind() != core::TypeKind::Function) return std::nullopt;
  const std::optional<FunctionIndex> id = type->function_index();
  if (!id || !data.function(*id).deprecated || stub_deprecation_exempt(data, *id)) return std::nullopt;
  return std::vector{CompletionItemTag::Deprecated};
}

void sort_by_sort_text(std::vector<CompletionItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const CompletionItem& a, const CompletionItem& b) {
    // Testing `b` first makes two items without a sort text equal, as the strict ordering that
    // stable_sort requires demands.
    if (!b.sort_text) return false;
    if (!a.sort_text) return true;
    return *a.sort_text < *b.sort_text;
  });
}

bool matches_lower_prefix(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = name[i];
    // Only the name is folded, so a prefix holding an upper-case ASCII letter matches nothing.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

TypedWord typed_word_before(std::string_view source, TextSize offset) {
  TypedWord word;
  TextSize start = offset;
  while (start > 0 && start <= source.size() && is_identifier_byte(source[start - 1])) --start;
  // For `foo.Bar` and offset 7 the walk stops at the dot, giving start 4 and prefix "bar". An
  // offset past the source skips the walk, so start equals offset and the loop below reads no
  // byte.
  word.start = start;
  word.prefix.reserve(offset - start);
  for (TextSize i = start; i < offset; ++i) {
    char c = source[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    word.prefix += c;
  }
  return word;
}

std::optional<ScopeIndex> completion_scope_at(const AnalysisData& data, TextSize position) {
  if (const std::optional<ScopeIndex> scope = innermost_scope_at(data, position)) return scope;
  if (data.scopes.empty()) return std::nullopt;
  return ScopeIndex(0);
}

}  // namespace orvane::engine::analysis::queries
