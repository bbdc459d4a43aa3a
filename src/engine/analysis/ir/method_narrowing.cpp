// Narrowing positions of methods found by name.
#include "engine/analysis/ir/method_narrowing.hpp"

namespace orvane::engine::analysis::ir {

namespace {

// The narrowing position of the function a class field holds, if any.
std::optional<std::uint64_t> field_narrowing(const AnalysisData& data, const FieldInfo& field) {
  const Expr& value = data.expr(field.value_expr);
  std::optional<FunctionIndex> function;
  if (const auto* literal = value.as<Expr::FunctionLiteral>()) function = literal->function;
  else if (const auto* constant = value.as<Expr::Constant>()) function = constant->type.function_index();
  if (!function) return std::nullopt;
  return data.function(*function).narrows_arg;
}

// Folds one more position into the candidate; false once two disagree.
bool agree(std::optional<std::uint64_t>& candidate, std::uint64_t position) {
  if (!candidate) candidate = position;
  return *candidate == position;
}

struct Start {
  bool stop = false;
  std::optional<std::uint64_t> candidate;
};

Start from_store_index(const AnalysisData& data, std::string_view name) {
  if (!data.shared) return {};
  const NameAnswer<std::uint64_t> listed = data.shared->narrows_arg_of(name);
  if (listed.ambiguous()) return {true, std::nullopt};
  if (listed.has_value()) return {false, listed.value};
  return {};
}

bool visit_table(const AnalysisData& data, TableIndex table, std::string_view name,
                 std::optional<std::uint64_t>& candidate) {
  const FieldInfo* field = data.table(table).fields.find(name);
  if (!field) return true;
  const std::optional<std::uint64_t> position = field_narrowing(data, *field);
  return !position || agree(candidate, *position);
}

}  // namespace

std::optional<std::uint64_t> method_narrowing_position(const AnalysisData& data, std::string_view name) {
  Start start = from_store_index(data, name);
  if (start.stop) return std::nullopt;
  // The store's own classes agree with its index by construction; only the file's
  // entries can add a position.
  for (const auto& [class_name, table] : data.classes.overlay()) {
    if (!table) continue;
    if (!visit_table(data, *table, name, start.candidate)) return std::nullopt;
  }
  return start.candidate;
}

std::optional<std::uint64_t> method_narrowing_position_by_scan(const AnalysisData& data, std::string_view name) {
  Start start = from_store_index(data, name);
  if (start.stop) return std::nullopt;
  bool disagree = false;
  data.classes.for_each([&](std::string_view, TableIndex table) {
    if (!disagree && !visit_table(data, table, name, start.candidate)) disagree = true;
  });
  if (disagree) return std::nullopt;
  return start.candidate;
}

}  // namespace orvane::engine::analysis::ir
