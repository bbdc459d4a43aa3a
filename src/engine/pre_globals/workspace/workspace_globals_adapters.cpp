// The shared annotation passes run on the workspace builder, each with a fresh conversion view.
#include <set>
#include <string>

#include "engine/pre_globals/shared/apply_class_fields.hpp"
#include "engine/pre_globals/shared/class_inheritance.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

void apply_fun_aliases(WorkspaceBuilder& builder, std::span<const annotations::ClassDeclaration> classes) {
  StoreBuildView view = builder.build_view();
  shared::apply_class_fields(classes, view, builder.declared_class_fields, builder.field_locations,
                             builder.string_literals, builder.number_literals);
}

void apply_class_declarations(WorkspaceBuilder& builder, std::span<const annotations::ClassDeclaration> classes) {
  StoreBuildView view = builder.build_view();
  shared::apply_class_inheritance(classes, view);
}

void apply_default_call_functions(WorkspaceBuilder& builder, const std::unordered_set<std::string>& names) {
  // Byte order: the new call functions' ids must not follow the hash set's order.
  const shared::NameSet ordered(names.begin(), names.end());
  StoreBuildView view = builder.build_view();
  shared::add_vararg_param(ordered, view);
}

}  // namespace orvane::engine::pre_globals::workspace
