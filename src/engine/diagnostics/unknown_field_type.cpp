// Candidates come from the file's class tables, then from the fields the file adds to
// other tables; a field annotated where it is assigned is judged by its declared type, any
// other by its value.
#include "engine/diagnostics/unknown_field_type.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_declaration_scan.hpp"
#include "engine/diagnostics/untyped_versions.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FieldInfo;
using analysis::FileAnalysis;
using analysis::TableIndex;

// The phrase of a field judged by its value, one display walk per value expression: a
// class table holds a copy of every ancestor's field, each with the ancestor's value, so
// the inherited copies of a deep hierarchy make the answer for a known value the hot path.
class ValueVerdicts {
 public:
  explicit ValueVerdicts(const FileAnalysis& file) : file_(file), own_exprs_(file.exprs.size()) {}

  const char* of(analysis::ExprId value) {
    if (!own(value)) return untyped_phrase(analysis::queries::expr_display_type(file_, value), false);
    if (phrases_.empty()) phrases_.assign(own_exprs_, unknown());
    const char*& phrase = phrases_[value.value()];
    if (phrase == unknown()) phrase = untyped_phrase(analysis::queries::expr_display_type(file_, value), false);
    return phrase;
  }
  // `value` was judged already and found typed: it gives no phrase.
  bool judged_typed(analysis::ExprId value) const {
    return !phrases_.empty() && own(value) && phrases_[value.value()] == nullptr;
  }

 private:
  bool own(analysis::ExprId value) const { return !value.is_global() && value.value() < own_exprs_; }
  // Marks a value not judged yet; no phrase has this address.
  static const char* unknown() { return &UNKNOWN; }
  static constexpr char UNKNOWN = 0;

  const FileAnalysis& file_;
  std::size_t own_exprs_;
  std::vector<const char*> phrases_;
};

void report_unknown_field(const std::string& field, const std::string& class_name, const FieldInfo& info,
                          const char* phrase, std::vector<Diagnostic>& out) {
  push_diagnostic(codes::UNKNOWN_FIELD_TYPE, out, "field '" + field + "' on '" + class_name + "' " + phrase,
                  info.name_range->start, info.name_range->end);
}

}  // namespace

void UnknownFieldType::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                  std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  // A class's `---@field` lines, which the annotation prescan turned into fields: those are
  // judged by the type of the value made for them, like fields assigned in code.
  // Views into the declarations, held for the whole check: no name is copied.
  const auto declarations = file_annotation_declarations(tree);
  // Each class's names sorted once, for a binary search: no node per name.
  std::unordered_map<std::string_view, std::vector<std::string_view>> declared;
  const annotations::FileAnnotationIndex& index = *declarations;
  for (const annotations::ClassDeclaration& declaration : index.classes) {
    std::vector<std::string_view>& names = declared[declaration.name];
    for (const annotations::FieldDoc& member : declaration.members) names.push_back(member.name);
  }
  for (auto& entry : declared) std::sort(entry.second.begin(), entry.second.end());
  ValueVerdicts verdicts(file);
  for (std::size_t i = 0; i < file.tables.size(); ++i) {
    const analysis::TableInfo& table = file.tables[i];
    if (!table.name) continue;
    const auto names = declared.find(*table.name);
    for (const auto& [name, info] : table.fields) {
      if (!info.name_range) continue;
      if (!info.annotation.has_value()) {
        if (const char* phrase = verdicts.of(info.value_expr))
          report_unknown_field(name, *table.name, info, phrase, out);
        continue;
      }
      // Annotated where it is assigned, unless this class's own field lines declare it (the
      // name test is spared when both answers are known to be nothing, as for inherited copies).
      // Only `any` and unions can be untyped: the common typed field costs no call.
      const bool maybe_untyped = info.ty && (info.ty->is(core::TypeKind::Any) || info.ty->is(core::TypeKind::Union));
      const char* as_annotated = maybe_untyped ? untyped_phrase(info.ty, true) : nullptr;
      if (!as_annotated) {
        if (names == declared.end()) continue;
        if (verdicts.judged_typed(info.value_expr)) continue;
      }
      const bool annotated =
          !(names != declared.end() && std::binary_search(names->second.begin(), names->second.end(), name));
      const char* phrase = annotated ? as_annotated : verdicts.of(info.value_expr);
      if (phrase) report_unknown_field(name, *table.name, info, phrase, out);
    }
  }
  std::vector<TableIndex> extended;
  extended.reserve(file.field_overlay.size());
  for (const auto& entry : file.field_overlay) extended.push_back(entry.first);
  std::sort(extended.begin(), extended.end());
  for (const TableIndex id : extended) {
    const analysis::TableInfo& table = file.table(id);
    if (!table.name) continue;
    for (const auto& [name, info] : file.field_overlay.at(id)) {
      if (!info.name_range) continue;
      const char* phrase = info.annotation.has_value() ? (info.ty ? untyped_phrase(info.ty, true) : nullptr)
                                                       : verdicts.of(info.value_expr);
      if (phrase) report_unknown_field(name, *table.name, info, phrase, out);
    }
  }
}

const DiagnosticRule& rule_unknown_field_type() {
  static const UnknownFieldType rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
