// Lua arrays of plain tables for the answers that are records: event declarations, the fields
// of a constructor, call arguments and parameter comparisons. Keys are set raw in a fixed order;
// an absent value sets no key. Each builder runs under the memory guard.
#pragma once

#include <lua.hpp>

#include <vector>

#include "server/plugins/query/calls.hpp"
#include "server/plugins/query/events.hpp"
#include "server/plugins/query/params.hpp"
#include "server/plugins/query/table_fields.hpp"

namespace orvane::server::plugins::bridge {

// {type_name, event_name, range?, source_uri?, params = {{name, type_name, nilable, description?}}}
void event_declarations_to_lua(lua_State* L, std::vector<query::PluginEventDecl> declarations,
                               query::PathToUri path_to_uri);
// {name, range, value_kind}
void table_fields_to_lua(lua_State* L, std::vector<query::TableFieldDescription> fields);
// {range, kind, literal?}
void arg_descriptions_to_lua(lua_State* L, std::vector<query::ArgDescription> args);
// {range, literal?}
void param_comparisons_to_lua(lua_State* L, std::vector<query::ParamComparison> comparisons);

}  // namespace orvane::server::plugins::bridge
