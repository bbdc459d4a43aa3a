// The "contains a secret" test is type resolution's, on the text; the removal is here.
#include "engine/analysis/queries/secret_wrappers.hpp"

#include <utility>
#include <vector>

#include "engine/analysis/queries/effective_flavors.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/resolve/query_filters.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

// Takes secret wrappers off annotation types for display. event_param_type_text decides from the
// file's data and the current query whether they go, then parses the text, strips it with
// without_secret_wrappers and prints it again.
annotations::AnnotationType without_secret_wrappers(const annotations::AnnotationType& type) {
  if (const auto* p = type.as<annotations::ty::Parameterized>(); p && p->name == "secret" && p->args.size() == 1)
    return p->args.front();
  if (const auto* u = type.as<annotations::ty::Union>()) {
    std::vector<annotations::AnnotationType> members;
    members.reserve(u->members.size());
    // Unions can nest, so each member is handled by recursion, run through grow_stack to keep deep
    // nesting from exhausting the stack.
    for (const annotations::AnnotationType& member : u->members)
      members.push_back(platform::grow_stack([&] { return without_secret_wrappers(member); }));
    return annotations::AnnotationType::union_of(std::move(members));
  }
  return type;
}

bool secrets_apply(const AnalysisData& data) { return secrets_possible(data) && !secrets_ruled_out(); }

std::string event_param_type_text(const AnalysisData& data, std::string_view type_name) {
  // Text without a secret is returned as written and is not sent through the parser and printer,
  // which could change its spelling. Otherwise a secret wrapper round number is shown as number.
  if (secrets_apply(data) || !resolve::is_embedded_secret_annotation(type_name)) return std::string(type_name);
  return without_secret_wrappers(annotations::parse_annotation_type(type_name)).to_text();
}

}  // namespace orvane::engine::analysis::queries
