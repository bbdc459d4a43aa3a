// The member context the table pass prepares for both member runs: the member order, the
// constructor-method names, the exception pairs and the declared classes' parents.
#pragma once

#include <span>

#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"
#include "engine/pre_globals/workspace/workspace_members.hpp"

namespace orvane::engine::pre_globals::workspace {

// Texts of the exception pairs are borrowed from `globals`; the class field pairs are the
// build context's, made from the same `classes`; the three shared maps start empty.
MemberContext make_member_context(const WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                                  std::span<const annotations::ClassDeclaration> classes,
                                  const BuildContext& build_context);

}  // namespace orvane::engine::pre_globals::workspace
