// The harvest of a finished writer file into one self-contained `FileHarvest`.
#include "engine/analysis/deferred/harvest_file_results.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/apply_harvest.hpp"
#include "engine/analysis/deferred/call_lookup.hpp"
#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/deferred/export_types.hpp"
#include "engine/analysis/deferred/field_write_harvest.hpp"
#include "engine/analysis/deferred/field_write_records.hpp"
#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/deferred/harvest_signature.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/deferred/type_folding.hpp"
#include "engine/analysis/queries/access_paths/file_path_maps.hpp"
#include "engine/analysis/queries/access_paths/path_access_harvest.hpp"
#include "engine/analysis/queries/access_paths/table_path_maps.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

using core::TypeKind;
using core::ValueType;
using model::PreResolvedGlobals;

// Present, not `any`, and no union or intersection member that holds `any`.
std::optional<ValueType> if_usable(std::optional<ValueType> type) {
  // An absent type and one spoilt by `any` come out alike, so callers need a single test.
  if (type && type->contains_any()) return std::nullopt;
  return type;
}

ValueType harvest_with_file_types(const ValueType& type, const FileAnalysis& analysis, const PreResolvedGlobals& index,
                                  const HarvestTableMap& table_map, std::string_view path) {
  // Each call gets a fresh context, and with it the full budget and empty stacks, so one large
  // type cannot starve the next. Starting at depth 0 with a path lets functions map to their store
  // ids.
  HarvestContext ctx(table_map, std::string(path));
  return harvest_expr_type(type, analysis, index, 0, &analysis, ctx);
}

// The resolved type the analysis computed for an expression, if it has one.
std::optional<ValueType> resolved_type(const FileAnalysis& analysis, ExprId expr) {
  // The memo can be shorter than the range of expression ids; an expression past its end counts as
  // untyped.
  if (expr.value() >= analysis.expr_type_memo.size()) return std::nullopt;
  return analysis.expr_type_memo[expr.value()];
}

// A function the analysis made up has no place in the source.
bool has_position(const model::DefNode& def) { return def.start != 0 || def.node_id.has_value(); }

template <class V>
const V* listed_for(const core::PathMap<V>& map, std::string_view path) {
  // Null means that the store lists nothing for this path, and the callers then return without
  // adding entries. The pointer leads into the store's map.
  const auto it = map.find(path);
  return it == map.end() ? nullptr : &it->second;
}

// Runs over one finished file and gathers what the store asks of it. Each harvest step fills its
// own part of the result and reads none of the others. The index, path, tree and analysis are held
// by reference or view, so they must outlive the object.
class FileHarvester {
 public:
  FileHarvester(const model::StoreRef& index, std::string_view path, const syntax::SyntaxTree& tree,
                const FileAnalysis& analysis)
      : store_(index), index_(*index), path_(path), tree_(tree), analysis_(analysis),
        table_map_(table_map_of(map_file_tables_to_store(analysis, tree, index_))) {}

  // The result is moved out at the end, so an object is good for one run.
  FileHarvest run() {
    harvest_table_fields();
    harvest_function_signatures();
    harvest_global_types();
    harvest_call_site_types();
    harvest_call_returns();
    harvest_path_writes();
    return std::move(out_);
  }

 private:
  // Lookups over the whole file, built on first use so a file listed for little pays little.
  const CallIndex& calls() {
    if (!calls_) calls_ = std::make_unique<CallIndex>(analysis_);
    return *calls_;
  }
  const ReturnSlots& return_slots() {
    if (!return_slots_) return_slots_ = std::make_unique<ReturnSlots>(analysis_);
    return *return_slots_;
  }
  // The first symbol (in index order) with a version holding each value, with that version.
  const IdMap<ExprId, std::pair<SymbolIndex, const model::SymbolVersion*>>& value_holders() {
    if (!value_holders_) {
      value_holders_.emplace();
      // Insertion keeps the first holder, so ascending symbol order decides which symbol stands
      // for a value held by several. The version pointers lead into the analysis, which stays
      // unchanged during the harvest.
      for (std::uint64_t i = 0; i < analysis_.symbols.size(); ++i) {
        for (const model::SymbolVersion& version : analysis_.symbols[i].versions) {
          if (version.source) value_holders_->try_emplace(*version.source, SymbolIndex(i), &version);
        }
      }
    }
    return *value_holders_;
  }

