// Supertypes read one class's parent list; subtypes walk the stub classes, then the merged
// workspace classes, once.
#include "server/lsp/handlers/type_hierarchy.hpp"

#include <set>

#include "engine/analysis/queries/call_hierarchy.hpp"
#include "server/lsp/handlers/lua_queries.hpp"

namespace orvane::server::lsp {

namespace {

// Finds the class at a position, describes it as an LSP item, and lists the direct parents or
// direct subclasses of an item sent back by the client. Follow-up requests take only the name from
// that item and look everything up again. Each request that needs locations builds its own
// TypeHierarchyIndex, which holds pointers and string views into the server state and the open
// documents, so it must not outlive them or be kept across a change to them.
// build_type_hierarchy_item decides the location, and a class without one is left out of the
// answers.
constexpr int kSymbolClass = 5;

// The generic part is cut before trimming, so "Base <T>" becomes "Base " and then "Base". Only
// spaces are trimmed, not tabs. The result is a view into the argument and lives no longer than
// its text.
std::string_view trimmed_class_part(std::string_view parent) {
  if (const std::size_t angle = parent.find('<'); angle != std::string_view::npos) parent = parent.substr(0, angle);
  while (!parent.empty() && parent.front() == ' ') parent.remove_prefix(1);
  while (!parent.empty() && parent.back() == ' ') parent.remove_suffix(1);
  return parent;
}

// The item's "className" when it is text, else its name.
std::optional<std::string> requested_class_name(const Json& params) {
  // The shape is checked step by step because find and get depend on the JSON type. A missing or
  // oddly typed field leads to the fallback or to nothing.
  if (!params.is_object()) return std::nullopt;
  const auto item = params.find("item");
  if (item == params.end() || !item->is_object()) return std::nullopt;
  if (const auto data = item->find("data"); data != item->end() && data->is_object()) {
    if (const auto name = data->find("className"); name != data->end() && name->is_string()) {
      return name->get<std::string>();
    }
  }
  if (const auto name = item->find("name"); name != item->end() && name->is_string()) return name->get<std::string>();
  return std::nullopt;
}

// The first match wins and stubs come first, so a class declared in both places gets the stub's
// parents alone. Null means the name is unknown, while a known class without parents gives an
// empty list. The pointer refers into the state.
const std::vector<std::string>* parents_of_class(const ServerState& state, const std::string& name) {
  for (const auto& stub : state.stub_index.classes) {
    if (stub.name == name) return &stub.parents;
  }
  for (const auto& declaration : state.merged_classes) {
    if (declaration.name == name) return &declaration.parents;
  }
  return nullptr;
}

}  // namespace

// The comparison is exact and case-sensitive: " Base<T> " names "Base" but not "base".
bool parent_names_class(std::string_view parent, std::string_view class_name) {
  return trimmed_class_part(parent) == class_name;
}

std::optional<Location> workspace_class_location(LocationResolver& resolver, const ServerState& state,
                                                 const std::string& path, syntax::TextRange range) {
  const auto text = state.shared_texts_by_file.find(path);
  // An entry whose text pointer is null counts as absent, so the file is then read from disk.
  const TextSource source = text != state.shared_texts_by_file.end() && text->second ? TextSource::of(text->second)
                                                                                      : TextSource::disk();
  return target_range_to_location(resolver, path, range.start, range.end, source);
}

TypeHierarchyIndex build_type_hierarchy_index(const OpenDocuments& documents, const ServerState& state, bool utf8) {
  TypeHierarchyIndex index{&state, {}, nullptr, LocationResolver(&documents, utf8)};
  for (const auto& [path, classes] : state.classes_by_file) {
    // try_emplace keeps the first declaration of a name and ignores later ones. The key is a view
    // of the declaration's own name, and the site stores addresses of the table's entries, so
    // classes_by_file must stay unchanged while the index is in use.
    for (const auto& declaration : classes) index.workspace_classes.try_emplace(declaration.name, WorkspaceClassSite{&path, &declaration});
  }
  // The stub scan index is made on first use and kept in the state, so later requests reuse it.
  index.stub_sites = &state.stub_class_sites.get_or_init(
      [&] { return engine::annotations::ScanIndex::from_stub_index(state.stub_index); });
  return index;
}

std::optional<Json> build_type_hierarchy_item(TypeHierarchyIndex& index, const std::string& class_name) {
  const ServerState& state = *index.state;
  std::optional<Location> location;
  if (const auto site = index.workspace_classes.find(class_name); site != index.workspace_classes.end()) {
    // The workspace declaration decides alone, also when it gives no location.
    const auto& line = site->second.declaration->class_line;
    if (!line) return std::nullopt;
    location = workspace_class_location(index.resolver, state, *site->second.path, *line);
    if (!location) return std::nullopt;
  }
  if (!location && index.stub_sites) {
    // A stub entry without a path, or one whose range gives no location, falls through to the
    // workspace globals below.
    if (const auto stub = index.stub_sites->class_sites.find(class_name); stub != index.stub_sites->class_sites.end() &&
                                                                            stub->second.path) {
      location = workspace_class_location(index.resolver, state, stub->second.path->string(),
                                          syntax::TextRange{stub->second.start, stub->second.end});
    }
  }
  if (!location && state.workspace_globals) {
    const core::ExternalLocation* declared = state.workspace_globals->class_locations.lookup(class_name);
    if (!declared) return std::nullopt;
    location = target_to_location(index.resolver, *declared, state.pinned_file_texts.get());
  }
  if (!location) return std::nullopt;
  // Only one range is known per class, so it serves as both ranges; LSP requires the selection
  // range to lie inside the full one. The name is repeated under "data", where
  // requested_class_name looks first when the client returns the item.
  return Json{{"name", class_name},
              {"kind", kSymbolClass},
              {"uri", location->uri},
              {"range", location->range},
              {"selectionRange", location->range},
              {"data", Json{{"className", class_name}}}};
}

std::optional<Json> prepare_type_hierarchy(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  // The name is read from the document's analysis, and the index, which walks every workspace
  // class, is built only once a name is found.
  const auto name =
      engine::analysis::queries::type_hierarchy_item_at(*point->analysis->file, *point->analysis->tree, point->offset);
  if (!name) return std::nullopt;
  TypeHierarchyIndex index = build_type_hierarchy_index(ctx.open_documents, ctx.state, ctx.utf8);
  auto item = build_type_hierarchy_item(index, *name);
  if (!item) return std::nullopt;
  return Json::array({std::move(*item)});
}

Json type_hierarchy_supertypes(const Json& params, const OpenDocuments& documents, const ServerState& state, bool utf8) {
  Json out = Json::array();
  const auto name = requested_class_name(params);
  if (!name) return out;
  const std::vector<std::string>* parents = parents_of_class(state, *name);
  if (!parents) return out;
  TypeHierarchyIndex index = build_type_hierarchy_index(documents, state, utf8);
  for (const std::string& parent : *parents) {
    // Parents keep their declared order. The generic part is removed before the lookup because the
    // tables are searched by plain name, so "List<string>" is looked up as "List". A parent
    // without a location is skipped.
    if (auto item = build_type_hierarchy_item(index, std::string(trimmed_class_part(parent)))) out.push_back(std::move(*item));
  }
  return out;
}

Json type_hierarchy_subtypes(const Json& params, const OpenDocuments& documents, const ServerState& state, bool utf8) {
  Json out = Json::array();
  const auto name = requested_class_name(params);
  if (!name) return out;
  TypeHierarchyIndex index = build_type_hierarchy_index(documents, state, utf8);
  // Names already matched, so that a class present in both the stubs and the workspace is listed
  // once.
  std::set<std::string, std::less<>> handled;
  const auto consider = [&](const std::string& candidate, const std::vector<std::string>& parents) {
    bool derives = false;
    for (const std::string& parent : parents) derives = derives || parent_names_class(parent, *name);
    // The name is recorded only when this declaration derives from the class. If a stub "B" has no
    // parents but the workspace declares "B" with parent "A", the stub leaves "B" unrecorded and
    // the second walk still lists it under "A". Testing the insert first would lose it.
    if (!derives || !handled.insert(candidate).second) return;
    if (auto item = build_type_hierarchy_item(index, candidate)) out.push_back(std::move(*item));
  };
  for (const auto& stub : state.stub_index.classes) consider(stub.name, stub.parents);
  for (const auto& declaration : state.merged_classes) consider(declaration.name, declaration.parents);
  return out;
}

}  // namespace orvane::server::lsp
