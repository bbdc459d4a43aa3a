// Owners of fields assigned in nested code: which table a dotted target belongs to, and whether
// it becomes a field record of that table or a member record of a global.
#include <utility>

#include "core/text_equal.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/nested_walk.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

const StringKeySet& NestedWalkSets::table_assigned_globals() {
  if (table_globals_) return *table_globals_;
  const NameSet& scoped = scoped_local_names();
  StringKeySet names;
  std::vector<std::string> path;
  const auto table_value = [](const syntax::AstExpr& value) {
    return strip_and_or(value).kind() == syntax::AstExpr::Kind::TableConstructor;
  };
  for_each_static_table_value(state_.scan_root, table_value, [&](const SyntaxNode& target, const syntax::AstExpr&) {
    path.clear();
    target.static_path_segments(path);
    if (path.size() == 1) {
      if (!has_name(scoped, path[0])) names.insert(std::move(path[0]));
    } else if (path.size() == 2 && path[0] == "_G") {
      names.insert(std::move(path[1]));
    }
  });
  table_globals_ = std::move(names);
  return *table_globals_;
}

const NestedWalkSets::MethodReceiver* NestedWalkSets::method_receiver(const SyntaxNode& method) {
  if (method.index() == receiver_method_) return receiver_ ? &*receiver_ : nullptr;
  receiver_method_ = method.index();
  receiver_.reset();
  const std::optional<SyntaxNode> name = method.first_var_child();
  if (!name) return nullptr;
  // One list per thread, kept between methods; only this function uses it, and never twice at once.
  thread_local std::vector<std::string_view> method_path;
  method_path.clear();
  static_path_views(*name, method_path);
  if (method_path.size() < 2) return nullptr;
  receiver_ = MethodReceiver{method_path[method_path.size() - 2], method_path.size() == 2, nested_node_range(*name).start};
  return &*receiver_;
}

namespace {

// Whether the receiver's rule turns away every `self` field of a method with this receiver:
// it has none, or one holding a class or a declared type that is not the namespace table.
bool receiver_drops_self_fields(const ScanState& state, const NestedWalkSets::MethodReceiver* receiver) {
  if (!receiver) return true;
  const std::string_view cls = receiver->owner;
  if (state.addon_ns_var && cls == *state.addon_ns_var) return false;
  return has_name(state.local_classes, cls) || has_name(state.local_type_names, cls);
}

}  // namespace

bool NestedWalkSets::self_fields_dropped(const std::optional<SyntaxNode>& method) {
  if (!self_unaliased_) self_unaliased_ = !has_name(state_.local_path_aliases, "self");
  if (!*self_unaliased_ || !self_is_receiver_only()) return false;
  if (!method) return true;
  if (method->index() == dropped_method_) return dropped_;
  dropped_method_ = method->index();
  dropped_ = receiver_drops_self_fields(state_, method_receiver(*method));
  return dropped_;
}

namespace {

// `a.b.c = v` as a member record of the global `owner` (the path's first segment replaced).
void nested_member_record(ScanState& state, const NestedTarget& target, std::string_view owner) {
  if (target.node.has_non_string_bracket_key()) return;
  std::vector<std::string> path = target.path;
  path.front() = std::string(owner);
  state.globals.push_back(new_path_member_record(path, state.tree, target.statement.index(), target.node.index(),
                                                 target.in_function, state.source_path));
}

void nested_field_or_member(ScanState& state, NestedWalkSets& sets, const NestedTarget& target, std::string owner,
                            bool table_owner) {
  if (!record_nested_field(state, sets, target, std::move(owner), table_owner)) {
    nested_member_record(state, target, target.path.front());
  }
}

// `self.x = v`: the receiver of the innermost enclosing method decides.
void nested_self_field(ScanState& state, NestedWalkSets& sets, const NestedTarget& target) {
  if (!target.method) return;
  const NestedWalkSets::MethodReceiver* receiver = sets.method_receiver(*target.method);
  if (receiver_drops_self_fields(state, receiver)) return;
  const std::string_view cls = receiver->owner;
  if (state.addon_ns_var && cls == *state.addon_ns_var) {
    nested_field_or_member(state, sets, target, std::string(ADDON_NS_ROOT), false);
    return;
  }
  if (receiver->two_segments) {
    const syntax::TextSize at = receiver->name_start;
    if (const std::string* global = local_global_copy_at(state.local_global_copies, cls, at)) {
      nested_member_record(state, target, *global);
      return;
    }
    if (!has_name(sets.scoped_local_names(), cls)) {
      nested_field_or_member(state, sets, target, std::string(cls), false);
      return;
    }
    // A local table of the file: its publications under globals carry the field.
    if (target.node.has_non_string_bracket_key()) return;
    const auto& aliases = state.member_walk.member_walk_aliases;
    if (aliases.empty()) return;
    auto it = aliases.find(cls);
    if (it == aliases.end()) return;
    for (const MemberAlias& alias : it->second) {
      std::vector<std::string> path;
      path.reserve(1 + alias.path.size() + target.path.size() - 1);
      path.push_back(alias.owner);
      path.insert(path.end(), alias.path.begin(), alias.path.end());
      path.insert(path.end(), target.path.begin() + 1, target.path.end());
      state.globals.push_back(new_path_member_record(path, state.tree, target.statement.index(), target.node.index(),
                                                     target.in_function, state.source_path));
    }
    return;
  }
  if (has_name(sets.scoped_local_names(), cls)) return;
  const AnnotatedClassNames& annotated = sets.annotated_local_classes();
  if (annotated.empty()) return;
  if (auto it = annotated.find(cls); it != annotated.end()) {
    nested_field_or_member(state, sets, target, it->second, false);
  }
}

}  // namespace

void record_nested_field_owner(ScanState& state, NestedWalkSets& sets, const NestedTarget& target) {
  const std::string& root = target.path.front();
  if (target.local_root) {
    nested_field_or_member(state, sets, target, state.local_bindings.call_locals[*target.local_root].key, false);
    return;
  }
  // Most paths inside methods start at `self`: when no file local takes the name, the tests
  // below come to the receiver's rule without asking the maps.
  if (core::same_text(root, "self") && sets.self_is_receiver_only()) {
    nested_self_field(state, sets, target);
    return;
  }
  if (state.addon_ns_var && root == *state.addon_ns_var) {
    nested_field_or_member(state, sets, target, std::string(ADDON_NS_ROOT), false);
    return;
  }
  if (const std::string* cls = find_name(state.local_classes, root)) {
    nested_field_or_member(state, sets, target, *cls, false);
    return;
  }
  if (const std::string* type = find_name(state.local_type_names, root)) {
    nested_field_or_member(state, sets, target, *type, false);
    return;
  }
  if (core::same_text(root, "self")) {
    nested_self_field(state, sets, target);
    return;
  }
  const syntax::TextSize position = nested_node_range(target.statement).start;
  if (const std::string* global = local_global_copy_at(state.local_global_copies, root, position)) {
    nested_member_record(state, target, *global);
    return;
  }
  const StringKeySet& table_globals = sets.table_assigned_globals();
  if (!table_globals.empty() && table_globals.contains(std::string_view(root))) {
    nested_field_or_member(state, sets, target, root, true);
    return;
  }
  if (has_name(sets.scoped_local_names(), root)) return;
  nested_member_record(state, target, root);
}

}  // namespace orvane::engine::annotations
