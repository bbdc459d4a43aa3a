// Candidates come from the file's class tables, then from the fields the file adds to
// other tables; a field annotated where it is assigned is judged by its declared type, any
// other by its value.
#include "engine/diagnostics/unknown_field_type.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/analysis/queries/display.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "engine/diagnostics/shared_declaration_scan.hpp"
#include "engine/diagnostics/untyped_versions.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FieldInfo;
using analysis::FileAnalysis;
using analysis::TableIndex;

void judge(const FileAnalysis& file, const std::string& field, const std::string& class_name, const FieldInfo& info,
           bool annotated, std::vector<Diagnostic>& out) {
  if (!info.name_range) return;
  const char* phrase = nullptr;
  if (annotated) {
    if (!info.ty) return;
    phrase = untyped_phrase(info.ty, true);
  } else {
    phrase = untyped_phrase(analysis::queries::expr_display_type(file, info.value_expr), false);
  }
  if (!phrase) return;
  push_diagnostic(codes::UNKNOWN_FIELD_TYPE, out, "field '" + field + "' on '" + class_name + "' " + phrase,
                  info.name_range->start, info.name_range->end);
}

}  // namespace

void UnknownFieldType::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                  std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  // A class's `---@field` lines, which the annotation prescan turned into fields: those are
  // judged by the type of the value made for them, like fields assigned in code.
  std::unordered_map<std::string, std::unordered_set<std::string>> declared;
  const auto declarations = file_annotation_declarations(tree);
  const annotations::FileAnnotationIndex& index = *declarations;
  for (const annotations::ClassDeclaration& declaration : index.classes)
    for (const annotations::FieldDoc& member : declaration.members) declared[declaration.name].insert(member.name);
  for (std::size_t i = 0; i < file.tables.size(); ++i) {
    const analysis::TableInfo& table = file.tables[i];
    if (!table.name) continue;
    const auto names = declared.find(*table.name);
    for (const auto& [name, info] : table.fields) {
      // The declared-name test matters only for a field annotated where it is assigned.
      const bool annotated =
          info.annotation.has_value() && !(names != declared.end() && names->second.contains(name));
      judge(file, name, *table.name, info, annotated, out);
    }
  }
  std::vector<TableIndex> extended;
  extended.reserve(file.field_overlay.size());
  for (const auto& entry : file.field_overlay) extended.push_back(entry.first);
  std::sort(extended.begin(), extended.end());
  for (const TableIndex id : extended) {
    const analysis::TableInfo& table = file.table(id);
    if (!table.name) continue;
    for (const auto& [name, info] : file.field_overlay.at(id))
      judge(file, name, *table.name, info, info.annotation.has_value(), out);
  }
}

const DiagnosticRule& rule_unknown_field_type() {
  static const UnknownFieldType rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
