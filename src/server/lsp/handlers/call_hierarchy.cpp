// Nothing is kept between a prepare request and its follow-ups: an item's data names its
// document and offset, and each follow-up finds the function there again.
#include "server/lsp/handlers/call_hierarchy.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/queries/name_token_range.hpp"
#include "server/lsp/file_jobs.hpp"
#include "server/lsp/handlers/locations.hpp"
#include "server/lsp/handlers/lua_queries.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/uri.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::server::lsp {

namespace queries = engine::analysis::queries;
using engine::analysis::FileAnalysis;

namespace {

// Answers the call hierarchy requests: prepare turns a position into an item, incoming lists who
// calls that item's function, and outgoing lists what it calls. Both follow-ups start in
// read_call_item, which rebuilds the function from the item's data. A function has an index of its
// own in the file that defines it and may have another in the shared store; other files know it by
// the store's index, so incoming maps one to the other before it leaves the item's document. Calls
// are gathered per caller in CallerGroups, first from open documents, then from files on disk
// searched on the worker pool.
constexpr int kSymbolFile = 1;
constexpr int kSymbolMethod = 6;
constexpr int kSymbolFunction = 12;

// Exactly "lua" after the last dot of the file name; a name whose only dot leads has none.
bool call_search_lua_path(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  // Only the last component is examined, so a dot in a folder name is never taken for the
  // extension's.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "lua";
}

// The first store present wins: the workspace globals, then the stubs, then an empty store, so the
// disk analyses always get one to work with.
workspace::StoreRef call_search_store(const ServerState& state) {
  if (state.workspace_globals) return state.workspace_globals;
  if (state.stub_store) return state.stub_store;
  return workspace::empty_store();
}

// The document and function an item's data names.
struct CallItemPoint {
  // The pointers borrow from the open document and the analysis it holds, so a point must not
  // outlive either; only the strings are its own.
  std::string uri;
  const OpenDocument* document = nullptr;
  const FileAnalysis* analysis = nullptr;
  const syntax::SyntaxTree* tree = nullptr;
  core::FunctionIndex function;
  std::string name;  // the item's own name, when it has one
};

// The item is whatever the client sent back, so each member is checked before it is read. Anything
// missing or of the wrong type gives none, and the handlers pass that on as their answer.
std::optional<CallItemPoint> read_call_item(const OpenDocuments& documents, const Json& params) {
  if (!params.is_object()) return std::nullopt;
  const auto item = params.find("item");
  if (item == params.end() || !item->is_object()) return std::nullopt;
  const auto data = item->find("data");
  if (data == item->end() || !data->is_object()) return std::nullopt;
  const auto uri = data->find("uri");
  const auto offset = data->find("offset");
  if (uri == data->end() || !uri->is_string() || offset == data->end()) return std::nullopt;
  // The JSON library stores a non-negative number as signed or unsigned depending on how it was
  // made, so both forms are accepted; -1 and 3.0 are turned down.
  if (!offset->is_number_unsigned() && !(offset->is_number_integer() && offset->get<std::int64_t>() >= 0)) {
    return std::nullopt;
  }
  CallItemPoint point;
  point.uri = uri->get<std::string>();
  if (!is_generic_uri(point.uri)) return std::nullopt;
  // Item data comes back from the client: only an open document's own key is looked up.
  const auto found = documents.find(point.uri);
  // An item whose document is not open, such as a caller found on disk, gets no follow-up until it
  // is opened.
  if (found == documents.end()) return std::nullopt;
  point.document = &found->second;
  const auto& analysed = point.document->analysis;
  if (!analysed || !analysed->file || !analysed->tree) return std::nullopt;
  point.analysis = analysed->file.get();
  point.tree = analysed->tree.get();
  // An offset past the text would be cut to 32 bits and name another function.
  const std::uint64_t at = offset->get<std::uint64_t>();
  // The check has to come before the cast below: 4294967301 would turn into 5. An offset equal to
  // the text's size is still allowed.
  if (at > point.tree->source().size()) return std::nullopt;
  auto call_item = queries::call_hierarchy_item_at(*point.analysis, *point.tree, static_cast<std::uint32_t>(at));
  if (!call_item) return std::nullopt;
  // The index comes from the current analysis and is not carried in the item, because a new
  // analysis may number functions differently.
  point.function = call_item->function;
  if (const auto name = item->find("name"); name != item->end() && name->is_string()) point.name = name->get<std::string>();
  return point;
}

// The range of a file's own function, or of a store function the workspace globals took from
// this document (its recorded location; the store keeps no definition node); none otherwise.
std::optional<syntax::TextRange> function_range_in(const FileAnalysis& analysis, core::FunctionIndex function,
                                                   const std::string& uri) {
  // A file's own index is a position in analysis.functions; a global one belongs to the store and
  // must not be used there.
  if (!function.is_global()) {
    if (function.value() >= analysis.functions.size()) return std::nullopt;
    const auto& def = analysis.functions[function.value()].def_node;
    return syntax::TextRange{def.start, def.end};
  }
  if (!analysis.shared) return std::nullopt;
  const core::ExternalLocation* at = analysis.shared->function_locations.get(function);
  const auto path = uri_to_file_path(uri);
  // The recorded offsets fit only the file they were taken from, so a location in another file is
  // refused instead of being applied to this text.
  if (!at || !path || at->path.str() != *path) return std::nullopt;
  return syntax::TextRange{at->start, at->end};
}

// The last path component of a document, "(file)" when it has none that is text.
std::string call_file_item_name(const std::string& uri) {
  const auto path = uri_to_file_path(uri);
  if (!path) return "(file)";
  const std::size_t slash = path->find_last_of('/');
  std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
  // A path ending in a slash leaves an empty name.
  return name.empty() ? "(file)" : name;
}

// Stands for calls made outside any function. It carries no "data", so read_call_item rejects a
// follow-up on it.
Json call_file_item(const std::string& uri, std::string_view text, const LineTable& lines, bool utf8) {
  const Range whole{Position{0, 0}, offset_to_position(text, lines, text.size(), utf8)};
  return Json{{"name", call_file_item_name(uri)},
              {"kind", kSymbolFile},
              {"uri", uri},
              {"range", whole},
              {"selectionRange", Range{}}};
}

// The store's function for the request's function: the function itself when shared, else
// through the global or class field that holds it.
std::optional<core::FunctionIndex> shared_call_target(const FileAnalysis& analysis, core::FunctionIndex function,
                                                      const std::string& search_name) {
  // A global index already is the store's. Otherwise two routes are tried: the symbol of that name
  // holding the function, then the class method of that name.
  if (function.is_global()) return function;
  if (auto holder = symbol_holding_function(analysis, function, search_name)) {
    if (auto key = queries::shared_reference_target(analysis, *holder)) {
      if (auto shared = shared_function_of_symbol(analysis, *key)) return shared;
    }
  }
  return shared_method_function(analysis, function, search_name);
}

// When failure is set, results may lack files, so it has to be looked at first.
struct DiskCallSearch {
  std::vector<FileIncomingCalls> results;
  std::exception_ptr failure;
};

// The disk analyses run without a per-file guard: the first failure ends the request.
DiskCallSearch search_disk_files_for_calls(const ServerState& state, const std::string& search_name,
                                           core::FunctionIndex shared, const std::set<std::string>& skip) {
  std::vector<workspace::WorkspaceFileRecord> files;
  for (const auto& [path, globals] : state.globals_by_file) {
    // The files are those the workspace globals were gathered from. Skipped paths are open
    // documents, whose current text may differ from the disk.
    if (call_search_lua_path(path) && !skip.contains(path)) files.push_back({path, 0});
  }
  DiskCallSearch search;
  std::mutex failure_lock;
  const workspace::StoreRef store = call_search_store(state);
  const workspace::ConfigView* config = state.config.get();
  const IncomingCallsInFile find = incoming_calls_in_file;
  search.results = workspace::map_files(files, [&](const workspace::WorkspaceFileRecord& file) {
    try {
      // The find object and the store reference live in this function while the jobs run, and are
      // shared by all of them.
      return incoming_calls_file_job(search_name, store, config, shared, file, find);
    } catch (...) {
      // Jobs on several threads can fail at once, so the first failure is kept under a lock. The
      // failing job gives no result, and call_hierarchy_incoming rethrows the exception on its own
      // thread.
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!search.failure) search.failure = std::current_exception();
      return std::optional<FileIncomingCalls>();
    }
  });
  return search;
}

