// Whether a class field of the workspace store is still open for the types its writer files give it.
#pragma once

#include <string_view>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::deferred {

// The store holds only a placeholder for the field's value: no type and a constant of `any`
// or an id-less table; the type `any`; or an undeclared carried-over table type whose table
// is id-less, a store class or a store table open to methods. The IR build asks it too.
bool value_is_open(const model::FieldInfo& field, const model::PreResolvedGlobals& store);

// Field `name` of class `class_name` takes its type from the files that write it, rather than
// from its declaration, its annotated class or the concrete function it already holds.
bool wants_writer_type(const model::FieldInfo& field, const model::PreResolvedGlobals& store,
                       std::string_view class_name, std::string_view name);

// Field `name` of global table `table` lives in an unnamed string-keyed table of `any` values
// that no file other than `writer` fills.
bool is_open_dictionary_field(const model::PreResolvedGlobals& store, std::string_view table, std::string_view name,
                              std::string_view writer);

}  // namespace orvane::engine::analysis::deferred
