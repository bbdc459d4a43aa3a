// Type relations the type rules share.
#include "engine/diagnostics/type_relations.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/union_shaping.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::FieldMismatch;
using core::TypeKind;
using core::ValueType;

// Each of these kinds holds a single type behind inner(), so the predicates below look through it
// by recursing on that one type.
bool is_wrapper(const ValueType& type) {
  return type.is(TypeKind::OpaqueAlias) || type.is(TypeKind::Secret) || type.is(TypeKind::CaseInsensitive);
}

bool is_member_list(const ValueType& type) { return type.is(TypeKind::Union) || type.is(TypeKind::Intersection); }

// A template so that one body joins both the views of missing names and the owned wrong-type
// texts. An empty list gives an empty string.
template <class Text>
std::string joined(const std::vector<Text>& items) {
  std::string out;
  for (const Text& item : items) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

// The deepest level call_origins still examines: a walk started at 0 looks at levels 0 to 16 and
// returns at 17.
constexpr std::uint32_t kMaxOriginDepth = 16;

}  // namespace

void append_field_differences(std::string& message, const analysis::FileAnalysis& file,
                              const std::vector<FieldMismatch>& differences) {
  // Views of the names: a class's missing fields can number in the hundreds, and sorting
  // views moves less than sorting copies (the order is the same).
  std::vector<std::string_view> missing;
  // These are owned strings, unlike the views above, because each text is built in the loop and
  // exists nowhere else.
  std::vector<std::string> wrong;
  // A side of the difference that has no type is printed as `any`.
  const auto text = [&](const std::optional<ValueType>& type) {
    return analysis::queries::type_to_text(file, type ? *type : ValueType::any(), 1);
  };
  for (const FieldMismatch& difference : differences) {
    // Any kind other than Missing is listed as a wrong type, so a new kind added to FieldMismatch
    // would land in that branch.
    if (difference.kind == FieldMismatch::Kind::Missing) {
      missing.push_back(difference.name);
    } else {
      wrong.push_back("'" + difference.name + "' (expected `" + text(difference.expected) + "`, got `" +
                      text(difference.found) + "`)");
    }
  }
  // Sorting makes the message independent of the order in which the comparison found the
  // differences.
  std::sort(missing.begin(), missing.end());
  std::sort(wrong.begin(), wrong.end());
  // The leading semicolon continues a message that already has text. Missing names "y" and "x"
  // give "; missing fields: x, y", while "x" alone gives "; missing field: x".
  if (!missing.empty()) message += (missing.size() > 1 ? "; missing fields: " : "; missing field: ") + joined(missing);
  if (!wrong.empty())
    message += (wrong.size() > 1 ? "; wrong type for fields: " : "; wrong type for field: ") + joined(wrong);
}

void append_mismatch_explanation(std::string& message, const analysis::FileAnalysis& file, const ValueType& actual,
                                 const ValueType& expected) {
  // No result means the two types were not comparable in this way. An empty list adds no text
  // either, because both parts are guarded by their own emptiness tests.
  const std::optional<std::vector<FieldMismatch>> differences =
      analysis::compare_table_shapes(file, file.expr_type_memo, actual, expected);
  if (differences) append_field_differences(message, file, *differences);
}

bool type_contains_any_or_generic(const ValueType& type) {
  if (type.is(TypeKind::Any) || type.is(TypeKind::TypeVariable)) return true;
  if (type.is(TypeKind::Union))
    return std::any_of(type.members().begin(), type.members().end(),
                       [](const ValueType& m) { return type_contains_any_or_generic(m); });
  if (is_wrapper(type)) return type_contains_any_or_generic(type.inner());
  return false;
}

bool type_has_index_signature(const analysis::FileAnalysis& file, const ValueType& type) {
  if (is_member_list(type))
    return std::any_of(type.members().begin(), type.members().end(),
                       [&](const ValueType& m) { return type_has_index_signature(file, m); });
  // An inline shape carries its key type itself; a table known by index has to be looked up in the
  // file, which is why this predicate needs the analysis and the other two do not.
  if (type.is(TypeKind::TableShape)) return type.table_shape().key_type.has_value();
  if (const std::optional<analysis::TableIndex> id = type.table_index()) return file.table(*id).key_type.has_value();
  return false;
}

bool type_contains_function(const ValueType& type) {
  if (type.is(TypeKind::Function) || type.is(TypeKind::FunctionSig)) return true;
  if (is_member_list(type))
    return std::any_of(type.members().begin(), type.members().end(),
                       [](const ValueType& m) { return type_contains_function(m); });
  if (is_wrapper(type)) return type_contains_function(type.inner());
  return false;
}

namespace {

using OriginDepths = std::unordered_map<analysis::ExprId, std::uint32_t, core::IdHash>;

// An expression is entered again only at a smaller depth than before: reached deeper, it
// can add nothing new, so shared merge sources do not fan out.
void call_origins(analysis::ExprId expr, const analysis::FileAnalysis& file,
                  std::set<std::pair<std::uint32_t, std::uint32_t>>& out, std::uint32_t depth, OriginDepths& entered) {
  if (depth > kMaxOriginDepth) return;
  // The map keeps the smallest depth at which each expression was entered. Besides saving work,
  // this ends loops: a merge that leads back to itself arrives at a greater depth and returns.
  const auto [it, fresh] = entered.try_emplace(expr, depth);
  if (!fresh) {
    if (it->second <= depth) return;
    // A shallower arrival must walk again because it can get further before the limit. An
    // expression first met at depth 10 had 6 levels left below it; met again at depth 3 it has 13.
    it->second = depth;
  }
  platform::grow_stack([&] {
    const Expr& e = file.expr(expr);
    if (const auto* ref = e.as<Expr::SymbolRef>()) {
      const auto& versions = file.symbol(ref->symbol).versions;
      // The bounds test has to come before the indexing. A version without a source ends this
      // trail and adds nothing.
      if (ref->version < versions.size() && versions[ref->version].source)
        call_origins(*versions[ref->version].source, file, out, depth + 1, entered);
    } else if (const auto* call = e.as<Expr::Call>()) {
      // A call ends the trail: its callee and arguments are not followed. The set holds ranges, so
      // a call reached by several branches is recorded once.
      out.emplace(call->range.start, call->range.end);
    } else if (const auto* view = e.as<Expr::NonNilView>()) {
      call_origins(view->inner, file, out, depth + 1, entered);
    } else if (const auto* truthy = e.as<Expr::TruthyView>()) {
      call_origins(truthy->inner, file, out, depth + 1, entered);
    } else if (const auto* narrow = e.as<Expr::ClassNarrow>()) {
      call_origins(narrow->inner, file, out, depth + 1, entered);
    } else if (const auto* merge = e.as<Expr::BranchMerge>()) {
      for (const analysis::ExprId source : merge->sources) call_origins(source, file, out, depth + 1, entered);
    }
  });
}

}  // namespace

void collect_call_origins(analysis::ExprId expr, const analysis::FileAnalysis& file,
                          std::set<std::pair<std::uint32_t, std::uint32_t>>& out, std::uint32_t depth) {
  // Each query starts with its own depth map; one kept from an earlier query would suppress
  // expressions whose calls belong in this `out`. The caller's depth counts against the limit, so
  // starting at 14 leaves levels 14, 15 and 16.
  OriginDepths entered;
  call_origins(expr, file, out, depth, entered);
}

}  // namespace orvane::engine::diagnostics
