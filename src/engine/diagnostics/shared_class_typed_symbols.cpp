// One listing per runner pass of the own symbols declared as a table type.
#include "engine/diagnostics/shared_class_typed_symbols.hpp"

#include "core/value_type.hpp"

namespace orvane::engine::diagnostics {

// Lists, in id order, the symbols whose first version's source is a constant of a table type, and
// shares that listing through the pass memo, which calls list_class_typed_symbols when it needs
// one made.
ClassTypedSymbols list_class_typed_symbols(const analysis::FileAnalysis& file) {
  ClassTypedSymbols out;
  for (std::size_t s = 0; s < file.symbols.size(); ++s) {
    const analysis::Symbol& symbol = file.symbols[s];
    if (symbol.versions.empty()) {
      // Keeps the lowest such index; later symbols without versions are passed by but not
      // recorded.
      if (!out.first_without_versions) out.first_without_versions = s;
      continue;
    }
    const analysis::SymbolVersion& first = symbol.versions.front();
    if (!first.source) continue;
    const auto* constant = file.expr(*first.source).as<analysis::Expr::Constant>();
    if (!constant || !constant->type.is(core::TypeKind::Table)) continue;
    // A table type that names no particular table has no index and is left out.
    if (const std::optional<analysis::TableIndex> table = constant->type.table_index())
      out.entries.push_back(ClassTypedSymbol{s, *table});
  }
  return out;
}

std::shared_ptr<const ClassTypedSymbols> class_typed_symbols(const analysis::FileAnalysis& file) {
  return SharedClassTypedSymbols::shared(file, [](const analysis::FileAnalysis& f) {
    return std::make_shared<const ClassTypedSymbols>(list_class_typed_symbols(f));
  });
}

}  // namespace orvane::engine::diagnostics
