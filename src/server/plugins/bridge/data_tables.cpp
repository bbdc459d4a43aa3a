// The data-table builders.
#include "server/plugins/bridge/data_tables.hpp"

#include <string_view>

#include "server/plugins/bridge/memory_guard.hpp"
#include "server/plugins/bridge/range_to_lua.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// The value on top goes under `key` of the table just below it.
void set_top_as(lua_State* L, const char* key) {
  // Expects the stack to end in table, value. Pushing the key gives table, value, key.
  lua_pushstring(L, key);
  // lua_rawset wants the key below the value, so the two are swapped. It then pops both and leaves
  // the table on top, ready for the next field.
  lua_insert(L, -2);
  lua_rawset(L, -3);
}

void set_text(lua_State* L, const char* key, std::string_view text) {
  // The explicit length lets the view hold NUL bytes or lack a terminator. Lua makes its own copy,
  // so the text need not outlive the call.
  lua_pushlstring(L, text.data(), text.size());
  set_top_as(L, key);
}

void set_range(lua_State* L, const char* key, syntax::TextRange range) {
  // The converted range has to end up as the single new value on top, since set_top_as stores
  // whatever lies there.
  range_to_lua(L, range.start, range.end);
  set_top_as(L, key);
}

void set_boolean(lua_State* L, const char* key, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  set_top_as(L, key);
}

// A string, number or boolean literal under `literal`; nil and no literal set nothing.
void set_literal(lua_State* L, const std::optional<query::LiteralValue>& literal) {
  if (!literal) return;
  switch (literal->kind) {
    case query::LiteralValue::Kind::String:
      return set_text(L, "literal", literal->text);
    case query::LiteralValue::Kind::Number:
      lua_pushnumber(L, literal->number);
      return set_top_as(L, "literal");
    case query::LiteralValue::Kind::Boolean:
      return set_boolean(L, "literal", literal->boolean);
    case query::LiteralValue::Kind::Nil:
      // A Lua table cannot hold nil as a value, so a nil literal looks to the script just like an
      // argument without a literal.
      return;
  }
}

// Leaves the finished array on top of the stack for the caller to store. No parameters give an
// empty table, not nil.
void push_event_params(lua_State* L, const std::vector<engine::annotations::EventPayloadParam>& params) {
  lua_createtable(L, 0, 0);
  int i = 0;
  for (const auto& param : params) {
    // At the deepest point the outer array, the declaration, this array, the entry, a value and
    // its key occupy six stack slots.
    lua_createtable(L, 0, 0);
    set_text(L, "name", param.name);
    set_text(L, "type_name", param.type_name);
    set_boolean(L, "nilable", param.nilable);
    if (param.description) set_text(L, "description", *param.description);
    // Lua arrays start at 1, hence the pre-increment. The call pops the entry and leaves the array
    // on top.
    lua_rawseti(L, -2, ++i);
  }
}

}  // namespace

void event_declarations_to_lua(lua_State* L, std::vector<query::PluginEventDecl> declarations,
                               query::PathToUri path_to_uri) {
  // The strings pushed below are copied into Lua, so the tables stay valid after this vector is
  // destroyed.
  const auto owned = std::move(declarations);
  // The callback leaves one value on the stack, the array of declarations in their given order.
  with_memory_limit_lifted(L, [&] {
    lua_createtable(L, 0, 0);
    int i = 0;
    for (const auto& declaration : owned) {
      lua_createtable(L, 0, 0);
      set_text(L, "type_name", declaration.type_name);
      set_text(L, "event_name", declaration.event_name);
      if (declaration.range) set_range(L, "range", *declaration.range);
      // `source_uri` is left out when there is no source, no converter, or no URI for the path;
      // the declaration itself is still listed.
      if (declaration.source && path_to_uri != nullptr) {
        if (const std::optional<std::string> uri = path_to_uri(*declaration.source)) set_text(L, "source_uri", *uri);
      }
      push_event_params(L, declaration.params);
      // The parameter array lies directly above its declaration here, which is the layout
      // set_top_as needs. Storing it uncovers the declaration for lua_rawseti.
      set_top_as(L, "params");
      lua_rawseti(L, -2, ++i);
    }
  });
}

// Leaves an array with one table per field. An entry's three keys are set unconditionally, so
// scripts can read them without a nil check.
void table_fields_to_lua(lua_State* L, std::vector<query::TableFieldDescription> fields) {
  const auto owned = std::move(fields);
  with_memory_limit_lifted(L, [&] {
    lua_createtable(L, 0, 0);
    int i = 0;
    for (const auto& field : owned) {
      lua_createtable(L, 0, 0);
      set_text(L, "name", field.name);
      set_range(L, "range", field.range);
      set_text(L, "value_kind", field.value_kind);
      lua_rawseti(L, -2, ++i);
    }
  });
}

// Array positions follow the argument order, the first argument at index 1. An argument without a
// usable literal still gets its entry, so later positions do not shift.
void arg_descriptions_to_lua(lua_State* L, std::vector<query::ArgDescription> args) {
  const auto owned = std::move(args);
  with_memory_limit_lifted(L, [&] {
    lua_createtable(L, 0, 0);
    int i = 0;
    for (const auto& arg : owned) {
      lua_createtable(L, 0, 0);
      set_range(L, "range", arg.range);
      set_text(L, "kind", arg.kind);
      set_literal(L, arg.literal);
      lua_rawseti(L, -2, ++i);
    }
  });
}

void param_comparisons_to_lua(lua_State* L, std::vector<query::ParamComparison> comparisons) {
  const auto owned = std::move(comparisons);
  with_memory_limit_lifted(L, [&] {
    lua_createtable(L, 0, 0);
    int i = 0;
    for (const auto& comparison : owned) {
      lua_createtable(L, 0, 0);
      set_range(L, "range", comparison.range);
      // May add no key at all; a comparison with nil then carries only its range.
      set_literal(L, comparison.literal);
      lua_rawseti(L, -2, ++i);
    }
  });
}

}  // namespace orvane::server::plugins::bridge
