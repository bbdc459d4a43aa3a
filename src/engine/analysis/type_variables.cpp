// Type-variable tests that follow table and function records.
#include "engine/analysis/type_variables.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Looks for a type variable that no enclosing scope binds, and stops at the first one. Tables and
// functions are each entered once per walk, which ends cycles, and a second meeting answers false
// because the first visit already reports what it finds. The bound names work as a stack that
// grows while a generic table is walked.
class FreeVariableWalk {
 public:
  // The bound names are views, so the caller's strings must outlive the walk. The visited tables
  // belong to the caller and keep what this walk adds.
  FreeVariableWalk(const AnalysisData& data, IdSet<TableIndex>& visited, std::span<const std::string> bound)
      : data_(data), visited_(visited), bound_(bound.begin(), bound.end()) {}

  bool type(const ValueType& t) {
    return platform::grow_stack([&] { return step(t); });
  }

  // Any own field's declared type mentions a free variable.
  bool fields(const TableInfo& table) {
    for (const auto& [name, field] : table.fields) {
      if (field.ty && type(*field.ty)) return true;
    }
    return false;
  }

  bool table(TableIndex id) {
    if (!visited_.insert(id).second) return false;
    const TableInfo& t = data_.table(id);
    // The class's own generic parameters are bound for what it holds.
    const std::size_t mark = bound_.size();
    bound_.insert(bound_.end(), t.generic_params.begin(), t.generic_params.end());
    // The result is kept in a variable so that the bound names are cut back on every path. With T
    // bound and a table with parameters K and V, three names hold during this line and one after
    // the resize.
    const bool free = (t.value_type && type(*t.value_type)) || (t.key_type && type(*t.key_type)) || fields(t);
    bound_.resize(mark);
    return free;
  }

 private:
  bool step(const ValueType& t) {
    switch (t.kind()) {
      // With only K bound, K is not free and V is.
      case TypeKind::TypeVariable: return std::find(bound_.begin(), bound_.end(), t.text()) == bound_.end();
      case TypeKind::Function:
        if (const std::optional<FunctionIndex> f = t.function_index()) return function(*f);
        return false;
      case TypeKind::Table:
        if (const std::optional<TableIndex> id = t.table_index()) return table(*id);
        return false;
      case TypeKind::Union:
      case TypeKind::Intersection:
        return std::any_of(t.members().begin(), t.members().end(), [&](const ValueType& m) { return type(m); });
      case TypeKind::OpaqueAlias:
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive: return type(t.inner());
      case TypeKind::FunctionSig: {
        const core::FunctionShape& shape = t.function_shape();
        for (const core::ShapeParam& p : shape.params)
          if (type(p.ty)) return true;
        return std::any_of(shape.returns.begin(), shape.returns.end(), [&](const ValueType& r) { return type(r); });
      }
      default: return false;
    }
  }

  // A function typed through its own parameters is looked at once.
  bool function(FunctionIndex id) {
    if (!visited_functions_.insert(id).second) return false;
    const Function& f = data_.function(id);
    for (std::size_t i = 0; i < f.args.size(); ++i) {
      const SymbolIndex arg = f.args[i];
      // A symbol may stand more than once among the arguments, and its n-th occurrence takes its
      // n-th version. For two arguments sharing one symbol, the first reads version 0 and the
      // second version 1; an occurrence beyond the stored versions is skipped.
      const auto earlier = static_cast<std::uint64_t>(std::count(f.args.begin(), f.args.begin() + i, arg));
      const Symbol& s = data_.symbol(arg);
      if (earlier >= s.versions.size()) continue;
      const std::optional<ValueType>& resolved = s.versions[earlier].resolved;
      if (resolved && type(*resolved)) return true;
    }
    return std::any_of(f.return_annotations.begin(), f.return_annotations.end(),
                       [&](const ValueType& r) { return type(r); });
  }

  const AnalysisData& data_;
  IdSet<TableIndex>& visited_;
  IdSet<FunctionIndex> visited_functions_;
  std::vector<std::string_view> bound_;
};

// Answers whether a type variable occurs at all, bound or not, so it keeps no names. It follows
// unions, tables and functions with ids; other kinds answer false without a look inside.
class AnyVariableWalk {
 public:
  explicit AnyVariableWalk(const AnalysisData& data) : data_(data) {}

  bool type(const ValueType& t) {
    return platform::grow_stack([&] { return step(t); });
  }

 private:
  bool step(const ValueType& t) {
    switch (t.kind()) {
      case TypeKind::TypeVariable: return true;
      case TypeKind::Union:
        return std::any_of(t.members().begin(), t.members().end(), [&](const ValueType& m) { return type(m); });
      case TypeKind::Table: {
        const std::optional<TableIndex> id = t.table_index();
        if (!id || !tables_.insert(*id).second) return false;
        const TableInfo& info = data_.table(*id);
        // Only the value and key types count here; the table's fields are not searched.
        return (info.value_type && type(*info.value_type)) || (info.key_type && type(*info.key_type));
      }
      case TypeKind::Function: {
        const std::optional<FunctionIndex> id = t.function_index();
        if (!id || !functions_.insert(*id).second) return false;
        return function(data_.function(*id));
      }
      default: return false;
    }
  }

  bool function(const Function& f) {
    for (const ValueType& r : f.return_annotations)
      if (type(r)) return true;
    for (SymbolIndex arg : f.args) {
      const Symbol& s = data_.symbol(arg);
      // The last version of the parameter is read, whichever position it has among the arguments.
      if (!s.versions.empty() && s.versions.back().resolved && type(*s.versions.back().resolved)) return true;
    }
    // Overloads can bring in variables that the function's own parameters and returns lack, so
    // they are searched too.
    for (const core::ResolvedOverload& o : f.overloads) {
      for (const core::ResolvedOverloadParam& p : o.params)
        if (p.typ && type(*p.typ)) return true;
      for (const ValueType& r : o.returns)
        if (type(r)) return true;
    }
    return false;
  }

  const AnalysisData& data_;
  IdSet<TableIndex> tables_;
  IdSet<FunctionIndex> functions_;
};

}  // namespace

// A table already in visited counts as having no free variable, so a caller wanting a full answer
// must pass a set without it.
bool type_has_free_type_variable(const AnalysisData& data, const ValueType& type, IdSet<TableIndex>& visited,
                                 std::span<const std::string> bound) {
  return FreeVariableWalk(data, visited, bound).type(type);
}

// Starts at the fields, so the table is neither marked as visited nor are its generic parameters
// bound; a caller who wants them bound must pass them. A field that leads back to the table walks
// it once with them bound.
bool fields_have_free_type_variable(const AnalysisData& data, TableIndex table, IdSet<TableIndex>& visited,
                                    std::span<const std::string> bound) {
  return FreeVariableWalk(data, visited, bound).fields(data.table(table));
}

bool type_contains_type_variable(const AnalysisData& data, const ValueType& type) {
  return AnyVariableWalk(data).type(type);
}

}  // namespace orvane::engine::analysis