// Moves the items out of the groups, so they can be converted only once.
Json caller_groups_to_json(CallerGroups& groups) {
  Json out = Json::array();
  for (auto& group : groups.groups) {
    out.push_back(Json{{"from", std::move(group.from)}, {"fromRanges", group.ranges}});
  }
  return out;
}

}  // namespace

std::string_view short_function_name(std::string_view name) {
  // The colon is tried first, so that "A.B:C" gives "C". Without one the last dot decides, "A.B"
  // giving "B", and a plain name is returned whole.
  if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) return name.substr(colon + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) return name.substr(dot + 1);
  return name;
}

// Gives none when the function has no usable range in this text. The callers then leave out the
// item and the calls that belong to it.
std::optional<Json> build_call_hierarchy_item(const FileAnalysis& analysis, core::FunctionIndex function,
                                              const std::string& name, const std::string& uri, std::string_view text,
                                              const syntax::SyntaxTree* tree, bool utf8) {
  const auto def = function_range_in(analysis, function, uri);
  // The empty definition location (0 to 2, no node) is no source range.
  if (!def || def->end <= def->start || def->end > text.size() ||
      (def->start == 0 && def->end == 2 && !function.is_global() &&
       !analysis.functions[function.value()].def_node.node_id)) {
    return std::nullopt;
  }
  const LineTable lines(text);
  const Range range = offsets_to_range(text, lines, def->start, def->end, utf8);
  // Without a name token, as for an anonymous function, the whole definition serves as the
  // selection.
  Range selection = range;
  std::uint32_t offset = def->start;
  if (tree) {
    if (auto token = engine::analysis::name_token_range_at(*tree, def->start, def->end, short_function_name(name))) {
      selection = offsets_to_range(text, lines, token->start, token->end, utf8);
      // Pointing the data at the name lets a follow-up find this function again through the same
      // lookup that prepare uses.
      offset = token->start;
    }
  }
  const bool method = analysis.ir.method_owner_names.contains(function);
  return Json{{"name", name},
              {"kind", method ? kSymbolMethod : kSymbolFunction},
              {"uri", uri},
              {"range", range},
              {"selectionRange", selection},
              {"data", Json{{"uri", uri}, {"offset", offset}}}};
}

