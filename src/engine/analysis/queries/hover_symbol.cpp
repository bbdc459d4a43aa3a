// The symbol hover: kind, type at the reference, marker, literal value, signature and docs.
#include "engine/analysis/queries/hover_symbol.hpp"

#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/call_operator_text.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/hover_docs.hpp"
#include "engine/analysis/queries/hover_words.hpp"
#include "engine/analysis/queries/method_override.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"
#include "engine/analysis/queries/type_block_text.hpp"
#include "engine/analysis/queries/type_text.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/function_signature.hpp"
#include "syntax/local_declaration.hpp"

namespace orvane::engine::analysis::queries {

using annotations::AnnotationType;
using core::TypeKind;
using core::ValueType;

namespace {

bool is_param_kind(std::string_view kind) { return kind == "param"; }

// The index is required because symbol_hover dereferences it to write the signature. A function
// type without one falls through to the later, plainer forms.
bool hovered_function_value(const ValueType& type) { return type.is(TypeKind::Function) && type.function_index(); }

// " = \"text\"" for a string value, " = text" for another literal, else "".
std::string symbol_value_text(const AnalysisData& data, SymbolIndex symbol, TextSize position) {
  // The string lookup comes first so that text gets its quotes: the string hi gives ` = "hi"`,
  // while the number 3 falls to the next line and gives ` = 3`.
  if (std::optional<std::string> text = string_value_at(data, symbol, position)) return " = \"" + *text + "\"";
  if (std::optional<std::string> text = value_text_at(data, symbol, position)) return " = " + *text;
  return {};
}

// The type flow facts give the symbol in the scope at the offset (none under a flag fact).
const ValueType* symbol_fact_type(const FileAnalysis& file, SymbolIndex symbol, TextSize reference, TextSize offset) {
  const std::optional<ScopeIndex> scope = position_in_scope_range(file, offset);
  if (!scope) return nullptr;
  // A non-global name needs a version recorded at the reference before its flow facts count. A
  // global goes on without one.
  if (!symbol.is_global() && !file.name_versions.find(reference)) return nullptr;
  // Tested before the type fact, so a falsy fact at the offset wins and the caller gets no type
  // from here.
  if (file.facts.falsy_at(file.scopes, symbol, *scope, offset)) return nullptr;
  return file.facts.type_fact_at(file.scopes, symbol, *scope, offset);
}

}  // namespace

std::string qualified_member_name(std::string_view owner, std::string_view separator, std::string_view name) {
  std::string text(owner);
  text += separator;
  text += name;
  return text;
}

// Looks the annotation up through the file's own aliases and, when there is a shared store,
// through the store's as a second source. The result becomes the extra "  = ..." line under a
// declared parameter.
std::optional<std::string> declared_alias_text(const AnalysisData& data, const AnnotationType& annotation) {
  // A function type written out in place is its own text already.
  const AnnotationType* bare = &annotation;
  // The non-nil mark is peeled for this test alone; the lookup below still receives the whole
  // annotation.
  if (const auto* nn = bare->as<annotations::ty::NonNil>()) bare = &*nn->inner;
  if (bare->as<annotations::ty::Fun>()) return std::nullopt;
  const annotations::MapNames file_aliases(data.alias_fun_types);
  const annotations::NoNames<AnnotationType> no_aliases;
  // Optional because the wrapper can be built only when a shared store exists. It lives in this
  // scope because `second` refers to it until the lookup is done.
  std::optional<annotations::MapNames<decltype(data.shared->alias_fun_types)>> store_aliases;
  if (data.shared) store_aliases.emplace(data.shared->alias_fun_types);
  // The cast gives both arms one base type, so the reference binds to whichever object exists.
  // Without a store, no_aliases stands in and finds nothing.
  const annotations::AliasTypeLookup& second =
      store_aliases ? static_cast<const annotations::AliasTypeLookup&>(*store_aliases) : no_aliases;
  const annotations::FunctionTypeBehind behind = annotations::function_type_behind(annotation, file_aliases, second);
  if (behind.code == annotations::FunctionTypeBehind::None) return std::nullopt;
  std::string text = behind.type.to_text();
  // An empty text counts as no alias, so the hover never ends in a bare "  = " line.
  if (text.empty()) return std::nullopt;
  return text;
}

// Writes the type first and then adds the type arguments of the version read. Each early return
// hands back the text without arguments.
std::string symbol_hover_type_text(const AnalysisData& data, SymbolIndex symbol, std::string_view name,
                                   const ValueType& type, std::optional<TableIndex> display_table,
                                   TextSize position) {
  // Two optional tables from whose viewpoint the type is written: the one the hover displays and
  // the one found through the method the symbol overrides. Either may be empty.
  const std::optional<TableIndex> viewers[] = {display_table, method_override_of(data, symbol, name)};
  std::string text = type_block_text(data, type, viewers);
  const Symbol& record = data.symbol(symbol);
  if (record.versions.empty()) return text;
  // A position with no recorded version is read as version 0. With two versions recorded, 0 and 1
  // are looked up, and 2 returns the text without arguments.
  std::uint64_t version = 0;
  if (const std::optional<std::uint64_t> read = data.name_versions.find(position)) version = *read;
  if (version >= record.versions.size()) return text;
  if (const std::vector<ValueType>* args = version_type_list(data, symbol, version, data.call_candidate_types))
    if (!args->empty()) return generic_instance_text(data, std::move(text), type, *args);
  return text;
}

// Settles the kind, then the type, then any narrowing, and tries forms a to d in turn. The first
// form that applies returns, so their order is part of the result.
HoverResult symbol_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree, const NameAtOffset& reference,
                         TextSize offset, std::optional<TableIndex> display_table) {
  const SymbolIndex symbol = reference.symbol;
  const std::string& name = reference.name;
  std::string kind = "local";
  if (!symbol.is_global() && param_position_of_symbol(file, symbol)) kind = "param";

  std::optional<ValueType> symbol_type;
  // The type recorded at the reference wins; flow facts are asked only when there is none.
  if (const ValueType* at = symbol_type_at(file, symbol, reference.start)) {
    symbol_type = *at;
  } else if (const ValueType* fact = symbol_fact_type(file, symbol, reference.start, offset)) {
    symbol_type = *fact;
  }

  if (symbol.is_global()) {
    kind = "global";
  } else {
    // A non-global symbol of the root scope is named by its first definition: `local x = 1` shows
    // "local", while `x = 1` shows "global". With no versions the kind found above stays.
    const Symbol& record = file.symbol(symbol);
    if (record.scope == ScopeIndex(0) && !record.versions.empty())
      kind = syntax::is_local_declaration_at(tree, record.versions.front().def.start) ? "local" : "global";
  }
  // Everything below dereferences symbol_type, so an unknown type must leave here.
  if (!symbol_type) return {"(" + kind + ") " + name + ": ?", std::nullopt};

  // A parameter read at its own declared version is read as declared.
  std::optional<std::uint64_t> reference_version = file.name_versions.find(reference.start);
  // Clearing version 0 keeps an untouched parameter out of narrowing and lets it count as
  // declared_param. After a reassignment the version is 1 or more, so the parameter is shown by
  // its current type instead.
  if (is_param_kind(kind) && reference_version == 0u) reference_version.reset();
  std::optional<ValueType> narrowed;
  // A non-global name without a version is not narrowed and keeps symbol_type as it is.
  if (symbol.is_global() || reference_version) narrowed = narrowed_type_at(file, *symbol_type, symbol, offset);
  ValueType display = narrowed ? *narrowed : *symbol_type;

  const bool is_param = kind == "param";
  const auto docs_for = [&](const ValueType& shown) {
    return join_docs(is_param ? param_description(file, symbol) : std::nullopt, type_docs(file, shown));
  };
  // A declared parameter read where no flow fact or recorded version says more.
  const bool declared_param = is_param && !reference_version && !narrowed;
  const AnnotationType* annotation = declared_param ? param_annotation_of_symbol(file, symbol) : nullptr;
  // Set only for a declared parameter, since the annotation is null in every other case.
  const std::optional<std::string> alias_text = annotation ? declared_alias_text(file, *annotation) : std::nullopt;

  // a. A function value, unless a parameter's declared alias says more than its value.
  if (hovered_function_value(display) && !(declared_param && alias_text)) {
    const FunctionIndex function = *display.function_index();
    // The guard must be in place while the signature is written, because the text depends on the
    // call being hovered. It is released after the return value is built.
    const QueryContextGuard guard(QueryContext::for_call(file, function, call_expr_at_callee(file, tree, offset)));
    return {"(" + kind + ") " + function_block_text(file, function, name, false), docs_for(display)};
  }
  // b. A declared parameter, written as declared.
  if (declared_param) {
    if (std::optional<std::string> written = param_annotation_text_of_symbol(file, symbol)) {
      // Either source of optionality adds one "?". A parameter cb declared as Handler that may be
      // nil reads "(param) cb: Handler?", with the function type behind the alias on the next
      // line.
      const bool optional = param_is_optional(file, symbol) || display.includes_nil();
      std::string text = "(" + kind + ") " + name + ": " + *written + (optional ? "?" : "") +
                         symbol_value_text(file, symbol, reference.start);
      if (alias_text) text += "\n  = " + *alias_text;
      return {std::move(text), docs_for(display)};
    }
  }
  // c. A type text the analysis recorded for the version read.
  if (!symbol.is_global() && !narrowed) {
    // Skipped after narrowing, because the recorded text belongs to the version and not to the
    // narrowed type. A missing version, including the one cleared above, looks up version 0.
    const auto recorded = file.calls.version_tags.find({symbol, reference_version.value_or(0)});
    if (recorded != file.calls.version_tags.end())
      return {"(" + kind + ") " + name + ": " + recorded->second, docs_for(display)};
  }
  // d. The general form.
  std::string marker;
  // Nil moves out of the type and into the marker, so a parameter of string or nil shows as
  // "string?".
  if (is_param && display.includes_nil()) {
    ValueType bare = display.without_nil();
    // If nothing but nil was there, the type stays whole; otherwise no type would be left to write
    // before the marker.
    if (!bare.is(TypeKind::Nil) && !bare.is_empty_union()) {
      display = std::move(bare);
      marker = "?";
    }
  }
  // The array form is preferred; the general type text is written only when the type has none.
  std::optional<std::string> type_text = array_type_text(file, display);
  if (!type_text) type_text = symbol_hover_type_text(file, symbol, name, display, display_table, reference.start);
  HoverResult out{"(" + kind + ") " + name + ": " + *type_text + marker + symbol_value_text(file, symbol, reference.start),
                  docs_for(display)};
  // Only a table with an index can be looked up for a call operator. The docs are moved in, and
  // what comes back replaces them.
  if (display.is(TypeKind::Table) && display.table_index())
    out.docs = call_operator_text(file, *display.table_index(), out.text, std::move(out.docs));
  return out;
}

}  // namespace orvane::engine::analysis::queries
