// Test helper: backward parameter inference over a snippet, its records as text.
#pragma once

#include <string>
#include <string_view>

#include "engine/analysis/resolve/resolve_fixture.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::testing {

struct EvidenceRun {
  Resolved r;
  IdMap<SymbolIndex, ParamUseEvidence> evidence;

  // The record of the parameter named `name` as one line, "none" without one.
  std::string text_of(std::string_view name) const;
};

// The unannotated, untyped parameters other than self: the set type resolution passes.
IdSet<SymbolIndex> untyped_params(const AnalysisContext& ctx);

// One run of the pass over the built (`resolved` false) or resolved snippet.
EvidenceRun infer_evidence(std::string_view source, bool resolved = false, ResolveSetup setup = {});

std::string types_text(const std::vector<core::ValueType>& types);
std::string evidence_text(const ParamUseEvidence& evidence);

}  // namespace orvane::engine::analysis::testing