// May be called for several documents with the same groups. Three calls from one function give one
// group with three ranges, and groups keep the order in which their callers first appeared.
void add_incoming_calls(const FileAnalysis& analysis, const std::vector<queries::IncomingCall>& calls,
                        const std::string& uri, std::string_view text, const syntax::SyntaxTree* tree, bool utf8,
                        CallerGroups& groups) {
  const LineTable lines(text);
  for (const queries::IncomingCall& call : calls) {
    const Range range = offsets_to_range(text, lines, call.start, call.end, utf8);
    std::string key;
    std::optional<Json> from;
    if (call.caller) {
      // A function index is unique only within its analysis, so the key includes the document.
      key = uri + ":" + std::to_string(call.caller->value());
      // The item is built only for a caller not seen before, which spares the lookups for its
      // further calls.
      if (!groups.by_key.contains(key)) {
        const std::string held_as =
            engine::analysis::function_symbol_name(analysis, *call.caller).value_or("(anonymous)");
        from = build_call_hierarchy_item(analysis, *call.caller, queries::call_item_detail(analysis, *call.caller, held_as),
                                         uri, text, tree, utf8);
        if (!from) continue;
      }
    } else {
      key = uri + ":file";
      if (!groups.by_key.contains(key)) from = call_file_item(uri, text, lines, utf8);
    }
    // The stored position is the size before the push, so the group must be added straight after.
    // A new key implies that the item was built above, which makes the dereference valid.
    auto [slot, added] = groups.by_key.try_emplace(key, groups.groups.size());
    if (added) groups.groups.push_back(CallerGroups::Group{std::move(*from), {}});
    groups.groups[slot->second].ranges.push_back(range);
  }
}

