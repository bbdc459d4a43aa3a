// Record equalities, merged-field lookups, the keyed writer walk and per-field harvest steps.
#include "engine/analysis/deferred/record_operations.hpp"

#include <algorithm>
#include <vector>

#include "core/path_key.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

// Looks through unions and intersections at any depth and stops at the first hit. A plain table
// held inside another kind of type does not count.
bool contains_bare_table(const ValueType& type) {
  if (type.is_plain_table()) return true;
  if (!type.is(TypeKind::Union) && !type.is(TypeKind::Intersection)) return false;
  return std::any_of(type.members().begin(), type.members().end(), [](const ValueType& m) {
    // How deep members nest depends on the type and has no bound here, so each level of the
    // recursion goes through grow_stack.
    return platform::grow_stack([&] { return contains_bare_table(m); });
  });
}

bool table_fields_equal(const TableFields& a, const TableFields& b) {
  // The loop checks just the names in a, so the size test is what catches extra names in b: {x}
  // against {x, y} would otherwise pass as equal.
  if (a.size() != b.size()) return false;
  for (const auto& [name, field] : a) {
    auto it = b.find(name);
    if (it == b.end() || !(it->second == field)) return false;
  }
  return true;
}

namespace {

// Each map must be named here: one added to FileHarvest and left out would let two different
// harvests compare equal.
bool file_harvests_equal(const FileHarvest& a, const FileHarvest& b) {
  return a.function_signatures == b.function_signatures && a.global_types == b.global_types &&
         a.call_site_types == b.call_site_types && a.call_returns == b.call_returns &&
         a.path_writes == b.path_writes && a.table_fields == b.table_fields;
}

// The views point into the given path, so its text must outlive the returned list.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  core::for_each_path_component(path, [&](std::string_view part) { out.push_back(part); });
  return out;
}

bool path_starts_with(std::string_view path, const std::vector<std::string_view>& root) {
  const std::vector<std::string_view> parts = components(path);
  // Whole components are compared, so src/app2/x is not under src/app. The size test comes first
  // because std::equal would read past the end of a path shorter than the root.
  return parts.size() >= root.size() && std::equal(root.begin(), root.end(), parts.begin());
}

// The result is an index into files, so a caller goes on to the next match by passing that index
// plus one. A start at or past the end gives nullopt.
template <class PathOf, class Item>
std::optional<std::size_t> next_kept(std::span<const Item> files, std::size_t from,
                                     std::optional<std::string_view> root, std::optional<std::string_view> skip,
                                     PathOf path_of) {
  // The root is split once here, while each candidate path is split inside the loop.
  const std::vector<std::string_view> root_parts = root ? components(*root) : std::vector<std::string_view>{};
  for (std::size_t i = from; i < files.size(); ++i) {
    const std::string_view path = path_of(files[i]);
    if (root && !path_starts_with(path, root_parts)) continue;
    if (skip && core::path_key_equal(path, *skip)) continue;
    return i;
  }
  return std::nullopt;
}

}  // namespace

// A file harvest and a fields harvest are never equal, even if both are empty. Within one kind, a
// null record counts as an empty one.
bool harvest_refs_equal(const HarvestRef& a, const HarvestRef& b) {
  if (a.is_file() != b.is_file()) return false;
  if (a.is_file()) {
    const FileHarvest* x = a.file();
    const FileHarvest* y = b.file();
    // This also settles the case where both are null, and spares the full comparison when both
    // refer to the same record.
    if (x == y) return true;
    static const FileHarvest kEmpty;
    return file_harvests_equal(x ? *x : kEmpty, y ? *y : kEmpty);
  }
  const TableFields* x = a.fields();
  const TableFields* y = b.fields();
  if (x == y) return true;
  static const TableFields kEmpty;
  return table_fields_equal(x ? *x : kEmpty, y ? *y : kEmpty);
}

std::optional<ValueType> harvest_entry_by_name_b(std::string_view field, std::string_view path,
                                                 const TableFields& fields) {
  auto it = fields.find(field);
  if (it == fields.end()) return std::nullopt;
  const MergedField& merged = it->second;
  // The tests run in this order because single_writer may be unset and must be checked before it
  // is read.
  if (!merged.enriched || !merged.single_writer || !core::path_key_equal(*merged.single_writer, path)) {
    return std::nullopt;
  }
  // This type may itself be unset, so a nullopt from this function does not prove that the path is
  // not the single writer.
  return merged.type;
}

