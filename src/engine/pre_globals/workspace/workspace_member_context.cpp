// The member context of the workspace table pass.
#include "engine/pre_globals/workspace/workspace_member_context.hpp"

#include <cstddef>
#include <vector>

#include "engine/pre_globals/annotation_predicates.hpp"
#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

// Each run's members: meta-file members with real annotations first (they decide a member's
// signature before code does), each part in scan order. Only members are listed, each in its
// own run's order: a run would only skip the other records. The same walk takes the exception
// pairs.
void member_context_orders(const annotations::GlobalLists& globals, MemberContext& context) {
  // A member's index with its run and whether it leads, so the orders are sized exactly.
  constexpr std::size_t LATE = std::size_t{1} << 63;
  constexpr std::size_t LEADS = std::size_t{1} << 62;
  std::vector<std::size_t> members;
  members.reserve(globals.size());
  std::size_t late_members = 0;
  std::size_t index = 0;
  for (const annotations::ExternalGlobal& g : globals) {
    const std::size_t i = index++;
    if (const auto* field = g.kind.as<annotations::global_kind::Field>()) {
      if (field->owner_path.empty() && field->value.as<annotations::value_kind::FunctionCall>())
        context.exception_pairs.insert(NamePair{g.name, field->name});
      continue;
    }
    if (!g.kind.as<annotations::global_kind::Method>()) continue;
    if (g.source_path && !g.via_alias) ++context.located_members;
    late_members += g.via_alias;
    members.push_back(i | (g.via_alias ? LATE : 0) | (g.meta_file && has_meaningful_annotations(g) ? LEADS : 0));
  }
  context.member_order.reserve(members.size() - late_members);
  context.late_member_order.reserve(late_members);
  for (const bool leads : {true, false}) {
    for (const std::size_t m : members) {
      if (((m & LEADS) != 0) != leads) continue;
      (m & LATE ? context.late_member_order : context.member_order).push_back(m & ~(LATE | LEADS));
    }
  }
}

}  // namespace

MemberContext make_member_context(const WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                                  std::span<const annotations::ClassDeclaration> classes,
                                  const BuildContext& build_context) {
  MemberContext context;
  member_context_orders(globals, context);
  // Sized for the first run's located members, which make most of the pairs.
  context.attached_pairs.reserve(context.located_members);
  context.stub_constructor_method_names = &builder.stub_store().constructor_method_names;
  context.class_parents.reserve(classes.size());
  for (const annotations::ClassDeclaration& d : classes) {
    context.constructor_method_names.insert(d.constructor_names.begin(), d.constructor_names.end());
    context.class_parents.insert(d.name, d.parents);
  }
  context.class_field_pairs = &build_context.declared_field_pairs;
  return context;
}

}  // namespace orvane::engine::pre_globals::workspace
