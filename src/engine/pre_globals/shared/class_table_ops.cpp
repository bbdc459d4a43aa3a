// Class table operations of the build passes.
#include "engine/pre_globals/shared/class_table_ops.hpp"

#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/signature_functions.hpp"
#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals::shared {

using core::ValueType;

// Two of these functions write into the store view and two only read tables and maps to choose a
// type; none calls another. They share an id convention: indexes carry GLOBAL_ID_BASE, which is
// subtracted wherever a bare position is wanted, while table_at and table_mut take the index as it
// is. A name or type that can't be matched leads to no change or an empty result.
void add_vararg_param(const NameSet& vararg_class_names, StoreBuildView& view) {
  const ParamEntry vararg{"...", annotations::AnnotationType::simple("any"), false, std::nullopt};
  for (const std::string& name : vararg_class_names) {
    if (view.classes.empty()) return;
    auto cls = view.classes.find(name);
    if (cls == view.classes.end()) continue;
    const TableIndex table = cls->second;
    if (table_at(view.tables, table).call_signature) continue;
    DeclaredSignature signature;
    // The span borrows the local `vararg`, one entry reused for every class, so the signature must
    // not outlive this call.
    signature.params = std::span<const ParamEntry>(&vararg, 1);
    const FunctionIndex call = function_from_signature(signature, view);
    model::TableInfo& target = table_mut(view.tables, table);
    target.call_signature = call;
    target.implicit_call = true;
  }
}

bool type_self_parameter(StoreBuildView& view, FunctionIndex function, TableIndex table) {
  const model::Function& f = view.functions.get(function.value() - GLOBAL_ID_BASE);
  // The empty() tests guard both front() calls, so a function without parameters returns false
  // before any symbol is touched.
  if (f.param_annotations.empty() || !f.param_annotations.front().is_simple("") || f.args.empty()) return false;
  const SymbolIndex self = f.args.front();
  // Write access before the test: the workspace build's copy counts expect it.
  model::Symbol& symbol = view.symbols.get_mut(self.value() - GLOBAL_ID_BASE);
  // Only the first version counts, and a type already there is kept, so a repeated call returns
  // false.
  if (symbol.versions.empty() || symbol.versions.front().resolved) return false;
  symbol.versions.front().resolved = ValueType::table(table);
  return true;
}

std::optional<TableIndex> declared_class_of_global(const annotations::ExternalGlobal& global,
                                                   const ClassMap& classes, bool force) {
  // `force` skips this marker test alone; a global without declared types still gives none.
  if (!force && type_marker(global) == 0) return std::nullopt;
  if (global.rare().types.empty() || classes.empty()) return std::nullopt;
  const std::string* name = global.rare().types.front().simple_text();
  if (!name) return std::nullopt;
  auto it = classes.find(*name);
  if (it == classes.end()) return std::nullopt;
  return it->second;
}

std::optional<ValueType> combine_table_ref_types(const ValueType& declared, TableIndex table, const Tables& tables) {
  if (declared.kind() != core::TypeKind::Table) return declared;
  const std::optional<TableIndex> cls = declared.table_index();
  if (!cls) return std::nullopt;
  // A table without a class name is returned as declared, with no field comparison.
  if (!table_at(tables, *cls).name) return declared;
  // One miss decides: for a constructor with `a` and `b`, failing to find `b` in the class gives
  // the intersection, while a constructor without fields gives the class alone.
  for (const auto& [name, field] : table_at(tables, table).fields) {
    if (!find_table_field(tables, cls->value() - GLOBAL_ID_BASE, name))
      return ValueType::intersection({ValueType::table(*cls), ValueType::table(table)});
  }
  return ValueType::table(*cls);
}

}  // namespace orvane::engine::pre_globals::shared