std::optional<ValueType> harvest_entry_by_name_c(std::string_view field, std::string_view path,
                                                 const TableFields& fields) {
  auto it = fields.find(field);
  if (it == fields.end()) return std::nullopt;
  const MergedField& merged = it->second;
  // With a merged type string and an extended type string or nil, a file among the writers gets
  // the extended one and any other file gets string. Without an extended type the writers need not
  // be searched.
  if (merged.extended_type) {
    const bool writes = std::any_of(merged.writer_types.begin(), merged.writer_types.end(),
                                    [&](const WriterFieldType& w) { return core::path_key_equal(w.path, path); });
    if (writes) return merged.extended_type;
  }
  return merged.type;
}

std::optional<std::size_t> next_kept_candidate(std::span<const std::string> files, std::size_t from,
                                               std::optional<std::string_view> root,
                                               std::optional<std::string_view> skip) {
  return next_kept(files, from, root, skip, [](const std::string& p) -> std::string_view { return p; });
}

std::optional<std::size_t> next_kept_candidate(std::span<const model::WriterEntry> files, std::size_t from,
                                               std::optional<std::string_view> root,
                                               std::optional<std::string_view> skip) {
  return next_kept(files, from, root, skip, [](const model::WriterEntry& w) -> std::string_view { return w.path; });
}

namespace {

// The constant a store expression holds; none for a file-local id, one past the store, or
// another kind of expression.
const ValueType* store_constant(const model::PreResolvedGlobals& store, ExprId id) {
  // The range is tested before expr_at is called, so a position past the store's end gives null
  // instead of a bad read.
  if (!id.is_global() || id.position() >= store.exprs.len()) return nullptr;
  const auto* constant = store.expr_at(id.position()).as<model::Expr::Constant>();
  return constant ? &constant->type : nullptr;
}

bool is_nil_constant_in(const AnalysisData& file, ExprId id) {
  const auto* constant = file.expr(id).as<model::Expr::Constant>();
  return constant && constant->type.is(TypeKind::Nil);
}

}  // namespace

std::optional<std::pair<std::string, ValueType>> field_entry_type(const model::PreResolvedGlobals& store,
                                                                  std::string_view name,
                                                                  const model::FieldInfo& field) {
  // A type set on the field wins over its value; the constant is looked at just when there is
  // none.
  if (field.ty) return std::pair{std::string(name), *field.ty};
  if (const ValueType* constant = store_constant(store, field.value_expr)) {
    return std::pair{std::string(name), *constant};
  }
  return std::nullopt;
}

std::optional<MethodTypeRequest> method_request_for_field(const model::PreResolvedGlobals& store,
                                                          const model::TableInfo& store_table,
                                                          std::string_view name,
                                                          const model::FieldInfo& file_field,
                                                          const AnalysisData& file,
                                                          const MethodStyleTest& method_style) {
  const model::FieldInfo* owned = store_table.fields.find(name);
  // The request is about the store's own value, so the store table must have the field and its
  // value must be among the indexed ones, whatever the file wrote.
  if (!owned || store.indexed_value_exprs.empty() || !store.indexed_value_exprs.contains(owned->value_expr)) {
    return std::nullopt;
  }
  const ExprId value = owned->value_expr;
  // This test goes first, so a method-style write is answered without looking at nil values. The
  // test may be empty, which skips this step. The request holds a pointer to file_field, which
  // must outlive it.
  if (!file_field.ty && method_style && method_style(file_field)) return MethodTypeRequest{value, &file_field};
  // A file that only clears the method still answers: its value is nil.
  std::vector<ExprId> locals;
  // Global ids are left out because they are positions in the store, while is_nil_constant_in
  // looks ids up in the file.
  if (!file_field.value_expr.is_global()) locals.push_back(file_field.value_expr);
  for (ExprId other : file_field.other_exprs) {
    if (!other.is_global()) locals.push_back(other);
  }
  // std::all_of is true for an empty list, so without this a file with no local value would pass
  // as one that clears the method.
  if (locals.empty()) return std::nullopt;
  // Every local value has to be nil: two nils give a request with a null field, while a nil next
  // to a function gives none.
  if (!std::all_of(locals.begin(), locals.end(), [&](ExprId id) { return is_nil_constant_in(file, id); })) {
    return std::nullopt;
  }
  return MethodTypeRequest{value, nullptr};
}

}  // namespace orvane::engine::analysis::deferred