// Comparing names alone is not enough, since several symbols may share one. One of the symbol's
// versions must also resolve to this very function.
std::optional<queries::ReferenceTarget> symbol_holding_function(const FileAnalysis& analysis,
                                                                core::FunctionIndex function, const std::string& name) {
  for (std::size_t i = 0; i < analysis.symbols.size(); ++i) {
    const auto& symbol = analysis.symbols[i];
    const std::string* text = symbol.name.text();
    if (!text || *text != name) continue;
    // A symbol has a version per value it was given, so a function assigned later, or replaced
    // since, is still found.
    for (const auto& version : symbol.versions) {
      if (version.resolved && version.resolved->kind() == core::TypeKind::Function &&
          version.resolved->function_index() == function) {
        return queries::ReferenceTarget::symbol(core::SymbolIndex(i), name);
      }
    }
  }
  return std::nullopt;
}

// Takes the first version that names a function. A function type without an index is passed over,
// and a key that is not a global symbol gives none.
std::optional<core::FunctionIndex> shared_function_of_symbol(const FileAnalysis& analysis,
                                                             const queries::ReferenceTarget& key) {
  const auto* symbol = key.as_symbol();
  if (!symbol || !symbol->symbol.is_global() || !analysis.shared) return std::nullopt;
  for (const auto& version : analysis.symbol(symbol->symbol).versions) {
    if (version.resolved && version.resolved->kind() == core::TypeKind::Function) {
      if (auto f = version.resolved->function_index()) return f;
    }
  }
  return std::nullopt;
}

// Goes from the function to its owner's name, from there to the class in the store, and on to the
// field called name, which must be the bare method name without its owner.
std::optional<core::FunctionIndex> shared_method_function(const FileAnalysis& analysis, core::FunctionIndex function,
                                                          const std::string& name) {
  const auto owner = analysis.ir.method_owner_names.find(function);
  if (owner == analysis.ir.method_owner_names.end() || !analysis.shared) return std::nullopt;
  const auto& store = *analysis.shared;
  const auto table = store.classes.find(owner->second);
  if (table == store.classes.end()) return std::nullopt;
  const auto* field = analysis.table(table->second).fields.find(name);
  if (!field) return std::nullopt;
  if (field->ty && field->ty->kind() == core::TypeKind::Function) {
    if (auto f = field->ty->function_index()) return f;
  }
  // The field's type may be missing or carry no index; the function literal assigned to it then
  // identifies the function.
  if (const auto* literal = analysis.expr(field->value_expr).as<engine::analysis::Expr::FunctionLiteral>()) {
    return literal->function;
  }
  return std::nullopt;
}

std::optional<Json> prepare_call_hierarchy(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  const auto& analysis = *point->analysis->file;
  const auto item = queries::call_hierarchy_item_at(analysis, *point->analysis->tree, point->offset);
  if (!item) return std::nullopt;
  // The item gets the document's key instead of the URI as the client wrote it, because
  // read_call_item looks the URI up unchanged.
  auto built = build_call_hierarchy_item(analysis, item->function, item->name, document_key(uri),
                                         point->analysis->tree->source(), point->analysis->tree.get(), ctx.utf8);
  if (!built) return std::nullopt;
  return Json::array({std::move(*built)});
}

