// Global names offered as members after `_G.` or `_G:`.
#include "engine/analysis/queries/completion/global_members.hpp"

#include <string>

#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/completion/call_snippet.hpp"
#include "engine/analysis/queries/completion/item_conventions.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Turns global names into member items for a receiver that is the global table. The file's first
// scope is visited before the store's globals, and both passes share one set of seen names, so a
// name held by both is offered once, with the file's symbol. The type of a symbol's last version
// decides its kind, call snippet and deprecation tag.
void add_global_member(const AnalysisData& data, const std::string& name, SymbolIndex symbol, TextSize member_start,
                       bool is_method, bool call_snippets_allowed, std::vector<CompletionItem>& out) {
  const core::ValueType* type = last_version_type(data, symbol);
  const bool is_function = type && type->kind() == core::TypeKind::Function;
  // A name with no known type is dropped here too, since nothing shows that it can be called.
  if (is_method && !is_function) return;
  CompletionItem item{.label = name,
                      .kind = is_function ? (is_method ? CompletionItemKind::Method : CompletionItemKind::Function)
                                          : CompletionItemKind::Variable,
                      .sort_text = local_sort_text(name)};
  if (is_function && call_snippets_allowed) {
    if (const auto function = type->function_index()) {
      // Without a snippet the item keeps no insert text, and the label stands for it.
      if (auto snippet = call_snippet(data, name, *function, is_method)) {
        item.insert_text = std::move(*snippet);
        item.insert_text_format = InsertTextFormat::Snippet;
      }
    }
  }
  item.tags = deprecated_tags(data, type);
  item.data = CompletionData{.member = true, .offset = member_start, .replace_start = member_start};
  out.push_back(std::move(item));
}

}  // namespace

std::vector<CompletionItem> complete_global_members(const AnalysisData& data, TextSize member_start,
                                                    std::string_view prefix, bool is_method,
                                                    bool call_snippets_allowed) {
  std::vector<CompletionItem> out;
  StringSet seen;
  const auto visit = [&](const SymbolMap& names) {
    for (const auto& [key, symbol] : names) {
      const std::string* name = key.text();
      // Keys without text are skipped, and the first symbol to claim a name keeps it.
      if (!name || !seen.insert(*name).second) continue;
      if (!matches_lower_prefix(*name, prefix)) continue;
      add_global_member(data, *name, symbol, member_start, is_method, call_snippets_allowed, out);
    }
  };
  if (!data.scopes.empty()) visit(data.scopes[0].symbols);
  if (data.shared) visit(data.store().scope0_symbols);
  // Names are unique by now, so the sort texts are too, and the result does not depend on the
  // order of the maps.
  sort_by_sort_text(out);
  return out;
}

}  // namespace orvane::engine::analysis::queries
