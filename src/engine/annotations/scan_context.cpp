// The scan context's questions about root names: plain locals, known names, canonical roots.
#include "engine/annotations/scan_context.hpp"

#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

// A name that is not a file-level local gives false at once, so a global never counts as plain;
// one match in the later sets is enough to rule a local out.
bool ScanContext::is_plain_local(std::string_view name) const {
  return is_file_local(name) && !has_name(cached_global_names, name) &&
         !(addon_ns_var && *addon_ns_var == name) && !has_name(local_classes, name) &&
         !has_name(local_type_names, name);
}

bool ScanContext::call_on_plain_local(const syntax::SyntaxNode& call) const {
  if (has_call_outside_value_lists(call)) return false;
  auto callee = call.call_target();
  if (!callee) return false;
  // One list per thread, kept between calls: nothing below comes back here.
  thread_local std::vector<std::string_view> path;
  // Drops the views left by this thread's previous call, whose tree may be gone, while keeping the
  // capacity.
  path.clear();
  static_path_views(*callee, path);
  // Without a path there is no root to test, and front() on an empty vector is undefined.
  if (path.empty()) return false;
  return root_on_plain_local(path.front());
}

bool ScanContext::root_on_plain_local(std::string_view root) const {
  // An aliased plain local gives false here, yet is_known_root rejects it too, so the two tests
  // are not opposites.
  return is_plain_local(root) && !has_name(local_path_aliases, root);
}

std::string canonical_addon_ns_path(const ScanContext& context, std::string_view name) {
  // The order decides ties: a name in both maps yields its class, not its type.
  if (context.addon_ns_var && *context.addon_ns_var == name) return std::string(ADDON_NS_ROOT);
  if (const std::string* cls = find_name(context.local_classes, name)) return *cls;
  if (const std::string* type = find_name(context.local_type_names, name)) return *type;
  return std::string(name);
}

}  // namespace orvane::engine::annotations
