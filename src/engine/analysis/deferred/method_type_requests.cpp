// Method-type requests of a writer file and their self-contained types.
#include "engine/analysis/deferred/method_type_requests.hpp"

#include <utility>

#include "engine/analysis/deferred/export_types.hpp"
#include "engine/analysis/deferred/record_operations.hpp"
#include "engine/analysis/deferred/type_folding.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

namespace {

// The field's value is a function that takes its receiver as `self`.
bool defined_method_style(const AnalysisData& file, const model::FieldInfo& field) {
  const model::Expr* value = &file.expr(field.value_expr);
  while (const auto* same = value->as<model::Expr::SameAs>()) value = &file.expr(same->inner);
  // The loop above has followed every `SameAs` link, so a parenthesised or otherwise forwarded
  // function is tested by the literal it ends in. Any other kind of expression is not a method
  // definition.
  const auto* literal = value->as<model::Expr::FunctionLiteral>();
  if (!literal) return false;
  const model::Function& function = file.function(literal->function);
  // This must come before `front()`, which is undefined on an empty list. A function without
  // parameters has no receiver.
  if (function.args.empty()) return false;
  // `text()` gives a pointer that may be null, hence the test before it is compared.
  const std::string* first = file.symbol(function.args.front()).name.text();
  return first && *first == "self";
}

}  // namespace

void collect_method_requests(std::vector<MethodTypeRequest>& requests, const model::FieldMap& fields,
                             model::TableIndex store_table, const MethodRequestForField& request_for_field) {
  for (const auto& [name, field] : fields)
    if (auto request = request_for_field(store_table, name, field)) requests.push_back(*request);
}

void collect_method_requests(std::vector<MethodTypeRequest>& requests, const model::FieldMap& fields,
                             model::TableIndex store_table, const AnalysisData& file) {
  const model::PreResolvedGlobals& store = file.store();
  // `position()` is used as a store position below, so an id of the file's own tables has to leave
  // first.
  if (!store_table.is_global()) return;
  const model::TableInfo* table = store.tables.find(store_table.position());
  if (!table) return;
  // Holds `file` by reference, which is enough because the test is used only during this call.
  const MethodStyleTest method_style = [&file](const model::FieldInfo& f) { return defined_method_style(file, f); };
  collect_method_requests(requests, fields, store_table,
                          [&](model::TableIndex, std::string_view name, const model::FieldInfo& field) {
                            // The table id argument is left unnamed because `table` was already
                            // looked up from the same id, once for all the fields.
                            return method_request_for_field(store, *table, name, field, file, method_style);
                          });
}

std::unordered_map<std::uint64_t, ValueType, core::IdHash> method_request_types(
    const std::vector<MethodTypeRequest>& requests, const AnalysisData& analysis,
    const model::PreResolvedGlobals& index, std::optional<std::string> path, const HarvestTableMap& mirror) {
  return method_request_types(requests, analysis, index, std::move(path), mirror,
                              [](std::vector<ValueType> types) { return union_writer_types(std::move(types), false); });
}

std::unordered_map<std::uint64_t, ValueType, core::IdHash> method_request_types(
    const std::vector<MethodTypeRequest>& requests, const AnalysisData& analysis,
    const model::PreResolvedGlobals& index, std::optional<std::string> path, const HarvestTableMap& mirror,
    const WriterTypesFold& fold) {
  std::unordered_map<std::uint64_t, ValueType, core::IdHash> out;
  // One context serves the whole list and is reset before each harvest, so that one request starts
  // without what the previous one left in it.
  HarvestContext ctx(mirror, std::move(path));
  for (const MethodTypeRequest& r : requests) {
    const std::uint64_t key = r.expr.value();
    if (!r.record) {
      // A request that only clears the field still gives an answer, nil, which differs from having
      // no entry. If id 7 is first cleared and a later request types it as string, the map ends
      // with string.
      out.insert_or_assign(key, ValueType::nil());
      continue;
    }
    std::optional<ValueType> shown = symbol_display_type(analysis, *r.record);
    // Skipping leaves any earlier entry for the same id in place: a nil stored for id 7 survives a
    // later request whose record has no display type.
    if (!shown) continue;
    ctx.reset();
    // The fold takes a list of writers' types; here there is a single writer, so the list holds
    // one type.
    std::vector<ValueType> one;
    one.push_back(harvest_expr_type(*shown, analysis, index, 0, &analysis, ctx));
    std::optional<ValueType> folded = fold(std::move(one));
    if (!folded) continue;
    out.insert_or_assign(key, std::move(*folded));
  }
  return out;
}

}  // namespace orvane::engine::analysis::deferred
