// The per-file step of the return-type inference: the signatures of one UI-source
// file's wanted global functions and utility-table methods.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "platform/regex.hpp"
#include "stub_gen/framexml/inference_collections.hpp"

namespace orvane::stub_gen {

// Shared read-only by every file of one run.
struct ReturnInferenceContext {
  platform::Regex definition_prefilter{"(?m)^function [A-Z]"};
  platform::Regex dotted_assignment{R"(^[A-Z]\w+(?:\.\w+)*\s*=\s)"};
  engine::analysis::model::StoreRef store;
  const NameSet& global_functions;
  const NameSet& utility_tables;
};

using SignatureRows = std::vector<std::pair<std::string, InferredSignature>>;

// The global functions first (in no fixed order: their names are unique), then the
// utility-table methods in function order. An unreadable file, or one without a line
// starting "function " and a capital, gives no rows and is not analysed.
SignatureRows infer_file_return_signatures(const ReturnInferenceContext& context, const std::filesystem::path& path);

// The same step over a text already read (the path plays no part in the analysis).
SignatureRows infer_text_return_signatures(const ReturnInferenceContext& context, std::string_view text);

}  // namespace orvane::stub_gen