  void harvest_table_fields() {
    auto fields = std::make_shared<FieldWriteHarvest>();
    harvest_field_writes(store_, path_, tree_, analysis_, *fields);
    // The file is passed to apply_harvest as the only writer, so the fields come back in the form
    // that a merge of several writers would give.
    const WriterHarvest writer{std::string(path_), 0, std::move(fields)};
    out_.table_fields = apply_harvest(index_, std::span<const WriterHarvest>(&writer, 1));
    // Keeps only the fields whose single writer is this file. Where there is no unique writer,
    // this file's types alone would not tell the whole answer, so the entry is dropped.
    std::erase_if(out_.table_fields, [&](const auto& entry) {
      const std::optional<std::string> writer_path = unique_lua_writer(index_, entry.first);
      return !writer_path || !core::path_key_equal(*writer_path, path_);
    });
  }

  void harvest_function_signatures() {
    const auto* list = listed_for(index_.file_function_ids.get(), path_);
    if (!list) return;
    IdMap<std::uint32_t, std::uint64_t> definitions;
    for (std::uint64_t i = 0; i < analysis_.functions.size(); ++i) {
      const model::DefNode& def = analysis_.functions[i].def_node;
      // Made-up functions are left out because their start of 0 could take the place of a real
      // function at the top of the file. If two functions share a start, the one with the lower
      // index stays.
      if (has_position(def)) definitions.try_emplace(def.start, i);
    }
    for (const FunctionIndex shared : *list) {
      const core::ExternalLocation* location = index_.function_locations.get(shared);
      // Without a recorded location there is no offset to match, so the function gets no entry at
      // all.
      if (!location) continue;
      out_.function_signatures.insert_or_assign(shared.value(), signature_of(shared, *location, definitions));
    }
  }

  HarvestedSignature signature_of(FunctionIndex shared, const core::ExternalLocation& location,
                                  const IdMap<std::uint32_t, std::uint64_t>& definitions) {
    HarvestedSignature signature;
    const auto own_at = definitions.find(static_cast<std::uint32_t>(location.start));
    // No function of this analysis starts at the recorded offset. The signature then carries the
    // store's own return annotations and overloads, and no parameter types.
    if (own_at == definitions.end()) {
      const model::Function& store_function = index_.functions.get(shared.position());
      signature.return_annotations = store_function.return_annotations;
      signature.overloads = store_function.overloads;
      return signature;
    }
    if (own_at->second >= analysis_.functions.size()) platform::invariant_stop("function index out of bounds");
    const FunctionIndex own(own_at->second);
    HarvestedParams params = harvest_param_types(index_, shared, own, analysis_, std::string(path_), table_map_);
    signature.param_types = std::move(params.param_types);
    signature.generic_names = std::move(params.generic_names);
    signature.inferred_param_positions = std::move(params.inferred_positions);
    // For a function that is not marked, only the parameter side is harvested; its return
    // annotations and overloads stay empty.
    if (!index_.marked_functions.contains(shared)) return signature;

    // Type variables not named here turn into `any` in the returns and overloads, so the list
    // needs both the generics declared in the store and those the parameter harvest reported.
    std::vector<std::string> kept;
    for (const model::GenericParam& generic : index_.functions.get(shared.position()).generics)
      kept.push_back(generic.name);
    kept.insert(kept.end(), signature.generic_names.begin(), signature.generic_names.end());
    const model::Function& function = analysis_.function(own);
    ExportContext ctx{analysis_, index_, std::string(path_), table_map_, kept, own, {}};
    // Lets the export refine the table returned at one position with the symbols that the function
    // returns there. The lambda refers to locals of this method, so the context must not be kept
    // beyond the call.
    ctx.shape_step = [&](const ValueType& unharvested, ValueType harvested, std::uint64_t position) {
      IdSet<SymbolIndex> symbols;
      IdSet<FunctionIndex> visited;
      collect_returned_symbols(analysis_, return_slots(), own, position, symbols, visited);
      return harvest_table_shape(unharvested, harvested, analysis_, index_, symbols, path_, table_map_);
    };
    std::vector<ValueType> returns = function_returns_for_export(analysis_, function);
    // The index is passed along so that the shape step looks at the same return position: the
    // second value is harvested with position 1.
    for (std::uint64_t i = 0; i < returns.size(); ++i)
      signature.return_annotations.push_back(harvest_export_type(returns[i], i, ctx));
    const HarvestParts parts{analysis_, index_, std::string(path_), table_map_, kept};
    for (const core::ResolvedOverload& overload : function.overloads)
      signature.overloads.push_back(harvest_return_record(overload, parts));
    return signature;
  }

