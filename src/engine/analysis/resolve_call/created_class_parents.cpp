// Parents named by string arguments after the created class's name, with what they bring.
#include "engine/analysis/resolve_call/created_class_parents.hpp"

#include <algorithm>

namespace orvane::engine::analysis::resolve_call {
namespace {

// The fields and marks of the parent and its ancestors, the first one met of a name winning.
// Depth first with an explicit stack: the last-listed parent is walked next.
void collect_inherited(const AnalysisContext& ctx, TableIndex parent, FieldMap& fields,
                       OrderedStringMap<std::uint8_t>& marks) {
  std::vector<TableIndex> stack{parent};
  IdSet<TableIndex> visited;
  while (!stack.empty()) {
    const TableIndex id = stack.back();
    stack.pop_back();
    // A table reached by two paths, or through a cycle of parents, is handled once, which also
    // guarantees that the walk ends.
    if (!visited.insert(id).second) continue;
    const TableInfo& info = ctx.table(id);
    for (const auto& [name, field] : info.fields) fields.try_emplace(name, field);
    for (const auto& [name, mark] : info.field_visibility) marks.try_emplace(name, mark);
    for (const TableIndex p : info.parents) stack.push_back(p);
  }
}

}  // namespace

void add_created_class_parents(AnalysisContext& ctx, const BindCallInputs& in, const BindingMap& bindings) {
  if (!in.defclass) return;
  const Function& f = ctx.function(in.function);
  // Only a function whose variadic parameter has a backtick annotation takes parents by name; for
  // others the further strings have no such meaning here.
  if (!f.vararg_annotation || !f.vararg_annotation->as<annotations::ty::Backtick>()) return;
  auto bound = bindings.find(*in.defclass);
  if (bound == bindings.end() || !bound->second.is(core::TypeKind::Table)) return;
  const std::optional<TableIndex> created = bound->second.table_index();
  // The class is written to through `table_mut` below, so a global table is left alone.
  if (!created || created->is_global()) return;
  const std::optional<std::string> name = ctx.table(*created).name;
  if (!name) return;
  // The argument holding the class's own name marks where the parents begin. If it stands at
  // position 1, the loop starts at 2, and earlier strings are never taken for parents.
  const std::optional<std::uint64_t> position = find_argument_with_text(in.args, ctx.string_values, *name);
  if (!position) return;
  for (std::uint64_t k = *position + 1; k < in.args.size(); ++k) {
    auto text = ctx.string_values.find(in.args[k]);
    if (text == ctx.string_values.end()) continue;
    const TableIndex* parent = ctx.classes.get(text->second);
    // Unknown names and the class itself are skipped, so a class cannot become its own direct
    // parent.
    if (!parent || *parent == *created) continue;
    const TableIndex found = *parent;
    const std::vector<TableIndex>& parents = ctx.table(*created).parents;
    // A parent already listed adds nothing, so repeated names and repeated resolutions of the same
    // call do not grow the list.
    if (std::find(parents.begin(), parents.end(), found) != parents.end()) continue;
    FieldMap fields;
    OrderedStringMap<std::uint8_t> marks;
    // The walk fills local maps before the mutable reference to the created class is taken.
    collect_inherited(ctx, found, fields, marks);
    TableInfo& target = ctx.table_mut(*created);
    target.parents.push_back(found);
    // `try_emplace` keeps existing entries: the class's own fields win over inherited ones, and
    // those of an earlier argument win over those of a later one.
    for (auto& [field_name, field] : fields) target.fields.try_emplace(field_name, std::move(field));
    for (auto& [mark_name, mark] : marks) target.field_visibility.try_emplace(mark_name, mark);
  }
}

}  // namespace orvane::engine::analysis::resolve_call
