// The passes of the declared-tables step of the stub-store build after the table globals
// and class globals: class field tables and function members, table bodies and value
// members, field writes; and the scratch tables they hand between them.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

// (owner path text, member name) with owned texts.
using OwnedTextPairSet = std::unordered_set<std::pair<std::string, std::string>, TextPairHash, TextPairEq>;

// Working sets of one run of the step; dropped with it when the step ends.
struct DeclaredTablesScratch {
  // (root, member) of every value member with an empty path assigned a call result.
  NamePairSet call_member_pairs;
  // (owner path text, member) of the function members met so far.
  OwnedTextPairSet declared_pairs;
  // (file, start, end) of a definition several owners publish, to its one function.
  std::map<std::tuple<std::string, std::uint32_t, std::uint32_t>, FunctionIndex> definition_functions;
  // Anonymous tables a value member's constructor was merged into or created.
  model::IdSet<TableIndex> merged_tables;
  // (class, field) pairs the class declarations declare themselves.
  NamePairSet class_field_pairs;
  // Class name to its first declaration.
  model::StringMap<const annotations::ClassDeclaration*> first_declarations;
};

// Class fields declared as tables get their tables, filled from the constructor entries.
void fill_class_field_tables(StubStoreBuilder& builder, BuildContext& context);

// Every function member becomes a function, a literal holding it and a field of its owner; a
// redeclared member gains an overload or is marked.
void register_function_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                               BuildContext& context, DeclaredTablesScratch& scratch);

// Table globals get their constructor entries; value and reference members their fields.
void register_table_bodies(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                           const BuildContext& context, DeclaredTablesScratch& scratch);

// Writes below globals recorded without a value land as untyped fields of the receiving table.
void register_stub_field_writes(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals);

}  // namespace orvane::engine::pre_globals
