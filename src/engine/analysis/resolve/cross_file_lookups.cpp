// Cross-file lookups after the iterations: other files' facts reach the analysis only
// through lookups, so the closing phase asks for the methods of untyped field reads,
// the fields along the file's assigned paths and the fields of classes other files fill.
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::TypeKind;
using core::ValueType;

std::vector<TableIndex> unwrapped_table_ids(ValueType type) {
  return table_ids_of_type(std::move(type).into_unwrapped());
}

// The function a field record stands for: its declared function, or its untyped literal.
std::optional<FunctionIndex> record_function(const AnalysisContext& ctx, const FieldView& view) {
  // A declared type has the last word: when it is not a function, the value expression is not
  // looked at, even if it is a function literal.
  if (view.declared) {
    if (view.declared->is(TypeKind::Function)) return view.declared->function_index();
    return std::nullopt;
  }
  if (const auto* literal = ctx.expr(view.value_expr).as<Expr::FunctionLiteral>()) return literal->function;
  return std::nullopt;
}

// Shared methods reached through field reads that still have no type.
void look_up_untyped_methods(AnalysisContext& ctx, const ResolveHooks& hooks) {
  // A copy of what the lookups need, so that no pointer into the expression list is held while
  // they run.
  struct Access {
    ExprId id;
    ExprId receiver;
    std::string name;
  };
  std::vector<Access> accesses;
  for (std::size_t e = 0; e < ctx.exprs.size(); ++e) {
    const ExprId id(e);
    const auto* access = ctx.expr(id).as<Expr::FieldAccess>();
    // Leaves out accesses without a name range and those that already have a memoised type.
    if (!access || !access->name_range || memo_type(ctx, id)) continue;
    accesses.push_back(Access{id, access->receiver, access->name});
  }
  if (accesses.empty()) return;
  // A file analysed for another file's lookup asks no further files.
  const IdSet<ExprId> eligible = hooks.deferred_context_active() ? IdSet<ExprId>{} : hooks.cross_file_eligible_calls(ctx);
  // The functions are gathered first and asked for after the loops. One reached through two
  // accesses is listed, and asked for, twice.
  std::vector<FunctionIndex> functions;
  for (const Access& access : accesses) {
    std::optional<ValueType> receiver = memo_only_type(ctx, access.receiver, 0);
    if (!receiver) continue;
    for (TableIndex table : unwrapped_table_ids(std::move(*receiver))) {
      // This lookup runs for every access with a typed receiver. Eligibility only decides whether
      // the function found is asked for afterwards.
      const std::optional<FieldView> view = field_record_lookup(ctx, table, access.name);
      if (!view) continue;
      const std::optional<FunctionIndex> function = record_function(ctx, *view);
      if (function && function->is_global() && eligible.contains(access.id)) functions.push_back(*function);
    }
  }
  for (FunctionIndex function : functions) hooks.deferred_global_symbol_type(ctx, function.value());
}

// The fields along each assigned path `A.b.c`: the owners of the last name are asked.
void look_up_assigned_paths(AnalysisContext& ctx, const ResolveHooks& hooks) {
  // A copy, since the lookups in the loop receive the context that owns the list.
  const model::ChunkedVec<AssignedFieldPath> paths = ctx.ir_state.assigned_field_paths;
  for (const AssignedFieldPath& path : paths) {
    // A path needs a root and at least one field name.
    if (path.path.size() < 2) continue;
    const std::optional<SymbolIndex> root = lookup_name(ctx, SymbolNameRef::name(path.path.front()), path.scope);
    if (!root) continue;
    const std::uint64_t version = visible_version(ctx, *root, path.scope);
    const Symbol& symbol = ctx.symbol(*root);
    // The visible version may lie past the end of the list or still be unresolved; either way the
    // path has no starting type.
    if (version >= symbol.versions.size() || !symbol.versions[version].resolved) continue;
    // Copied, so the walk owns its type and no longer relies on the symbol.
    ValueType type = *symbol.versions[version].resolved;
    // For `A.b.c` the loop runs once, with k = 1, and moves from A's type to the declared type of
    // b; c is then asked of the tables in that type. For `A.b` it does not run, and A's own tables
    // are asked for b.
    for (std::size_t k = 1; k + 1 < path.path.size(); ++k) {
      std::vector<ValueType> members;
      for (TableIndex table : unwrapped_table_ids(std::move(type))) {
        const std::optional<FieldView> view = field_record_lookup(ctx, table, path.path[k]);
        // Only declared field types lead further; a field known just by its value ends this branch
        // of the walk.
        if (view && view->declared) members.push_back(*view->declared);
      }
      // With no declared type at this step, the tables found so far must not be asked for the last
      // name, so the type is replaced before leaving the loop.
      if (members.empty()) {
        type = ValueType::any();
        break;
      }
      type = ValueType::union_of(std::move(members));
    }
    // The answer is discarded: the lookup is made for its effect on the analysis.
    for (TableIndex table : unwrapped_table_ids(std::move(type)))
      (void)hooks.deferred_field_owner_lookup(ctx, table, path.path.back());
  }
}

