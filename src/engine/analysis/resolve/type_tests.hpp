// Type tests the resolver's narrowing and call steps share: whether a type can pass
// a guard's check, class matching, empty function stubs, event payload types and
// the generic bindings recorded for a call.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/event_payload.hpp"

namespace orvane::engine::analysis::resolve {

// Whether some value of `type` can pass the check (not nil, truthy, falsy, of a
// class, or a comparison with a number literal).
bool type_may_pass_check(const AnalysisData& data, const core::ValueType& type, const NarrowKind& check);

// Whether a value of `type` can be an instance of the named class (inheritance
// counts in either direction).
bool type_matches_class(const AnalysisData& data, const core::ValueType& type, std::string_view class_name);

// A Function of a record without parameters, returns, overloads or return flags.
bool is_empty_function_type(const AnalysisData& data, const core::ValueType& type);

// Collected types: empty function stubs give way to one plain `function` at the end.
void replace_empty_function_types(const AnalysisData& data, std::vector<core::ValueType>& types);

// The types of an event's payload parameters, memoised under the two keys.
std::vector<core::ValueType> event_payload_types(AnalysisContext& ctx, std::string_view key1, std::string_view key2,
                                                 std::span<const annotations::EventPayloadParam> params);

// The name-to-type bindings call resolution recorded for a call; none without any.
std::optional<BindingMap> call_binding_map(const AnalysisData& data, ExprId call);

}  // namespace orvane::engine::analysis::resolve
