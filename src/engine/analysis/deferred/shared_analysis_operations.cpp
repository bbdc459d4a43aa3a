// Type-key equality, writer-type list equality, declared member names, function-free
// tables and the declared-class-field search.
#include "engine/analysis/deferred/shared_analysis_operations.hpp"

#include <algorithm>

#include "core/path_key.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

namespace {

// Order counts and nothing is folded, so the members (A, B) and (B, A) differ, while two empty
// lists are equal. The size test has to come first, because this form of std::equal reads b for as
// many elements as a has. Members can nest to any depth, hence the grow_stack around each
// comparison.
bool members_eq(std::span<const ValueType> a, std::span<const ValueType> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const ValueType& x, const ValueType& y) {
           return platform::grow_stack([&] { return type_key_eq(x, y); });
         });
}

// Parameters must agree in name, optional flag and type at each position, so renaming a parameter
// gives a different key. The count is compared before the loop, which is what makes b.params[i]
// valid for every i.
bool signatures_eq(const core::FunctionShape& a, const core::FunctionShape& b) {
  if (a.is_vararg != b.is_vararg || a.params.size() != b.params.size()) return false;
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    const core::ShapeParam& p = a.params[i];
    const core::ShapeParam& q = b.params[i];
    if (p.name != q.name || p.optional != q.optional || !type_key_eq(p.ty, q.ty)) return false;
  }
  return members_eq(a.returns, b.returns);
}

}  // namespace

// Once the kinds agree, the same accessor can be read on both sides. Tables and functions are
// compared by index and not by content: two tables with identical fields under different ids are
// unequal, and a table that refers to itself cannot make the recursion endless.
bool type_key_eq(const ValueType& a, const ValueType& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case TypeKind::Any:
    case TypeKind::Nil:
    case TypeKind::Number:
    case TypeKind::Userdata:
    case TypeKind::Thread:
      return true;
    case TypeKind::Boolean:
      return a.boolean_value() == b.boolean_value();
    case TypeKind::String: {
      const std::string* x = a.string_text();
      const std::string* y = b.string_text();
      // Two string types without a text are equal, and one with a text never equals one without.
      // Only when both have one are the characters compared.
      return (!x && !y) || (x && y && *x == *y);
    }
    case TypeKind::Function:
      return a.function_index() == b.function_index();
    case TypeKind::Table:
      return a.table_index() == b.table_index();
    case TypeKind::Union:
    case TypeKind::Intersection:
      return members_eq(a.members(), b.members());
    case TypeKind::TypeVariable:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf:
      return a.text() == b.text();
    case TypeKind::OpaqueAlias:
      return a.text() == b.text() && platform::grow_stack([&] { return type_key_eq(a.inner(), b.inner()); });
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      return platform::grow_stack([&] { return type_key_eq(a.inner(), b.inner()); });
    case TypeKind::FunctionSig:
      return platform::grow_stack([&] { return signatures_eq(a.function_shape(), b.function_shape()); });
    case TypeKind::TableShape:
      return a.table_shape().eq(b.table_shape());
  }
  // A kind that has no case above ends here and is unequal even to itself, so a new kind needs its
  // own case.
  return false;
}

bool writer_field_types_equal(std::span<const WriterFieldType> a, std::span<const WriterFieldType> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!core::path_key_equal(a[i].path, b[i].path)) return false;
    const auto& x = a[i].type;
    const auto& y = b[i].type;
    // A missing type matches only another missing type. After this test both are set or both are
    // empty, so the next line may dereference y after testing x alone.
    if (x.has_value() != y.has_value()) return false;
    if (x && !type_key_eq(*x, *y)) return false;
  }
  return true;
}

void collect_declaration_member_names(const annotations::ClassDeclaration& declaration, std::string_view name,
                                      std::set<std::pair<std::string, std::string>>& out) {
  // Enum entries are values, not members a class gives its instances.
  if (!declaration.is_enum) {
    for (const annotations::FieldDoc& member : declaration.members) {
      // A member typed as a plain table is a placeholder a file fills in.
      if (!member.typ.is_simple("table")) out.emplace(std::string(name), member.name);
    }
    for (const std::string& member : declaration.name_set) out.emplace(std::string(name), member);
  }
  // A member skipped above for its plain table type still gets in when its name is listed here or
  // in the name set. The set drops repeated pairs, and out is never cleared, so calls for several
  // declarations accumulate.
  for (const std::string& member : declaration.declared_field_names) out.emplace(std::string(name), member);
}

namespace {

// A declared type decides alone: a field declared as a number is no function even if its value is
// a function literal. Without a declared type only store expressions are looked at, and a file
// expression or a position past the end counts as no function.
bool defines_function(const model::PreResolvedGlobals& store, const model::FieldInfo& field) {
  if (field.ty) return field.ty->is(TypeKind::Function) || field.ty->is(TypeKind::FunctionSig);
  const ExprId value = field.value_expr;
  if (!value.is_global() || value.position() >= store.exprs.len()) return false;
  const model::Expr& expr = store.expr_at(value.position());
  if (const auto* constant = expr.as<model::Expr::Constant>()) {
    return constant->type.is(TypeKind::Function) || constant->type.is(TypeKind::FunctionSig);
  }
  return expr.kind() == model::ExprKind::FunctionLiteral;
}

}  // namespace

// The result runs parallel to the input, so out[i] answers for tables[i]. A table without fields
// gives true; one with a number and a function field gives false.
std::vector<bool> tables_without_function_fields(std::span<const model::TableInfo> tables,
                                                 const model::PreResolvedGlobals& store) {
  std::vector<bool> out;
  out.reserve(tables.size());
  for (const model::TableInfo& table : tables) {
    bool none = true;
    for (const auto& [name, field] : table.fields) {
      if (defines_function(store, field)) {
        none = false;
        break;
      }
    }
    out.push_back(none);
  }
  return out;
}

bool class_declares_field(const IdSequence<TableIndex>& tables, const AnalysisData& analysis,
                          std::string_view field) {
  if (!analysis.shared) return false;
  const auto& declared = analysis.shared->declared_class_fields;
  // The match goes by table name, not by id, so a nameless table never matches. The walk stops at
  // the first table that declares the field.
  return first_id_where(tables, [&](TableIndex id) {
           const std::optional<std::string>& name = analysis.table(id).name;
           if (!name) return false;
           auto it = declared.find(*name);
           return it != declared.end() && !it->second.empty() && it->second.contains(field);
         }).has_value();
}

}  // namespace orvane::engine::analysis::deferred
