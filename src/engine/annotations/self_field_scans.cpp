// The three self-field scans: typed fields, fields holding call results, and bare fields.
#include "engine/annotations/field_visibility.hpp"
#include "engine/annotations/self_fields.hpp"

namespace orvane::engine::annotations {

namespace {

Visibility visibility_of(const SelfFieldRecord& r, bool implicit_protected) {
  return implicit_prefix_visibility(r.field_name, implicit_protected);
}

bool excluded(const ClassFieldSet& set, const SelfFieldRecord& r) {
  return !set.empty() && set.contains(std::pair<std::string_view, std::string_view>(r.class_name, r.field_name));
}

}  // namespace

std::vector<DiscoveredSelfField> scan_workspace_typed_self_fields(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                                  const ClassNameSet& known_classes,
                                                                  bool implicit_protected) {
  std::vector<DiscoveredSelfField> out;
  for (SelfFieldRecord& r : collect_self_field_records(tree, node, known_classes)) {
    if (!r.declared_type) continue;
    Visibility visibility = visibility_of(r, implicit_protected);
    out.push_back(DiscoveredSelfField{std::move(r.class_name), std::move(r.field_name), std::move(*r.declared_type),
                                      r.name_range, 0, visibility});
  }
  return out;
}

std::vector<ExternalGlobal> scan_workspace_funcall_self_fields(
    const syntax::SyntaxTree& tree, std::uint32_t node, const ClassNameSet& known_classes, bool implicit_protected,
    const ClassFieldSet& excluded_fields, const SharedPath& source_path,
    std::uint8_t source_marker) {
  std::vector<ExternalGlobal> out;
  for (SelfFieldRecord& r : collect_self_field_records(tree, node, known_classes)) {
    if (r.declared_type || r.conflicting || !r.call || excluded(excluded_fields, r)) continue;
    ExternalGlobal g;
    g.visibility = visibility_of(r, implicit_protected);
    g.name = std::move(r.class_name);
    g.kind = global_kind::Field{{}, std::move(r.field_name),
                                value_kind::FunctionCall{std::move(r.call->callee_path),
                                                         std::move(r.call->string_argument), {}, {}}};
    g.source_path = source_path;
    g.source_marker = source_marker;
    if (!r.call_sites.empty() && !r.has_type) {
      g.edit_working().init_call_offset = r.call_sites.front();
      g.edit_working().further_call_offsets.assign(r.call_sites.begin() + 1, r.call_sites.end());
    }
    g.decl_start = g.name_start = r.name_range.start;
    g.decl_end = g.name_end = r.name_range.end;
    out.push_back(std::move(g));
  }
  return out;
}

std::vector<DiscoveredSelfField> scan_workspace_bare_self_fields(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                                 const ClassNameSet& known_classes,
                                                                 bool implicit_protected,
                                                                 const ClassFieldSet& excluded_fields) {
  std::vector<DiscoveredSelfField> out;
  for (SelfFieldRecord& r : collect_self_field_records(tree, node, known_classes)) {
    if (r.declared_type) continue;
    AnnotationType type;
    if (r.conflicting) {
      type = AnnotationType::simple("any");
    } else if (!r.call && r.value_type) {
      type = std::move(*r.value_type);
    } else {
      continue;
    }
    if (excluded(excluded_fields, r)) continue;
    Visibility visibility = visibility_of(r, implicit_protected);
    out.push_back(DiscoveredSelfField{std::move(r.class_name), std::move(r.field_name), std::move(type),
                                      r.name_range, 1, visibility});
  }
  return out;
}

}  // namespace orvane::engine::annotations
