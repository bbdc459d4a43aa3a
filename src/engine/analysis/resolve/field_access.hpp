// The steps of a field read after the member type is known: generic instantiation
// through the receiver and the secret rule.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// The field type `field` read at `access` through `receiver`, instantiated by the
// bindings the receiver's single table gives it. `receiver_tables` are the table ids
// of the receiver's type. Keeps the access's entry of field_access_overrides in step.
core::ValueType instantiate_field_read(AnalysisContext& ctx, ExprId access, ExprId receiver,
                                       std::span<const TableIndex> receiver_tables, std::string_view name,
                                       core::ValueType field);

// `field` without its Secret wrappers when the secret context at `position` clears
// the receiver; otherwise as it is.
core::ValueType field_read_secret_rule(AnalysisContext& ctx, ExprId receiver, std::optional<TextSize> position,
                                       core::ValueType field);

}  // namespace orvane::engine::analysis::resolve
