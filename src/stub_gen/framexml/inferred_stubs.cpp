// The OnLoad fields the class does not declare, and the texts of InferredReturns.lua
// and InferredFields.lua.
#include "stub_gen/framexml/inferred_stubs.hpp"

#include <algorithm>

#include "platform/log.hpp"
#include "stub_gen/framexml/stub_doc_index.hpp"

namespace orvane::stub_gen {

namespace {

namespace model = engine::analysis::model;

constexpr std::string_view INFERRED_STUBS_LOG_TARGET = "orvane_stub_gen::stub_gen::framexml";

// Callers must test for null: a class without a stored table is skipped, and a parent without one
// simply declares nothing.
const model::TableInfo* onload_store_table(const model::PreResolvedGlobals& store, model::TableIndex id) {
  if (!id.is_global()) return nullptr;
  return store.tables.find(id.position());
}

// The stored block already names one of the bindings, as a generic or as a parameter.
bool doc_block_clashes(const StubDocEntry& entry, const InferredSignature& signature) {
  // The block's lines are written in front of the signature's own generic and param lines, so a
  // name found in both would be declared twice. A signature without generics cannot clash.
  for (const GenericBinding& binding : signature.generics) {
    for (const std::string& line : entry.doc_lines) {
      const std::vector<std::string_view> words = doc_tag_words(line);
      // A tag with nothing after it has no name to compare, and words[1] is read below.
      if (words.size() < 2) continue;
      if (words.front() == "generic") {
        for (std::size_t w = 1; w < words.size(); ++w) {
          std::string_view word = words[w];
          std::size_t start = 0;
          // A word such as "T1:table,T2" is compared as T1, table and T2. Letting start equal the
          // size allows one last empty piece after a trailing separator instead of reading past
          // the end.
          while (start <= word.size()) {
            const std::size_t cut = word.find_first_of(",:", start);
            const std::string_view piece = word.substr(start, cut == std::string_view::npos ? cut : cut - start);
            if (piece == binding.type_variable) return true;
            if (cut == std::string_view::npos) break;
            start = cut + 1;
          }
        }
      } else if (words.front() == "param") {
        // The optional mark is part of the word in the stub, so "list?" must lose it to match a
        // binding on "list".
        std::string_view name = words[1];
        while (!name.empty() && name.back() == '?') name.remove_suffix(1);
        if (name == binding.parameter) return true;
      }
    }
  }
  return false;
}

}  // namespace

// A field counts as declared when the class or one of its direct parents has it; parents of
// parents are not searched. Classes the store does not know are dropped.
ClassFieldSets filter_onload_fields(const OnLoadFields& onload, const model::PreResolvedGlobals& store) {
  ClassFieldSets kept;
  if (store.classes.empty()) return kept;
  for (const auto& [class_name, fields] : onload) {
    const auto found = store.classes.find(class_name);
    if (found == store.classes.end()) continue;
    const model::TableInfo* table = onload_store_table(store, found->second);
    if (!table) continue;
    NameSet undeclared;
    for (const std::string& field : fields) {
      bool declared = table->fields.contains(field);
      for (const model::TableIndex parent_id : table->parents) {
        if (declared) break;
        const model::TableInfo* parent = onload_store_table(store, parent_id);
        declared = parent && parent->fields.contains(field);
      }
      if (!declared) undeclared.insert(field);
    }
    // A class whose fields are all declared gets no entry, so the renderer does not write an empty
    // block for it.
    if (!undeclared.empty()) kept.insert_or_assign(class_name, std::move(undeclared));
  }
  return kept;
}

std::string render_inferred_returns(const InferredSignatures& signatures,
                                    const std::vector<std::filesystem::path>& stub_folders) {
  // With no signatures the stub folders are not read, and the file still gets its meta line.
  if (signatures.empty()) return "---@meta _\n";
  const StubDocIndex index = build_stub_doc_index(stub_folders);
  // The map's order is byte order, so the selection comes out sorted.
  std::vector<const InferredSignatures::value_type*> selected;
  // The selection holds pointers into the caller's map, which is const here, so they stay valid
  // until the text is built.
  for (const auto& entry : signatures) {
    const auto doc = index.find(stub_doc_key(entry.first));
    if (doc != index.end()) {
      // A stub that already states a return wins over the inferred one. A name the index does not
      // have is selected without further tests.
      if (doc->second.has_return) continue;
      if (!entry.second.generics.empty() && !doc->second.doc_lines.empty() && doc_block_clashes(doc->second, entry.second))
        continue;
    }
    selected.push_back(&entry);
  }
  // The skipped figure is a difference, so it takes in clashing blocks too: of 10 signatures, 3
  // with a return and 1 that clashes are logged as 6 and 4.
  platform::log_info(INFERRED_STUBS_LOG_TARGET,
                     "  InferredReturns: {} functions with inferred return types ({} skipped, already annotated)",
                     selected.size(), signatures.size() - selected.size());

  std::string text = "---@meta _\n-- FrameXML function return types (auto-inferred by analysis engine)\n\n";
  for (const auto* entry : selected) {
    const auto& [name, signature] = *entry;
    // The stub's own doc lines are repeated ahead of the inferred tags, so the new declaration
    // keeps what was already documented.
    if (const auto doc = index.find(stub_doc_key(name)); doc != index.end())
      for (const std::string& line : doc->second.doc_lines) text += line + "\n";
    // For Util.Pick with parameter list, binding T1 to list and return "T1", the lines are
    // "---@generic T1", "---@param list? T1", "---@return T1" and "function Util.Pick(list) end".
    if (!signature.generics.empty()) {
      text += "---@generic ";
      for (std::size_t i = 0; i < signature.generics.size(); ++i)
        text += (i > 0 ? ", " : "") + signature.generics[i].type_variable;
      text += "\n";
      for (const GenericBinding& binding : signature.generics)
        text += "---@param " + binding.parameter + "? " + binding.type_variable + "\n";
    }
    for (const std::string& returned : signature.returns) text += "---@return " + returned + "\n";
    text += "function " + name + "(";
    for (std::size_t i = 0; i < signature.params.size(); ++i) text += (i > 0 ? ", " : "") + signature.params[i];
    text += ") end\n\n";
  }
  return text;
}

std::string render_inferred_fields(const ClassFieldSets& engine_fields, const ClassFieldSets& onload_fields) {
  std::string text = "---@meta _\n-- Runtime fields discovered from wow-ui-source (auto-generated by analysis engine)\n\n";
  // The names of both maps go into one set, so a class found by both sources gets a single block.
  NameSet classes;
  std::size_t engine_total = 0;
  std::size_t onload_total = 0;
  for (const auto& [name, fields] : engine_fields) {
    classes.insert(name);
    engine_total += fields.size();
  }
  for (const auto& [name, fields] : onload_fields) {
    classes.insert(name);
    onload_total += fields.size();
  }
  // A named empty set lets the references below bind to something that outlives the statement,
  // with no copy of either source's set.
  static const NameSet no_fields;
  for (const std::string& class_name : classes) {
    const auto engine_entry = engine_fields.find(class_name);
    const auto onload_entry = onload_fields.find(class_name);
    const NameSet& from_engine = engine_entry == engine_fields.end() ? no_fields : engine_entry->second;
    const NameSet& from_onload = onload_entry == onload_fields.end() ? no_fields : onload_entry->second;
    // The union writes a field found by both sources once.
    NameSet names = from_engine;
    names.insert(from_onload.begin(), from_onload.end());
    text += "---@class " + class_name + "\n";
    // A field set by an OnLoad handler is written as "any", one known just from the engine as
    // "any?". When both sources have it, the OnLoad form wins.
    for (const std::string& field : names)
      text += "---@field " + field + " any" + (from_onload.contains(field) ? "" : "?") + "\n";
    text += "\n";
  }
  platform::log_info(INFERRED_STUBS_LOG_TARGET,
                     "  InferredFields: {} classes, {} total fields ({} assigned by template OnLoad handlers)",
                     classes.size(), engine_total, onload_total);
  return text;
}

}  // namespace orvane::stub_gen