std::optional<Json> call_hierarchy_incoming(const Json& params, const OpenDocuments& documents,
                                            const ServerState& state, bool utf8) {
  auto point = read_call_item(documents, params);
  if (!point) return std::nullopt;
  const FileAnalysis& analysis = *point->analysis;
  // The symbol's name is preferred; the item's displayed name, cut to its last part, is the
  // fallback for a function no symbol holds.
  const std::string search_name = engine::analysis::function_symbol_name(analysis, point->function)
                                      .value_or(std::string(short_function_name(point->name)));
  CallerGroups groups;
  // In its own document the function is searched by the index found there. The other documents and
  // files below are searched by the store's index.
  add_incoming_calls(analysis, queries::incoming_calls_in_file(analysis, point->function), point->uri,
                     point->tree->source(), point->tree, utf8, groups);
  const auto shared = shared_call_target(analysis, point->function, search_name);
  // Without a store function no other file can refer to this one. An empty name would be found in
  // every text and defeat the filter below.
  if (!shared || search_name.empty()) return caller_groups_to_json(groups);

  std::set<std::string> skip;
  if (auto path = uri_to_file_path(point->uri)) skip.insert(*path);
  // Sorted keys: the answer never follows the open-document map's hash order.
  std::vector<const std::string*> keys;
  for (const auto& [key, document] : documents) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* key : keys) {
    if (*key == point->uri || !is_generic_uri(*key)) continue;
    // Done before the analysis is checked, so an open document that has none yet is not read from
    // disk in its place.
    if (auto path = uri_to_file_path(*key)) skip.insert(*path);
    const OpenDocument& other = documents.at(*key);
    if (!other.analysis || !other.analysis->file || !other.analysis->tree) continue;
    const std::string_view text = other.analysis->tree->source();
    // A plain text search costs far less than the call query, and a text without the name is
    // skipped.
    if (text.find(search_name) == std::string_view::npos) continue;
    add_incoming_calls(*other.analysis->file, queries::incoming_calls_in_file(*other.analysis->file, *shared), *key,
                       text, other.analysis->tree.get(), utf8, groups);
  }

  DiskCallSearch disk = search_disk_files_for_calls(state, search_name, *shared, skip);
  // One failed file fails the whole request, dropping the groups collected so far, rather than
  // giving an incomplete list.
  if (disk.failure) std::rethrow_exception(disk.failure);
  for (const FileIncomingCalls& file : disk.results) {
    const auto uri = path_to_file_uri(file.path.string());
    if (!uri || !file.analysis || !file.tree) continue;
    add_incoming_calls(*file.analysis, file.calls, *uri, file.tree->source(), file.tree.get(), utf8, groups);
  }
  return caller_groups_to_json(groups);
}

std::optional<Json> call_hierarchy_outgoing(const Json& params, const OpenDocuments& documents,
                                            const ServerState& state, bool utf8) {
  auto point = read_call_item(documents, params);
  if (!point) return std::nullopt;
  const FileAnalysis& analysis = *point->analysis;
  const std::string_view text = point->tree->source();
  const LineTable lines(text);
  LocationResolver resolver(&documents, utf8);
  Json out = Json::array();
  const auto body = function_range_in(analysis, point->function, point->uri);
  // The item was valid but its body cannot be located, so the answer is an empty list and not
  // none.
  if (!body) return out;
  for (const queries::OutgoingCall& call : queries::outgoing_calls_within(analysis, *body)) {
    std::optional<Json> to;
    // A callee from this document is described from the text at hand. One from the store has only
    // a recorded location, and its item is assembled from that.
    if (!call.callee.is_global()) {
      to = build_call_hierarchy_item(analysis, call.callee, call.name, point->uri, text, point->tree, utf8);
    } else if (analysis.shared) {
      if (const core::ExternalLocation* at = analysis.shared->function_locations.get(call.callee)) {
        const std::string path = at->path;
        auto pinned = state.pinned_file_texts ? state.pinned_file_texts->get(path) : nullptr;
        // The recorded offsets are converted against the pinned text when there is one, and
        // against the file on disk otherwise.
        const TextSource source = pinned ? TextSource::of(pinned) : TextSource::disk();
        auto location = target_range_to_location(resolver, path, at->start, at->end, source);
        // An empty name range means no name was recorded: 40 to 45 gives 40, while 0 to 0 falls
        // back to the start of the definition.
        const std::uint32_t name_at = at->name_start < at->name_end ? at->name_start : at->start;
        auto offset = location ? map_offset_into_target_file(resolver, path, name_at, pinned) : std::nullopt;
        // Both conversions must succeed, since an item without a valid offset could not be
        // followed up.
        if (location && offset) {
          to = Json{{"name", call.name},
                    {"kind", kSymbolFunction},
                    {"uri", location->uri},
                    {"range", location->range},
                    {"selectionRange", location->range},
                    {"data", Json{{"uri", location->uri}, {"offset", *offset}}}};
        }
      }
    }
    // A callee that cannot be located is left out together with its ranges.
    if (!to) continue;
    Json ranges = Json::array();
    // These ranges lie in the caller's text, even when the callee is defined in another file.
    for (const auto& range : call.ranges) ranges.push_back(offsets_to_range(text, lines, range.start, range.end, utf8));
    out.push_back(Json{{"to", std::move(*to)}, {"fromRanges", std::move(ranges)}});
  }
  return out;
}

}  // namespace orvane::server::lsp
