// A file's references are collected from what its analysis already resolved: calls,
// field reads, key-of string arguments and the names it reads. Only the workspace layer
// of the store counts; stub functions are never anyone's to report.
#include "engine/diagnostics/function_references.hpp"

#include <set>
#include <string>
#include <string_view>

#include "engine/analysis/field_lookup.hpp"
#include "engine/annotations/text_scan.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::FunctionIndex;
using analysis::SymbolIndex;
using analysis::TableIndex;
using core::TypeKind;
using core::ValueType;

void add_definition(FunctionDefinitions& out, const annotations::ExternalGlobal& global) {
  std::optional<std::string> name = global.qualified_name();
  if (!name) return;
  out[global.decl_start].push_back(std::move(*name));
}

class Collector {
 public:
  Collector(const FileAnalysis& file, const FunctionDefinitions& definitions)
      : file_(file), store_(file.store()), definitions_(definitions) {}

  FunctionReferences run() {
    collect_globals();
    for (const auto& [call, record] : file_.calls.resolved_calls)
      if (record.function) note_function(*record.function);
    collect_field_reads();
    for (const auto& [call, record] : file_.calls.resolved_calls) {
      if (record.function && !record.bindings.empty()) collect_keyof_bindings(record);
      if (!record.keyof_classes.empty()) collect_keyof_arguments(call, record);
    }
    collect_root_names();
    FunctionReferences out;
    out.global_names = NameList(global_names_);
    out.root_names = NameList(root_names_);
    out.function_names = NameList(function_names_);
    out.is_meta_file = file_.is_meta_file;
    return out;
  }

 private:
  bool workspace_symbol(SymbolIndex id) const { return id.is_global() && id.position() >= store_.stub_symbols_end; }
  bool workspace_function(FunctionIndex id) const {
    return id.is_global() && id.position() >= store_.stub_functions_end;
  }

  void collect_globals() {
    for (const SymbolIndex id : file_.referenced_symbols.store_members()) {
      if (!workspace_symbol(id)) continue;
      const std::string* name = file_.symbol(id).name.text();
      if (!name) continue;
      const auto it = store_.scope0_symbols.find(analysis::SymbolNameRef::name(*name));
      if (it != store_.scope0_symbols.end() && it->second == id) global_names_.insert(*name);
    }
  }

  void note_function(FunctionIndex id) {
    if (!id.is_global()) {
      const analysis::Function& f = file_.function(id);
      if (!f.def_node.node_id) return;
      const auto it = definitions_.find(f.def_node.start);
      if (it != definitions_.end()) function_names_.insert(it->second.begin(), it->second.end());
      return;
    }
    if (!workspace_function(id)) return;
    const auto it = store_.qualified_function_names.find(id);
    if (it != store_.qualified_function_names.end()) function_names_.insert(it->second);
  }

  void note_field(TableIndex table, std::string_view name) {
    if (note_field_function(table, name)) return;
    const std::optional<std::string>& class_name = file_.table(table).name;
    if (!class_name) return;
    const auto it = store_.classes.find(*class_name);
    if (it != store_.classes.end()) note_field_function(it->second, name);
  }

  // True when the field holds a store function: its class counterpart adds nothing then.
  bool note_field_function(TableIndex table, std::string_view name) {
    const analysis::FieldInfo* field = analysis::find_field(file_, table, name);
    if (!field) return false;
    const auto* literal = file_.expr(field->value_expr).as<Expr::FunctionLiteral>();
    if (!literal) return false;
    note_function(literal->function);
    return literal->function.is_global();
  }