  // The value of the call the check finds at `offset`.
  std::optional<ExprId> call_at(TextSize offset, const CallNodeCheck& check) {
    return calls().find_at(tree_, offset, check);
  }

  const annotations::GlobalCreators& creators() {
    if (!creators_) {
      creators_.emplace();
      for (const auto& [name, position] : index_.creates_global_args) creators_->emplace(name, position);
    }
    return *creators_;
  }

  void harvest_global_types() {
    const auto* list = listed_for(index_.file_deferred_globals, path_);
    if (!list) return;
    for (const SymbolIndex symbol : *list) {
      const model::ValueGlobalSite* site = find_site(symbol);
      if (!site) continue;
      // The entry is stored even when no type was found, so a reader can tell a global that was
      // examined without success from one that has no entry.
      out_.global_types.insert_or_assign(symbol.value(), global_type(*site));
    }
  }

  const model::ValueGlobalSite* find_site(SymbolIndex symbol) const {
    // Both lookups must succeed: the symbol has to be among the deferred keys and have a recorded
    // site.
    if (!index_.deferred_global_keys.contains(symbol)) return nullptr;
    const auto it = index_.value_global_sites.find(symbol);
    return it == index_.value_global_sites.end() ? nullptr : &it->second;
  }

  std::optional<ValueType> global_type(const model::ValueGlobalSite& site) {
    // The offset alone may not single out the right call, so a check on the syntax node confirms
    // it. The test depends on how the site was recorded: created by a call, kept in a local named
    // by the detail, or assigned to the global itself.
    CallNodeCheck check;
    if (site.call_created) {
      check = [&](const syntax::SyntaxNode& call) {
        const std::optional<std::string> built = annotations::created_global_name(call, creators());
        return built && *built == site.name;
      };
    } else if (site.detail) {
      check = [&](const syntax::SyntaxNode& call) { return annotations::is_local_declared_value(call, *site.detail); };
    } else {
      check = [&](const syntax::SyntaxNode& call) { return annotations::is_global_assigned_value(call, site.name); };
    }
    const std::optional<ExprId> call = call_at(site.start, check);
    if (!call) return std::nullopt;
    std::optional<ValueType> type = resolved_type(analysis_, *call);
    if (!type) return std::nullopt;
    ValueType working = drop_store_class_members(*type, index_);
    IdSet<SymbolIndex> symbols;
    // The holder's declared type, where it has one, replaces the resolved type altogether. The
    // symbol is recorded either way, because the table shape step below takes it into account.
    if (const auto holder = symbol_holding(*call)) {
      symbols.insert(holder->first);
      if (holder->second) working = *holder->second;
    }
    const ValueType self_contained = harvest_with_file_types(working, analysis_, index_, table_map_, path_);
    // The shape step takes the type both before and after the harvest, as the file's table ids
    // survive only in the first. The test for `any` comes last so that it judges the final type.
    return if_usable(harvest_table_shape(working, self_contained, analysis_, index_, symbols, path_, table_map_));
  }

  // The first symbol with a version holding `value`, with that version's own declared type.
  std::optional<std::pair<SymbolIndex, std::optional<ValueType>>> symbol_holding(ExprId value) {
    const auto& holders = value_holders();
    const auto it = holders.find(value);
    if (it == holders.end()) return std::nullopt;
    const auto [symbol, version] = it->second;
    std::optional<ValueType> declared;
    // No declared alternatives leaves the type empty, which tells the caller to keep the resolved
    // one instead of working with an empty union.
    if (!version->alt_types.empty()) declared = ValueType::union_of(version->alt_types);
    return std::make_pair(symbol, std::move(declared));
  }

