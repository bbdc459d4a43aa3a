// Call and type hierarchy over one analysed file: which function or class sits at an
// offset, what its item is called, which calls reach a function and which it makes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct CallItem {
  FunctionIndex function;  // shared ids address the store
  std::string name;
  friend bool operator==(const CallItem&, const CallItem&) = default;
};

// One call of a function found in a file: the calling function (none at the file's top
// level) and the call's byte range.
struct IncomingCall {
  std::optional<FunctionIndex> caller;
  TextSize start = 0;
  TextSize end = 0;
  friend bool operator==(const IncomingCall&, const IncomingCall&) = default;
};

struct OutgoingCall {
  FunctionIndex callee;
  std::string name;
  std::vector<TextRange> ranges;  // one per call, in the order found
  friend bool operator==(const OutgoingCall&, const OutgoingCall&) = default;
};

// The function named or held at the offset: a variable's first function-valued version,
// else the member the name there targets.
std::optional<CallItem> call_hierarchy_item_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                               TextSize offset);

// `Owner:name` (first parameter `self`) or `Owner.name` for a function defined as a member;
// any other name unchanged.
std::string call_item_detail(const FileAnalysis& analysis, FunctionIndex function, const std::string& name);

// The calls in the file that resolve to `target`, in expression order.
std::vector<IncomingCall> incoming_calls_in_file(const FileAnalysis& analysis, FunctionIndex target);

// The callees of a function's own body (nested functions' calls excluded), each once, in the
// order of their first call. A store function has no body here: none.
std::vector<OutgoingCall> outgoing_calls_of(const FileAnalysis& analysis, FunctionIndex function);
// The same for the function defined over `def` in this file (a store function whose recorded
// location is this file).
std::vector<OutgoingCall> outgoing_calls_within(const FileAnalysis& analysis, TextRange def);

// The class named in an annotation at the offset, else the last class a variable there held.
std::optional<std::string> type_hierarchy_item_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                  TextSize offset);

}  // namespace orvane::engine::analysis::queries
