// The versions of a symbol whose type is missing or `any`, shared by the rules that ask
// authors to annotate parameters, locals and globals.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// "has an unknown type" without a type; the `any` and `any?` phrases in the annotated or the
// plain wording; nullptr for any other type.
const char* untyped_phrase(const std::optional<core::ValueType>& type, bool annotated);

struct UntypedVersion {
  std::size_t version = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  const char* phrase = nullptr;
  friend bool operator==(const UntypedVersion&, const UntypedVersion&) = default;
};

// One entry per version worth reporting, in version order, over the name token the version
// defines (a loop variable's own name in its `for` list). `annotated` applies to version 0.
std::vector<UntypedVersion> collect_untyped_versions(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                     analysis::SymbolIndex symbol, std::string_view name,
                                                     bool annotated);

}  // namespace orvane::engine::diagnostics
