// Signature help: the call the cursor is in, the signatures of its callee, the one that
// fits the arguments written so far, and the argument the cursor is on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct CallSignature {
  // "fun(" + parameters + ")", with "): " + the returns when there are any.
  std::string label;
  // The texts inside the label, one per shown parameter.
  std::vector<std::string> parameters;
  // One entry per parameter: its description, when it has one.
  std::vector<std::optional<std::string>> parameter_docs;
  // The function's documentation text; none for overloads and function shapes.
  std::optional<std::string> documentation;
  friend bool operator==(const CallSignature&, const CallSignature&) = default;
};

struct CallSignatures {
  // The function's own signature first, then its overloads in order.
  std::vector<CallSignature> signatures;
  std::optional<std::uint32_t> active_signature;
  // The argument list's commas that start before the offset.
  std::uint32_t active_parameter = 0;
  friend bool operator==(const CallSignatures&, const CallSignatures&) = default;
};

// None where no call with a known function or function shape holds the offset in its
// argument list.
std::optional<CallSignatures> signature_help_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                TextSize offset);

}  // namespace orvane::engine::analysis::queries
