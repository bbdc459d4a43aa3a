// Types of argument paths and call results while the stub store is built: a path's declared
// type or class table, and the type a call-valued member takes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/pre_globals/global_paths.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

// The path context over the builder's store and its table globals.
GlobalPathContext path_context_of(const StubStoreBuilder& builder);

// The type the path resolves to, or the class table a one-segment path names; else none.
std::optional<core::ValueType> argument_path_type(const StubStoreBuilder& builder, std::span<const std::string> path);

// The type of a member assigned `call`: the call's return type, else the class the call's
// name argument names, else the class named like the member; else none.
std::optional<core::ValueType> call_value_type(const StubStoreBuilder& builder,
                                               const annotations::value_kind::FunctionCall& call,
                                               std::string_view member_name);

}  // namespace orvane::engine::pre_globals
