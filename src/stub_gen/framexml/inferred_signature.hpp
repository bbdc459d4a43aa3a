// One analysed function turned into the parameter names, return texts and generic
// bindings that InferredReturns.lua declares for it.
#pragma once

#include <optional>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "stub_gen/framexml/inference_collections.hpp"

namespace orvane::stub_gen {

// Nothing when the function says nothing useful: no return text, only "any"/"nil"/"?"
// pieces, or a T<digits> return that no declared generic and named parameter carries.
// `table_name`: the owner path of a dot definition, so that a returned plain table
// shaped as that class is written as the class.
std::optional<InferredSignature> infer_function_signature(const engine::analysis::FileAnalysis& analysis,
                                                          engine::analysis::model::FunctionIndex function,
                                                          std::optional<std::string_view> table_name);

// True when some piece of `text`, cut at "|" and "&" and trimmed, is other than "any",
// "nil" and "?" (an empty piece counts as telling); "any?" and "nil?" tell nothing either.
bool return_text_is_informative(std::string_view text);

}  // namespace orvane::stub_gen
