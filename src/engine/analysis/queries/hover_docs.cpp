// Documentation texts of types and tables, and the literal values of symbol versions.
#include "engine/analysis/queries/hover_docs.hpp"

#include <vector>

#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/other_file_path.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Whether some declaration of the class lies in a file other than the analysed one.
bool declared_elsewhere(const AnalysisData& data, const std::string& name) {
  // Without a path for the analysed file no site can be told apart from it, so the class counts as
  // declared elsewhere and the store's description may be used.
  if (!data.current_path) return true;
  const std::span<const core::ExternalLocation> sites = data.store().class_sites(name);
  if (!sites.empty()) {
    // A non-empty list of sites settles the question alone: if all of them are in this file the
    // answer is no, and the single location below is not consulted.
    for (const core::ExternalLocation& site : sites)
      if (other_file_path(data, site.path)) return true;
    return false;
  }
  // Reached when the store lists no sites for the name. A class with no single location either
  // counts as not declared elsewhere.
  const core::ExternalLocation* single = data.store().class_locations.lookup(name);
  return single && other_file_path(data, single->path);
}

std::optional<std::string> store_class_description(const AnalysisData& data, const std::string& name) {
  const auto it = data.store().classes.find(name);
  if (it == data.store().classes.end()) return std::nullopt;
  // The class map gives a table index, so the description is read through the same table lookup as
  // for the file's own tables. It can itself be none.
  return data.table(it->second).description;
}

// The version a reference at the offset reads: the position's entry, else the version
// whose range holds it, else the last one.
const SymbolVersion* version_for_value(const AnalysisData& data, SymbolIndex symbol, TextSize offset) {
  const Symbol& record = data.symbol(symbol);
  // A recorded entry is final. With three versions, entry 2 gives the last one, while entry 3 is
  // out of range and gives null instead of falling back to the range search.
  if (const std::optional<std::uint64_t> read = data.name_versions.find(offset))
    return *read < record.versions.size() ? &record.versions[*read] : nullptr;
  if (const SymbolVersion* holding = version_at_offset(data, symbol, offset)) return holding;
  return record.versions.empty() ? nullptr : &record.versions.back();
}

// The file's text of the chosen version's value expression, or the store's text of a
// shared symbol.
std::optional<std::string> literal_text_at(const AnalysisData& data, SymbolIndex symbol, TextSize offset,
                                           const model::ExprTextMap& file_table,
                                           const model::IdMap<SymbolIndex, std::string>* store_table) {
  // For a global symbol no version is chosen and the offset plays no part: the store keeps one
  // text per symbol. A null store table means there is no shared store to ask.
  if (symbol.is_global()) {
    if (!store_table) return std::nullopt;
    const auto it = store_table->find(symbol);
    if (it == store_table->end()) return std::nullopt;
    return it->second;
  }
  const SymbolVersion* version = version_for_value(data, symbol, offset);
  // The text is keyed by the version's source expression, so a version without one has no literal
  // to show.
  if (!version || !version->source) return std::nullopt;
  const auto it = file_table.find(*version->source);
  if (it == file_table.end()) return std::nullopt;
  return (*it).second;
}

}  // namespace

std::optional<std::string> type_docs(const AnalysisData& data, const core::ValueType& type) {
  if (type.is(core::TypeKind::Function) && type.function_index()) return function_doc_markdown(data, *type.function_index());
  if (type.is(core::TypeKind::Table) && type.table_index()) return table_docs(data, *type.table_index());
  return std::nullopt;
}

std::optional<std::string> table_docs(const AnalysisData& data, TableIndex id) {
  const TableInfo& table = data.table(id);
  std::optional<std::string> main = table.description;
  // The store is asked only when the file's table has no description of its own. A table with a
  // global id, an unnamed table or an analysis without shared data skips the lookup.
  if (!main && !id.is_global() && table.name && data.shared && declared_elsewhere(data, *table.name))
    main = store_class_description(data, *table.name);
  std::optional<std::string> further = join_paragraphs(table.decl_strings);
  // With the description A and the paragraphs B and C the result is A, B and C, each set off by a
  // blank line. If just one side exists it is returned alone, so no stray blank line appears.
  if (main && further) return *main + "\n\n" + *further;
  return main ? main : further;
}

std::optional<std::string> join_paragraphs(std::span<const std::string> paragraphs) {
  if (paragraphs.empty()) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // The separator goes in front of each entry but the first, so the text neither starts nor ends
    // with a blank line. An empty entry still gets its separator.
    if (i > 0) text += "\n\n";
    text += paragraphs[i];
  }
  return text;
}

std::optional<std::string> string_value_at(const AnalysisData& data, SymbolIndex symbol, TextSize offset) {
  // The store's table is taken by address only when shared data exists. Otherwise null is passed,
  // and a global symbol then yields none.
  return literal_text_at(data, symbol, offset, data.string_values, data.shared ? &data.store().string_values : nullptr);
}

std::optional<std::string> value_text_at(const AnalysisData& data, SymbolIndex symbol, TextSize offset) {
  return literal_text_at(data, symbol, offset, data.number_values, data.shared ? &data.store().number_values : nullptr);
}

}  // namespace orvane::engine::analysis::queries
