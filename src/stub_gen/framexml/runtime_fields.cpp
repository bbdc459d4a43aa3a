// Runtime fields of the store's classes found in one UI-source file: receivers of
// unknown type matched to a class by the field names they use, and assignments to
// fields of capitalised tables.
#include "stub_gen/framexml/runtime_fields.hpp"

#include <algorithm>
#include <utility>

#include "engine/analysis/queries/display.hpp"
#include "stub_gen/framexml/ui_lua_analysis.hpp"
#include "stub_gen/line_transforms.hpp"

namespace orvane::stub_gen {

namespace {

namespace model = engine::analysis::model;

bool runtime_function_value(const model::Expr* value) {
  // Accepts a null expression, so the caller can pass on a failed lookup. A constant counts too if
  // its type is a function or a function signature.
  if (!value) return false;
  if (value->as<model::Expr::FunctionLiteral>()) return true;
  const auto* constant = value->as<model::Expr::Constant>();
  return constant && (constant->type.is(core::TypeKind::Function) || constant->type.is(core::TypeKind::FunctionSig));
}

// Called for the class's own table and again for each direct parent, always under the class's
// name, so inherited fields count as the class's own. Names may be added twice; sealing removes
// the repeats.
void add_class_table_fields(RuntimeFieldContext& context, const std::string& class_name, const model::TableInfo& table) {
  StoreFieldNames& known = context.known_fields[class_name];
  StoreFieldNames& typed = context.typed_fields[class_name];
  for (const auto& [name, field] : table.fields) {
    known.add(name);
    if (field.ty) {
      typed.add(name);
      continue;
    }
    // These two lists are shared by all classes, not kept per class: a name untyped in one class
    // affects what is reported for the others.
    context.untyped_fields.add(name);
    if (runtime_function_value(context.store->exprs.find(field.value_expr.position())))
      context.untyped_functions.add(name);
  }
}

const model::TableInfo* runtime_store_table(const model::PreResolvedGlobals& store, model::TableIndex id) {
  if (!id.is_global()) return nullptr;
  return store.tables.find(id.position());
}

// On equal overlap the name that sorts first wins: Button beats Frame at 5 to 5. This makes the
// result independent of the order in which candidates are visited, which an unordered map does not
// fix.
bool runtime_better_match(std::size_t overlap, std::string_view name, std::size_t best_overlap,
                  std::optional<std::string_view> best) {
  return !best || overlap > best_overlap || (overlap == best_overlap && name < *best);
}

}  // namespace

// Must run after the last add and before the first lookup. Sorting comes first because unique
// drops just neighbouring repeats, and contains relies on the order.
void StoreFieldNames::seal() {
  std::sort(names_.begin(), names_.end());
  names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
  names_.shrink_to_fit();
}

bool StoreFieldNames::contains(std::string_view name) const {
  return std::binary_search(names_.begin(), names_.end(), name);
}

RuntimeFieldContext build_runtime_field_context(model::StoreRef store) {
  RuntimeFieldContext context{.store = std::move(store)};
  if (!context.store) return context;
  const model::PreResolvedGlobals& globals = *context.store;
  // Classes without a stored table get no entry at all, so neither discovery step can report
  // fields for them.
  for (const auto& [class_name, id] : globals.classes) {
    const model::TableInfo* table = runtime_store_table(globals, id);
    if (!table) continue;
    add_class_table_fields(context, class_name, *table);
    for (const model::TableIndex parent_id : table->parents)
      if (const model::TableInfo* parent = runtime_store_table(globals, parent_id))
        add_class_table_fields(context, class_name, *parent);
  }
  // Sealing has to come before the candidates are chosen: a field typed in both class and parent
  // would otherwise count twice towards the minimum of three.
  for (auto& [class_name, known] : context.known_fields) known.seal();
  for (auto& [class_name, typed] : context.typed_fields) typed.seal();
  context.untyped_fields.seal();
  context.untyped_functions.seal();
  // Three is the lowest match threshold, so a class with fewer typed fields could not win. Each
  // candidate points into typed_fields, whose entries must stay in place while the candidates are
  // in use.
  for (const auto& [class_name, typed] : context.typed_fields)
    if (typed.size() >= 3) context.candidates.push_back(RuntimeFieldCandidate{class_name, &typed});
  for (std::size_t i = 0; i < context.candidates.size(); ++i) {
    // An oversized class stays in the candidate list but gets no index entry, so it cannot collect
    // overlap. The walking variant skips it by the same limit.
    if (context.candidates[i].typed_fields->size() > MATCHABLE_CLASS_FIELD_LIMIT) continue;
    for (const std::string_view field : *context.candidates[i].typed_fields)
      context.candidates_by_field[field].push_back(i);
  }
  return context;
}

// At least 3 shared names, and a quarter of the used names from 16 on: 15 used need 3, 16 need 4
// and 40 need 10.
std::size_t class_match_threshold(std::size_t used) { return used < 16 ? 3 : used / 4; }

// Counts shared names through the field index, so classes with no field in common are not visited.
// With four names used, a class that has three of them typed reaches the threshold of 3. The
// returned view points into the context and must not outlive it.
std::optional<std::string_view> best_matching_class(const RuntimeFieldContext& context, const NameSet& used) {
  if (used.size() < 3) return std::nullopt;
  std::unordered_map<std::size_t, std::size_t> overlaps;
  for (const std::string& name : used) {
    const auto it = context.candidates_by_field.find(name);
    if (it == context.candidates_by_field.end()) continue;
    for (const std::size_t candidate : it->second) ++overlaps[candidate];
  }
  const std::size_t threshold = class_match_threshold(used.size());
  std::optional<std::string_view> best;
  std::size_t best_overlap = 0;
  // The map's order is unspecified; the tie rule on names is what keeps the answer the same from
  // run to run.
  for (const auto& [candidate, overlap] : overlaps) {
    if (overlap < threshold) continue;
    const std::string& name = context.candidates[candidate].class_name;
    if (runtime_better_match(overlap, name, best_overlap, best)) {
      best = name;
      best_overlap = overlap;
    }
  }
  return best;
}

// Gives the same answer as the indexed search without using the index, by testing each used name
// against each candidate. A change to the threshold, the size limit or the tie rule must hold in
// both.
std::optional<std::string_view> best_matching_class_by_walk(const RuntimeFieldContext& context, const NameSet& used) {
  if (used.size() < 3) return std::nullopt;
  const std::size_t threshold = class_match_threshold(used.size());
  std::optional<std::string_view> best;
  std::size_t best_overlap = 0;
  for (const RuntimeFieldCandidate& candidate : context.candidates) {
    if (candidate.typed_fields->size() > MATCHABLE_CLASS_FIELD_LIMIT) continue;
    std::size_t overlap = 0;
    for (const std::string& name : used) overlap += candidate.typed_fields->contains(name) ? 1 : 0;
    if (overlap >= threshold && runtime_better_match(overlap, candidate.class_name, best_overlap, best)) {
      best = candidate.class_name;
      best_overlap = overlap;
    }
  }
  return best;
}

ClassFieldSets discover_text_runtime_fields(const RuntimeFieldContext& context, std::string_view text) {
  ClassFieldSets found;
  {
    const engine::analysis::FileAnalysis data =
        analyse_ui_lua(comment_out_assignment_lines(text, context.assignment_line), context.store);
    // Keyed by name: every variable of one name in the file (each `self`) shares a set.
    std::map<std::string, NameSet, std::less<>> receivers;
    // The receiver has to be a plain local variable: in `a.b.c` the access to b is noted for a,
    // while c is not, because its receiver is itself a field access.
    for (std::size_t i = 0; i < data.exprs.size(); ++i) {
      const auto* access = data.exprs[i].as<model::Expr::FieldAccess>();
      if (!access) continue;
      const auto* ref = data.expr(access->receiver).as<model::Expr::SymbolRef>();
      if (!ref || ref->symbol.is_global()) continue;
      const std::string* name = data.symbol(ref->symbol).name.text();
      if (!name) continue;
      engine::analysis::VisitedSet visited;
      const std::optional<core::ValueType> type =
          engine::analysis::queries::display_type_of_expr(data, access->receiver, visited, 0);
      // A receiver with no type, "any" or a bare type variable is unknown and goes on to matching.
      // One whose type is already known is left alone.
      if (type && !type->is(core::TypeKind::Any) && !type->is(core::TypeKind::TypeVariable)) continue;
      receivers[*name].insert(access->name);
    }
    for (const auto& [variable, used] : receivers) {
      const std::optional<std::string_view> best = best_matching_class(context, used);
      if (!best) continue;
      const auto known = context.known_fields.find(*best);
      // The names that found the class are mostly its own; what remains is news. If a class knows
      // x, y and z and the variable uses x, y, z and w, then w is reported, unless some class
      // holds w as an untyped field.
      for (const std::string& name : used) {
        if (known != context.known_fields.end() && known->second.contains(name)) continue;
        if (context.untyped_fields.contains(name)) continue;
        found[std::string(*best)].insert(name);
      }
    }
  }
  // This pass reads the original text and not the copy prepared for the analysis, so assignment
  // lines commented out there are still seen here.
  for (std::string_view line : split_text_lines(text)) {
    const std::optional<platform::RegexMatch> match = context.field_assignment.find(line);
    if (!match) continue;
    // The first group names the table and the second the field. A table that is no known class is
    // passed over.
    const auto known = context.known_fields.find(*match->group(1));
    if (known == context.known_fields.end()) continue;
    const std::string field(*match->group(2));
    // The filter is narrower than above: the line names its class outright, so a name untyped
    // elsewhere is dropped only if it holds a function there.
    if (known->second.contains(field) || context.untyped_functions.contains(field)) continue;
    found[known->first].insert(field);
  }
  return found;
}

// A file that cannot be read adds no fields and does not stop the run.
ClassFieldSets discover_file_runtime_fields(const RuntimeFieldContext& context, const std::filesystem::path& path) {
  const std::optional<std::string> text = read_ui_lua_source(path);
  if (!text) return {};
  return discover_text_runtime_fields(context, *text);
}

}  // namespace orvane::stub_gen
