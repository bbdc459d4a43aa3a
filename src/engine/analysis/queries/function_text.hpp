// The inline "fun(...)" text of a function: its parameter texts (annotation preferred,
// inferred types otherwise) and its return texts (self, annotated, or inferred).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/annotation_names.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

// A copy with every bound name replaced by its bound type's text at depth 1.
annotations::AnnotationType substitute_bound_generics(const AnalysisData& data,
                                                      const annotations::AnnotationType& annotation,
                                                      const GenericBindings& bindings);

// A raw return annotation with bound names replaced by their types.
std::string return_annotation_text(const AnalysisData& data, const annotations::AnnotationType& annotation,
                                   const GenericBindings& bindings);

// The parameter's annotation as text; none when it has none, names an unknown type, or is empty.
std::optional<std::string> param_annotation_text(const AnalysisData& data, const model::Function& function,
                                                 std::size_t index, const GenericBindings* bindings = nullptr);

// One parameter as the function text writes it: its name, "?" when optional and its
// annotation admits no nil, then ": " and the annotation's text, else its version's type
// (nil left out when marked) at depth + 1.
std::string function_param_text(const AnalysisData& data, const model::Function& function, std::size_t index,
                                std::uint64_t depth, const GenericBindings* bindings = nullptr);

// A raw return annotation (vararg wrapper removed) that is a parameterised name, with the
// bindings substituted; none when it is another form, names an unknown type, or writes as
// "" or "?".
std::optional<std::string> generic_return_annotation_text(const AnalysisData& data, const model::Function& function,
                                                          std::size_t index, const GenericBindings* bindings = nullptr);

// The hover block of a function: "function " + name + its parameters (one a line when the
// header is long), its returns after "\n  -> ", one header per overload, and the return cases
// of its return-only overloads. With `method` set a leading self parameter is left out.
std::string function_block_text(const AnalysisData& data, FunctionIndex id, std::string_view name, bool method,
                                const GenericBindings* bindings = nullptr);

// The return texts of a function without return annotations, at the depth given.
std::vector<std::string> inferred_return_texts(const AnalysisData& data, FunctionIndex id, std::uint64_t depth);

}  // namespace orvane::engine::analysis::queries