  void harvest_call_site_types() {
    const auto* list = listed_for(index_.file_call_sites, path_);
    if (!list) return;
    for (const model::FileDefinitionSite& site : *list) {
      // The record's text tells how the call's value is kept: in a local, or under a member.
      CallNodeCheck check;
      if (site.text_is_explicit) {
        check = [&](const syntax::SyntaxNode& call) { return annotations::is_local_declared_value(call, site.text); };
      } else {
        check = [&](const syntax::SyntaxNode& call) {
          // A value guarded by `and` is refused even when the member name matches, so such a call
          // site ends up without a type.
          return annotations::is_member_definition_named(call, site.text) && !annotations::is_and_guarded_value(call);
        };
      }
      std::optional<ValueType> type;
      if (const std::optional<ExprId> call = call_at(site.offset, check)) {
        if (std::optional<ValueType> resolved = resolved_type(analysis_, *call))
          type = if_usable(harvest_with_file_types(*resolved, analysis_, index_, table_map_, path_));
      }
      // Every listed site gets an entry, with an empty type if the call was not found, was not
      // resolved or came out holding `any`.
      out_.call_site_types.insert_or_assign(site.offset, std::move(type));
    }
  }

  void harvest_call_returns() {
    const auto* list = listed_for(index_.file_call_keys, path_);
    if (!list) return;
    for (const auto& pair : *list) {
      const auto range = index_.call_key_ranges.find(pair);
      // A key without a recorded range gets no entry, whereas a known range whose call yields
      // nothing is stored as empty.
      if (range == index_.call_key_ranges.end()) continue;
      out_.call_returns.insert_or_assign(pair, call_return_types(range->second));
    }
  }

  std::optional<std::vector<ValueType>> call_return_types(TextRange range) {
    const std::optional<ExprId> call = calls().find_range(range.start, range.end);
    if (!call) return std::nullopt;
    std::vector<ValueType> types = expr_result_types(analysis_, *call);
    if (types.empty()) return std::nullopt;
    for (ValueType& type : types) {
      type = harvest_with_file_types(type, analysis_, index_, table_map_, path_);
      // The results stand or fall together: if a call returns a string and an `any`, the string is
      // not kept either, and the reader gets no partial list with shifted or missing positions.
      if (type.contains_any()) return std::nullopt;
    }
    return types;
  }

  void harvest_path_writes();
  void add_path_write(const queries::HarvestedAccess& access, const IdSet<ExprId>& nil_initialisers);

  const model::StoreRef& store_;
  const PreResolvedGlobals& index_;
  std::string_view path_;
  const syntax::SyntaxTree& tree_;
  const FileAnalysis& analysis_;
  HarvestTableMap table_map_;
  std::unique_ptr<CallIndex> calls_;
  std::unique_ptr<ReturnSlots> return_slots_;
  std::optional<IdMap<ExprId, std::pair<SymbolIndex, const model::SymbolVersion*>>> value_holders_;
  std::optional<annotations::GlobalCreators> creators_;
  FileHarvest out_;
};

// The own value expressions of fields whose value is the constant nil.
IdSet<ExprId> nil_initialisers(const FileAnalysis& analysis) {
  IdSet<ExprId> out;
  auto add_fields = [&](const model::FieldMap& fields) {
    for (const auto& [name, field] : fields) {
      // Expressions with a global id belong to the store and cannot be looked up in this analysis,
      // so they are skipped before the nil test.
      if (!field.value_expr.is_global() && is_nil_constant(analysis, field.value_expr)) out.insert(field.value_expr);
    }
  };
  for (std::uint64_t i = 0; i < analysis.tables.size(); ++i) add_fields(analysis.tables[i].fields);
  // Fields in the overlay are kept apart from the file's own tables and need their own pass, or
  // their nil values would count as real writes.
  for (const auto& [table, fields] : analysis.field_overlay) add_fields(fields);
  return out;
}

// A file table the harvest cannot carry: empty, or a class table with no fields yet.
enum class FileTableCase { NotFileTable, Skip, BareTable, Other };

// Sorts a written type before the harvest. The order of the tests matters: a bare table that comes
// from a field list is skipped even if it carries a name, and only then are named tables without
// fields singled out.
FileTableCase file_table_case(const FileAnalysis& analysis, const ValueType& type, bool from_fields) {
  if (!type.is(TypeKind::Table)) return FileTableCase::NotFileTable;
  const std::optional<TableIndex> id = type.table_index();
  if (!id || id->is_global()) return FileTableCase::NotFileTable;
  const model::TableInfo& table = analysis.table(*id);
  if (from_fields && table.is_bare() && table.items.empty()) return FileTableCase::Skip;
  if (table.name && table.fields.empty()) return FileTableCase::BareTable;
  return FileTableCase::Other;
}