  // Every function a type names, through union and intersection members; true when one
  // of them is a store function.
  bool note_type_functions(const ValueType& type) {
    if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
      bool shared = false;
      for (const ValueType& member : type.members()) shared = note_type_functions(member) || shared;
      return shared;
    }
    if (!type.is(TypeKind::Function)) return false;
    const std::optional<FunctionIndex> f = type.function_index();
    if (!f) return false;
    note_function(*f);
    return f->is_global();
  }

  void collect_field_reads() {
    for (std::size_t i = 0; i < file_.exprs.size(); ++i) {
      const auto* access = file_.exprs[i].as<Expr::FieldAccess>();
      if (!access || !access->name_range) continue;
      const ValueType* type = i < file_.expr_type_memo.size() && file_.expr_type_memo[i] ? &*file_.expr_type_memo[i]
                                                                                          : nullptr;
      if (type && note_type_functions(*type)) continue;
      note_receiver_field(*access);
    }
  }

  // `t.f` where the local `t` holds a table whose own field `f` is a function literal.
  void note_receiver_field(const Expr::FieldAccess& access) {
    const auto* ref = file_.expr(access.receiver).as<Expr::SymbolRef>();
    if (!ref) return;
    const analysis::Symbol& symbol = file_.symbol(ref->symbol);
    if (ref->version >= symbol.versions.size()) return;
    const std::optional<ValueType>& resolved = symbol.versions[ref->version].resolved;
    if (!resolved || !resolved->is(TypeKind::Table)) return;
    const std::optional<TableIndex> table = resolved->table_index();
    if (!table) return;
    const analysis::FieldInfo* field = file_.table(*table).fields.find(access.name);
    if (!field) return;
    if (const auto* literal = file_.expr(field->value_expr).as<Expr::FunctionLiteral>())
      note_function(literal->function);
  }

  // A string literal bound to a generic constrained `keyof T` names a field of T's table.
  void collect_keyof_bindings(const analysis::ResolvedCall& record) {
    const analysis::Function& callee = file_.function(*record.function);
    for (const analysis::GenericConstraintText& generic : callee.generic_constraints_raw) {
      if (!generic.constraint || !generic.constraint->starts_with("keyof ")) continue;
      const std::string_view target =
          annotations::text::trim(std::string_view(*generic.constraint).substr(std::string_view("keyof ").size()));
      std::optional<TableIndex> table;
      if (target == "self") {
        table = record.receiver_table;
      } else {
        for (const analysis::GenericBinding& binding : record.bindings)
          if (binding.name == target && binding.type.is(TypeKind::Table)) table = binding.type.table_index();
      }
      if (!table) continue;
      for (const analysis::GenericBinding& binding : record.bindings) {
        if (binding.name != generic.name) continue;
        if (const std::string* literal = binding.type.string_text()) note_field(*table, *literal);
      }
    }
  }

  void collect_keyof_arguments(ExprId call_id, const analysis::ResolvedCall& record) {
    const auto* call = file_.expr(call_id).as<Expr::Call>();
    if (!call) return;
    for (const auto& [position, table] : record.keyof_classes) {
      if (position >= call->args.size()) continue;
      const auto value = file_.string_values.find(call->args[position]);
      if (value != file_.string_values.end()) note_field(table, value->second);
    }
  }

  void collect_root_names() {
    if (file_.scopes.empty()) return;
    for (const auto& [name, symbol] : file_.scopes[0].symbols) {
      const std::string* text = name.text();
      if (text && file_.referenced_symbols.contains(symbol)) root_names_.insert(*text);
    }
  }

  const FileAnalysis& file_;
  const analysis::PreResolvedGlobals& store_;
  const FunctionDefinitions& definitions_;
  // Gathered as sets, kept as packed lists.
  std::set<std::string> global_names_;
  std::set<std::string> root_names_;
  std::set<std::string> function_names_;
};

}  // namespace

core::PathMap<FunctionDefinitions> collect_function_definitions(std::span<const annotations::ExternalGlobal> globals) {
  core::PathMap<FunctionDefinitions> out;
  for (const annotations::ExternalGlobal& global : globals) {
    if (!global.source_path) continue;
    add_definition(out[global.source_path->generic_string()], global);
  }
  return out;
}

FunctionDefinitions collect_file_function_definitions(std::span<const annotations::ExternalGlobal> globals) {
  FunctionDefinitions out;
  for (const annotations::ExternalGlobal& global : globals) add_definition(out, global);
  return out;
}

FunctionReferences collect_function_references(const FileAnalysis& file, const FunctionDefinitions& definitions) {
  return Collector(file, definitions).run();
}

}  // namespace orvane::engine::diagnostics
