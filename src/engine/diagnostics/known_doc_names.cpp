// Drops undefined-name diagnostics for names that a class or alias table holds.
#include "engine/diagnostics/known_doc_names.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "engine/diagnostics/code_table.hpp"

namespace orvane::engine::diagnostics {

namespace {

// The quoted name of a message "<prefix>name'"; none for any other form.
std::optional<std::string_view> quoted_name(std::string_view message, std::string_view prefix) {
  if (message.size() < prefix.size() + 1 || message.substr(0, prefix.size()) != prefix || message.back() != '\'') {
    return std::nullopt;
  }
  return message.substr(prefix.size(), message.size() - prefix.size() - 1);
}

template <class Map>
bool holds(const Map& map, std::string_view name) {
  return map.find(name) != map.end();
}

// The file's own tables and the store's, in the order the lowering's check consults them.
bool is_known_doc_name(const analysis::FileAnalysis& file, std::string_view name) {
  const auto* store = file.shared ? &file.store() : nullptr;
  auto own = [&](const auto& view) {
    const auto& overlay = view.overlay();
    auto it = overlay.find(name);
    return it != overlay.end() && it->second.has_value();
  };
  if (own(file.classes)) return true;
  if (store && holds(store->classes, name)) return true;
  if (own(file.aliases)) return true;
  if (store && holds(store->aliases, name)) return true;
  if (holds(file.parameterized_aliases, name)) return true;
  return store && holds(store->parameterized_aliases, name);
}

}  // namespace

bool keeps_doc_name_diagnostic(const analysis::FileAnalysis& file, const Diagnostic& diagnostic) {
  std::optional<std::string_view> name;
  if (diagnostic.code == codes::UNDEFINED_DOC_NAME.code) {
    name = quoted_name(diagnostic.message, "undefined type '");
  } else if (diagnostic.code == codes::UNDEFINED_DOC_CLASS.code) {
    name = quoted_name(diagnostic.message, "undefined class '");
  }
  return !name || !is_known_doc_name(file, *name);
}

void drop_known_doc_name_diagnostics(std::vector<Diagnostic>& diagnostics, const analysis::FileAnalysis& file) {
  diagnostics.erase(std::remove_if(diagnostics.begin(), diagnostics.end(),
                                   [&](const Diagnostic& d) { return !keeps_doc_name_diagnostic(file, d); }),
                    diagnostics.end());
}

}  // namespace orvane::engine::diagnostics