struct ClassCandidate {
  TableIndex table;
  TableIndex class_table;
  std::string class_name;
  friend bool operator==(const ClassCandidate&, const ClassCandidate&) = default;
  // Orders by the same three members that equality compares, so equal candidates end up next to
  // each other and std::unique removes all repeats.
  friend bool operator<(const ClassCandidate& a, const ClassCandidate& b) {
    return std::tie(a.table, a.class_table, a.class_name) < std::tie(b.table, b.class_table, b.class_name);
  }
};

// Candidates come from stub instances and from the file's table constructors whose name the store
// knows as a class. Stub copies are left out of both.
std::vector<ClassCandidate> class_candidates(const AnalysisContext& ctx) {
  std::vector<ClassCandidate> out;
  for (const auto& [table, class_table] : ctx.stub_instance_of) {
    if (ctx.stub_copy_of.contains(table)) continue;
    // The name is that of the class table, not of the instance.
    const std::optional<std::string>& name = ctx.table(class_table).name;
    if (name) out.push_back(ClassCandidate{table, class_table, *name});
  }
  for (std::size_t e = 0; e < ctx.exprs.size(); ++e) {
    const auto* constructor = ctx.expr(ExprId(e)).as<Expr::TableConstructor>();
    if (!constructor) continue;
    const TableIndex table = constructor->table;
    // Stub instances were handled by the loop above and would otherwise be added a second time.
    if (ctx.stub_copy_of.contains(table) || ctx.stub_instance_of.contains(table)) continue;
    const std::optional<std::string>& name = ctx.table(table).name;
    if (!name) continue;
    const auto known = ctx.shared->classes.find(*name);
    if (known != ctx.shared->classes.end()) out.push_back(ClassCandidate{table, known->second, *name});
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The fields of the file's class tables whose class other files write too.
void look_up_shared_class_fields(AnalysisContext& ctx, const ResolveHooks& hooks) {
  const PreResolvedGlobals& store = *ctx.shared;
  // Names are copied and sorted before the first lookup, so the lookups run in a fixed order by
  // table and name, and no field map is being walked meanwhile.
  std::vector<std::pair<TableIndex, std::string>> fields;
  for (const ClassCandidate& candidate : class_candidates(ctx)) {
    if (!store.class_writer_files.contains(candidate.class_name) ||
        store.cross_file_excluded_classes.contains(candidate.class_name))
      continue;
    // The file itself is the one writer: its own fields are what the others read.
    if (hooks.unique_lua_writer(store, candidate.class_name) == ctx.current_path) continue;
    for (const auto& [name, field] : ctx.table(candidate.table).fields) {
      if (name == "[string]" || name == "[any]") continue;
      if (ctx.expr(field.value_expr).as<Expr::FunctionLiteral>()) continue;
      fields.emplace_back(candidate.table, name);
    }
  }
  std::sort(fields.begin(), fields.end());
  for (const auto& [table, name] : fields) (void)field_record_lookup(ctx, table, name);
}

}  // namespace

// The steps need increasingly more: untyped methods only a shared store, assigned paths some
// record of class writers or deferred values, and class fields also a current path.
void run_cross_file_lookups(AnalysisContext& ctx) {
  if (!ctx.shared) return;
  const ResolveHooks& hooks = hooks_of(ctx);
  const PreResolvedGlobals& store = *ctx.shared;
  look_up_untyped_methods(ctx, hooks);
  if (!store.class_writer_files.empty() || !store.class_field_writer_exprs.empty() ||
      !store.deferred_value_exprs.empty())
    look_up_assigned_paths(ctx, hooks);
  // The deferred-context test keeps an analysis started by another file's lookup from asking about
  // further classes. The path test is one look_up_shared_class_fields relies on.
  if (!store.class_writer_files.empty() && !hooks.deferred_context_active() && ctx.current_path)
    look_up_shared_class_fields(ctx, hooks);
}

}  // namespace orvane::engine::analysis::resolve
