// The call-initialised locals' kinds, read from their calls when first asked for.
#include "engine/annotations/call_local_kinds.hpp"

#include <utility>

#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

// Stores the call without reading it. Assigning a name again replaces its entry and drops any kind
// already worked out for the earlier call.
void CallLocalKinds::assign(std::string_view name, const syntax::SyntaxNode& call) {
  entries_.insert_or_assign(name, Entry{call, std::nullopt});
}

// Works out the kind on the first lookup and keeps it in the entry, so later lookups reuse it. The
// pointer refers to that entry, and assigning the same name again ends its use.
const FieldValueKind* CallLocalKinds::find(std::string_view name) const {
  if (entries_.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  const Entry& entry = it->second;
  if (!entry.kind) {
    // The context is needed only here: unknown names and kinds already worked out return without
    // it.
    platform::invariant(context_.has_value(), "call local kinds read before their context");
    CallValuePath callee_path = call_value_path(entry.call, *context_);
    entry.kind = value_kind::FunctionCall{std::move(callee_path.path), std::move(callee_path.first_string_argument),
                                          call_string_arguments(entry.call),
                                          call_argument_paths(entry.call, *context_)};
  }
  return &*entry.kind;
}

}  // namespace orvane::engine::annotations