void FileHarvester::harvest_path_writes() {
  // If the store defers neither value expressions nor globals, no access could match below, so the
  // walk over the whole file is saved.
  if (index_.deferred_value_exprs.empty() && index_.deferred_global_writers.empty()) return;
  const IdSet<ExprId> nils = nil_initialisers(analysis_);
  for (const queries::HarvestedAccess& access :
       queries::collect_file_path_accesses(analysis_, tree_, queries::store_table_paths(index_)))
    add_path_write(access, nils);
}

void FileHarvester::add_path_write(const queries::HarvestedAccess& access, const IdSet<ExprId>& nils) {
  // A field set to nil at its creation tells nothing about its later type. It is dropped before an
  // entry exists, so it leaves no trace in the result.
  if (access.typed_by_expr && nils.contains(access.expr)) return;
  std::pair<std::uint32_t, std::uint64_t> key;
  std::optional<ValueType> current;
  std::optional<SymbolIndex> root_symbol;
  std::string_view root_name;
  if (const auto* global = std::get_if<queries::AccessKey::Global>(&access.key.value)) {
    root_symbol = queries::store_global(index_, global->name);
    if (!root_symbol || !index_.deferred_global_writers.contains(*root_symbol)) return;
    // The first number keeps two id spaces apart: global symbol 7 is stored under {1, 7} and value
    // expression 7 under {0, 7}. Without it they would share an entry.
    key = {1, root_symbol->value()};
    root_name = global->name;
    const model::Symbol& symbol = index_.symbols.get(root_symbol->position());
    // The last version holds the type the store currently gives the global; with no versions there
    // is nothing to compare the write against.
    if (!symbol.versions.empty()) current = symbol.versions.back().resolved;
  } else {
    const auto& field = std::get<queries::AccessKey::Field>(access.key.value);
    if (!field.table.is_global() || field.table.position() >= index_.tables.len()) return;
    const model::FieldInfo* info = index_.tables.get(field.table.position()).fields.find(field.name);
    if (!info || !index_.deferred_value_exprs.contains(info->value_expr)) return;
    key = {0, info->value_expr.value()};
    current = queries::expr_display_type(analysis_, info->value_expr);
  }
  // From here on the entry exists, even if a later step adds no type to it. Accesses that the
  // store does not defer have already returned above.
  PathWriteHarvest& entry = out_.path_writes[key];
  if (!access.typed_by_expr) {
    entry.other_access = true;
    return;
  }
  const std::optional<ValueType> shown = queries::expr_display_type(analysis_, access.expr);
  if (!shown) return;
  std::optional<TableIndex> store_table;
  if (root_symbol) store_table = symbol_store_table(index_, *root_symbol);
  // Only a global with a store table is rebound; writes through a field keep the displayed type as
  // it is.
  ValueType type = store_table ? rebind_to_global_table(*shown, *store_table, analysis_, root_name) : *shown;

  // When the store already knows a usable function type and the write also holds a function, only
  // the fact is noted. A current type with `any` or a bare function is too weak for that, so the
  // written type is harvested as usual.
  if (current && contains_function(*current) && !current->contains_any_or_bare_function() && contains_function(type)) {
    entry.stores_function = true;
    return;
  }
  // Keeps the types distinct and in the order in which they were first written. The linear search
  // compares whole types.
  const auto append_once = [&](ValueType candidate) {
    for (const ValueType& held : entry.types)
      if (held.eq(candidate)) return;
    entry.types.push_back(std::move(candidate));
  };
  switch (file_table_case(analysis_, type, access.from_fields)) {
    case FileTableCase::Skip:
      return;
    case FileTableCase::BareTable:
      // A named table that has no fields yet is reported as a plain table, which says that a table
      // is written without pointing to an id of this file.
      append_once(ValueType::table());
      return;
    default:
      break;
  }
  std::optional<ValueType> harvested =
      if_usable(harvest_with_file_types(type.widen_literals(), analysis_, index_, table_map_, path_));
  if (harvested) append_once(std::move(*harvested));
}

}  // namespace

FileHarvest harvest_file_results(const model::StoreRef& index, std::string_view path, const syntax::SyntaxTree& tree,
                                 const FileAnalysis& analysis) {
  // The harvester lives only for this expression; the result is moved out before it goes, together
  // with the lookups it built.
  return FileHarvester(index, path, tree, analysis).run();
}

}  // namespace orvane::engine::analysis::deferred
