// Class, enum and alias headers for hover.
#include "engine/analysis/queries/declaration_header.hpp"

#include "engine/analysis/queries/access_paths/annotation_word.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/hover_docs.hpp"
#include "engine/analysis/queries/type_block_text.hpp"
#include "engine/annotations/function_signature.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Builds the hover text for a declared type name. hover_declaration_header tries classes, then
// resolved aliases, then generic aliases, and the first that knows the name decides the header. A
// plain alias is shown in its declared function form when alias_function_form finds one, and by
// its resolved type otherwise. Function forms and generic aliases are looked up in the file's own
// map first and then in the shared data, which may be absent. annotation_type_header_at takes the
// word at an offset through the same path.
template <class Map>
const typename Map::mapped_type* header_map_find(const Map& map, std::string_view name) {
  if (map.empty()) return nullptr;
  const auto found = map.find(std::string(name));
  return found == map.end() ? nullptr : &found->second;
}

// The declared function form of the alias, written with the parameter names; none when it
// has none.
std::optional<std::string> alias_function_form(const AnalysisData& data, std::string_view name) {
  const annotations::AnnotationType* declared = header_map_find(data.alias_fun_types, name);
  if (!declared && data.shared) declared = header_map_find(data.shared->alias_fun_types, name);
  if (!declared) return std::nullopt;
  const annotations::MapNames file_aliases(data.alias_fun_types);
  const annotations::NoNames<annotations::AnnotationType> no_aliases;
  // The optional keeps the adapter for the shared map alive while `second` refers to it. Without
  // shared data it stays empty and `second` refers to no_aliases, so function_type_behind gets two
  // lookups in either case.
  std::optional<annotations::MapNames<decltype(data.shared->alias_fun_types)>> store_aliases;
  if (data.shared) store_aliases.emplace(data.shared->alias_fun_types);
  const annotations::AliasTypeLookup& second =
      store_aliases ? static_cast<const annotations::AliasTypeLookup&>(*store_aliases) : no_aliases;
  const annotations::FunctionTypeBehind behind = annotations::function_type_behind(*declared, file_aliases, second);
  if (behind.code == annotations::FunctionTypeBehind::None) return std::nullopt;
  std::string text = behind.type.to_text();
  // An empty text counts as no function form, which makes the caller write the resolved type
  // instead of ending the header after the equals sign.
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<HoverResult> hover_declaration_header(const FileAnalysis& file, std::string_view name) {
  if (const TableIndex* table = file.classes.get(name)) {
    const model::TableInfo& info = file.table(*table);
    // key_enum is tested before the kind, so a table with that flag gets its own label whatever
    // its kind says.
    const char* label = info.key_enum ? "(enum key)" : info.kind != model::TABLE_NOT_ENUM ? "(enum)" : "(class)";
    std::string body;
    if (!info.fields.empty() || !info.parents.empty()) {
      body = type_block_text(file, core::ValueType::table(*table), {});
      // Fields none of which may be listed here still make a block, an empty one.
      if (body == name) body = std::string(name) + " {\n}";
    } else {
      // With neither fields nor parents there is no block to write: a class `Foo` gives just
      // `(class) Foo`.
      body = name;
    }
    return HoverResult{std::string(label) + " " + body, table_docs(file, *table)};
  }
  if (const core::ValueType* resolved = file.aliases.get(name)) {
    std::optional<std::string> definition = alias_function_form(file, name);
    if (!definition) definition = type_to_text(file, *resolved, 0);
    return HoverResult{"(alias) " + std::string(name) + " = " + *definition, std::nullopt};
  }
  const model::ParameterizedAlias* generic = header_map_find(file.parameterized_aliases, name);
  if (!generic && file.shared) generic = header_map_find(file.shared->parameterized_aliases, name);
  if (generic) {
    std::string params;
    // The separator goes before each parameter but the first: K and V of an alias `Map` give
    // `Map<K, V>`.
    for (std::size_t i = 0; i < generic->params.size(); ++i) params += (i > 0 ? ", " : "") + generic->params[i];
    return HoverResult{"(alias) " + std::string(name) + "<" + params + "> = " + generic->body.to_text(), std::nullopt};
  }
  return std::nullopt;
}

std::optional<HoverResult> annotation_type_header_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                     TextSize offset) {
  const std::optional<std::string> word = annotation_word_at(tree, offset);
  if (!word) return std::nullopt;
  return hover_declaration_header(file, *word);
}

}  // namespace orvane::engine::analysis::queries
