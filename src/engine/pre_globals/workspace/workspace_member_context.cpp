// The member context of the workspace table pass.
#include "engine/pre_globals/workspace/workspace_member_context.hpp"

#include <algorithm>
#include <numeric>

#include "engine/pre_globals/annotation_predicates.hpp"
#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

// Meta-file members with real annotations first (they decide a member's signature before code
// does), each part in scan order.
std::vector<std::size_t> member_context_order(const annotations::GlobalLists& globals, std::size_t& located) {
  // Decided in one walk: the partition below visits indices, which the lists answer by a search.
  std::vector<char> leads;
  leads.reserve(globals.size());
  for (const annotations::ExternalGlobal& g : globals) {
    const bool member = g.kind.as<annotations::global_kind::Method>() != nullptr;
    if (member && g.source_path && !g.via_alias) ++located;
    leads.push_back(member && g.meta_file && has_meaningful_annotations(g));
  }
  std::vector<std::size_t> order(globals.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return leads[i] != 0; });
  return order;
}

}  // namespace

MemberContext make_member_context(const WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                                  std::span<const annotations::ClassDeclaration> classes,
                                  const BuildContext& build_context) {
  MemberContext context;
  context.member_order = member_context_order(globals, context.located_members);
  // Sized for the first run's located members, which make most of the pairs.
  context.attached_pairs.reserve(context.located_members);
  context.stub_constructor_method_names = &builder.stub_store().constructor_method_names;
  context.class_parents.reserve(classes.size());
  for (const annotations::ClassDeclaration& d : classes) {
    context.constructor_method_names.insert(d.constructor_names.begin(), d.constructor_names.end());
    context.class_parents.try_emplace(d.name, d.parents);
  }
  context.class_field_pairs = &build_context.declared_field_pairs;
  for (const annotations::ExternalGlobal& g : globals) {
    const auto* field = g.kind.as<annotations::global_kind::Field>();
    if (field && field->owner_path.empty() && field->value.as<annotations::value_kind::FunctionCall>())
      context.exception_pairs.insert(NamePair{g.name, field->name});
  }
  return context;
}

}  // namespace orvane::engine::pre_globals::workspace
