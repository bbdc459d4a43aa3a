// attach_workspace_members: member functions and methods of workspace tables, as new functions,
// overloads of existing ones or recorded matches.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/open_map.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/workspace/met_pair_set.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// What the table pass prepares for both member runs, and what the runs share.
struct MemberContext {
  // Declaration indices of the first run's members and of the late run's (those met through
  // an alias), each in the order its run takes them.
  std::vector<std::size_t> member_order;
  std::vector<std::size_t> late_member_order;
  // Members with a source file met in the first run: each may make a function with an owner
  // and a name. The late run's members mostly share the function their location already has.
  std::size_t located_members = 0;
  // Constructor-method names: the stub store's (read in place, never copied) and the
  // workspace declarations'.
  const model::StringSet* stub_constructor_method_names = nullptr;
  model::StringSet constructor_method_names;
  // (root name, field name) of empty-path fields assigned a call result.
  NamePairSet exception_pairs;
  // Each declared class's parents, name and list borrowed from the declarations: only added
  // to and asked, so no class name is copied into a node of its own.
  core::OpenMap<std::string_view, std::span<const std::string>, model::StringHash> class_parents;
  // Filled across both runs.
  // (qualified owner, member); only asked whether a pair was met. The texts are borrowed from
  // the declarations, or from `attached_owner_texts` for owners below a path.
  MetPairSet attached_pairs;
  std::unordered_set<std::string> attached_owner_texts;
  // The owner text the last member below a path was keyed on, with that member's root and path.
  struct LastOwner {
    const std::string* text = nullptr;
    const core::SmallString* root = nullptr;
    std::span<const std::string> path;
  };
  LastOwner last_owner;
  // (file path, start, end) -> function made for it; the late run only.
  std::map<std::tuple<std::string, std::uint32_t, std::uint32_t>, FunctionIndex> late_functions;
  DeclaredFieldSet overload_seen;
  // Unannotated members met first for their pair: (declaration index, target table, path root,
  // exception pair, add-on root), placed after the second run where nothing else filled the field.
  struct BareMember {
    std::size_t index;
    TableIndex target;
    TableIndex path_root;
    bool exception_pair;
    bool addon_root;
  };
  std::vector<BareMember> bare_members;
  // (class name, field name) of the declarations' own fields; the same in every run. The
  // build context's set, borrowed.
  const NamePairSet* class_field_pairs = nullptr;
  // The records of the lists in list order, so the runs read a declaration by index without
  // searching the lists; made once for all runs over the same lists.
  std::vector<const annotations::ExternalGlobal*> records;

  bool is_constructor_method_name(std::string_view name) const {
    return (!constructor_method_names.empty() && constructor_method_names.contains(name)) ||
           (stub_constructor_method_names && !stub_constructor_method_names->empty() &&
            stub_constructor_method_names->contains(name));
  }
};

// One member run of the table pass: members without `via_alias`, then (`late`) those with it.
// A member whose root is the add-on namespace, a global table or a class whose path the
// class-path resolver places walks its path (`field_value_tables` as cache); any other lands on
// its class table, below a path only in the first run and never from inside a function body.
// Only meaningfully annotated members make functions; a repeated (owner path, name) pair adds
// an overload or records a match, a `---@meta` pair takes no more overloads, and a `---@meta`
// declaration replaces a stub function's field. A run writes no global table or class, so each
// root is looked up once per run of its members, and a member with the last walk's root and path
// takes the table that walk reached. A root naming no table, namespace or class changes nothing.
void attach_workspace_members(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                              const BuildContext& context, MemberContext& member_context, bool late);

// Gives each unannotated member that no other declaration defined a function and field of its
// own, so that other files' readers find the method and ask its file for its returns. An
// annotated definition of the pair, or any field of the name on the target, always wins over a
// bare one; a plain function stored into another table (a slash handler) is not a bare member.
void attach_bare_members(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                         MemberContext& member_context);

}  // namespace orvane::engine::pre_globals::workspace
