// Enum-builder merge of class declarations, return groups of tuple types, and declaration type names.
#include "engine/annotations/declaration_merge.hpp"

#include "engine/annotations/table_members.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::annotations {

std::size_t NamePathHash::operator()(const std::vector<std::string>& path) const noexcept {
  std::size_t h = 0x9e3779b97f4a7c15ull;
  // Mixing in each segment before multiplying makes the order count, so {"Enum", "Make"} and
  // {"Make", "Enum"} normally hash apart.
  for (const std::string& s : path) h = (h ^ std::hash<std::string>{}(s)) * 0x100000001b3ull;
  return h;
}

MergedDeclarations merge_declared_annotations(const std::vector<ClassDeclaration>& declarations,
                                              const NamePathSet& enum_builder_paths) {
  // A borrowed result points at the caller's list, which must outlive it and stay in place.
  if (declarations.empty() || enum_builder_paths.empty()) return MergedDeclarations::borrow(declarations);
  bool any = false;
  // Looks for one match first, so that the list is copied only when a builder call is present.
  for (const ClassDeclaration& d : declarations) {
    if (d.constructor_call && enum_builder_paths.contains(d.constructor_call->callee_path)) {
      any = true;
      break;
    }
  }
  if (!any) return MergedDeclarations::borrow(declarations);
  // The members are completed in the copy; the caller's declarations stay as they were.
  std::vector<ClassDeclaration> copy = declarations;
  for (ClassDeclaration& d : copy) apply_enum_builder_members(d, enum_builder_paths);
  return MergedDeclarations::own(std::move(copy));
}

std::vector<ty::Tuple> collect_members(const AnnotationType& type) {
  std::vector<ty::Tuple> out;
  if (const auto* t = type.as<ty::Tuple>()) {
    out.push_back(*t);
  } else if (const auto* u = type.as<ty::Union>()) {
    // Groups keep the union's order. Members that are not tuples are dropped, and unions inside
    // the union are not searched.
    for (const AnnotationType& m : u->members) {
      if (const auto* mt = m.as<ty::Tuple>()) out.push_back(*mt);
    }
  }
  return out;
}

ReturnGroupSummary convert_annotation_signatures(std::span<const ty::Tuple> groups, const AnnotationLowering& lower) {
  ReturnGroupSummary out;
  // A type that cannot be lowered becomes `any` rather than being skipped, which keeps the
  // position lists equally long and aligned by index.
  auto lowered = [&](const AnnotationType& t) { return lower(t).value_or(core::ValueType::any()); };
  std::size_t positions = 0;
  // The longest group sets the count. Groups (number, string) and (boolean) give two positions:
  // number or boolean, then string or nil.
  for (const ty::Tuple& g : groups) positions = std::max(positions, g.positions.size());
  for (std::size_t i = 0; i < positions; ++i) {
    std::vector<AnnotationType> collected;
    collected.reserve(groups.size());
    for (const ty::Tuple& g : groups) {
      // A group too short for this position returns nothing there, which reads as nil.
      collected.push_back(i < g.positions.size() ? g.positions[i].typ : AnnotationType::simple("nil"));
    }
    AnnotationType annotation =
        collected.size() == 1 ? std::move(collected.front()) : AnnotationType::union_of(std::move(collected));
    // Must run before the next statement, which moves the annotation away.
    out.position_types.push_back(lowered(annotation));
    out.position_annotations.push_back(std::move(annotation));
    std::optional<std::string> name;
    // The first group that names this position wins; later names are ignored.
    for (const ty::Tuple& g : groups) {
      if (i < g.positions.size() && g.positions[i].name) {
        name = g.positions[i].name;
        break;
      }
    }
    out.position_names.push_back(std::move(name));
  }
  if (groups.size() > 1) {
    for (const ty::Tuple& g : groups) {
      core::ResolvedOverload o;
      o.is_return_only = true;
      // Unlike the position lists, an overload keeps its group's own length, with no nil padding.
      for (const TuplePosition& p : g.positions) o.returns.push_back(lowered(p.typ));
      o.description = g.description;
      // Only the last position can mark the group as vararg; the emptiness test guards back().
      o.is_vararg = !g.positions.empty() && g.positions.back().typ.kind() == AnnotationKind::VarArgs;
      out.group_overloads.push_back(std::move(o));
    }
  }
  return out;
}

void collect_doc_type_names(const ClassDeclaration& d, std::unordered_set<std::string>& out) {
  // Parents are stored as text, so they are parsed to reach the names inside them. Names are added
  // to `out`, which is never cleared here.
  for (const std::string& parent : d.parents) collect_names(parse_annotation_type(parent), out);
  for (const FieldDoc& m : d.members) collect_names(m.typ, out);
  for (const OverloadSig& sig : d.overloads) {
    for (const ParamInfo& p : sig.params) collect_names(p.typ, out);
    for (const AnnotationType& r : sig.returns) collect_names(r, out);
  }
  for (const auto& [name, list] : d.related_names) {
    out.insert(name);
    out.insert(list.begin(), list.end());
  }
  // Only the values are collected; the keys are left out, unlike those of `related_names`.
  for (const auto& [key, value] : d.text_map) out.insert(value);
}

}  // namespace orvane::engine::annotations
