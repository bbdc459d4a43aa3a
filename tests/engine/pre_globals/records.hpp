// Test helper: class declarations, scanned globals and fields made by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::pre_globals::testing {

using annotations::AnnotationType;
using annotations::ClassDeclaration;
using annotations::ExternalGlobal;
using annotations::FieldValueKind;

// Makes the input records that the tests hand to the code under test, with type texts run through
// the real annotation parser. The functions that return an ExternalGlobal differ in the kind they
// set and go through global_of, except from_file, which takes a finished global and stamps a
// source position on it. Store fields with a value need a TestStoreBuilder, because the field
// holds only a reference to an expression that the builder owns. Value kinds made at the end serve
// as arguments to value_global and field_member.
inline AnnotationType type(std::string_view text) { return annotations::parse_annotation_type(text); }

// A class with parent type texts and fields (name, type text).
inline ClassDeclaration declare_class(std::string name, std::vector<std::string> parents = {},
                                      std::vector<std::pair<std::string, std::string>> fields = {}) {
  ClassDeclaration d;
  d.name = std::move(name);
  d.parents = std::move(parents);
  for (auto& [field, text] : fields) {
    // The name goes into the set of declared names as well as into the member list, so a test that
    // adds a member by hand has to update both.
    d.declared_field_names.insert(field);
    d.members.push_back({field, type(text), annotations::VISIBILITY_PUBLIC});
  }
  return d;
}

// Everything but name and kind keeps its default; tests set parameters, types and flags on the
// result.
inline ExternalGlobal global_of(std::string name, annotations::GlobalKind kind) {
  ExternalGlobal g;
  g.name = std::move(name);
  g.kind = std::move(kind);
  return g;
}
inline ExternalGlobal value_global(std::string name, FieldValueKind value) {
  return global_of(std::move(name), annotations::global_kind::Value{std::move(value)});
}
inline ExternalGlobal table_global(std::string name, std::vector<annotations::ScannedField> fields = {}) {
  ExternalGlobal g = global_of(std::move(name), annotations::global_kind::Table{});
  // The kind itself carries no fields. They sit in the working part of the record, which is
  // reached for writing through edit_working().
  g.edit_working().table_fields = std::move(fields);
  return g;
}
inline ExternalGlobal field_member(std::string name, std::vector<std::string> path, std::string member,
                                   FieldValueKind value) {
  return global_of(std::move(name), annotations::global_kind::Field{std::move(path), std::move(member), std::move(value)});
}
// Unlike field_member, this kind has no place for the assigned value.
inline ExternalGlobal member_write(std::string name, std::vector<std::string> path, std::string member) {
  return global_of(std::move(name), annotations::global_kind::Member{std::move(path), std::move(member)});
}
inline ExternalGlobal method_member(std::string name, std::vector<std::string> path, std::string member) {
  // The last flag of Method is fixed to false; a test that needs true builds the kind itself and
  // passes it to global_of.
  return global_of(std::move(name), annotations::global_kind::Method{std::move(path), std::move(member), false});
}
// Takes and returns the global by value, so it can wrap another helper, as in
// from_file(value_global("g", call_value()), "a.lua").
inline ExternalGlobal from_file(ExternalGlobal g, std::string path, syntax::TextSize start = 1,
                                syntax::TextSize end = 5) {
  g.source_path = std::move(path);
  g.decl_start = start;
  g.decl_end = end;
  return g;
}

// A field valued by a new store expression, with a declared type when given.
inline analysis::model::FieldInfo valued(analysis::testing::TestStoreBuilder& b, analysis::model::Expr value,
                                         std::optional<core::ValueType> type = {}) {
  analysis::model::FieldInfo f;
  // The expression is added to `b`, so the field fits only a store built from that same builder.
  f.value_expr = b.expr(std::move(value));
  f.ty = std::move(type);
  return f;
}
// A field valued by a constant of `type`.
inline analysis::model::FieldInfo constant_field(analysis::testing::TestStoreBuilder& b, core::ValueType type) {
  // The type lives in the constant expression and `ty` stays empty, the reverse of typed_field.
  return valued(b, analysis::model::Expr::Constant{std::move(type)});
}
// A field with only a declared type.
inline analysis::model::FieldInfo typed_field(std::optional<core::ValueType> type) {
  analysis::model::FieldInfo f;
  f.ty = std::move(type);
  return f;
}

// A call to `Make` with its other parts empty gives a global a value without adding any annotation
// to it.
inline FieldValueKind call_value() { return annotations::value_kind::FunctionCall{{"Make"}, {}, {}, {}}; }
inline FieldValueKind string_value(std::string text) { return annotations::value_kind::String{std::move(text)}; }
inline FieldValueKind number_value(std::string text) { return annotations::value_kind::Number{std::move(text)}; }
inline FieldValueKind table_value(std::vector<annotations::TableFieldKind> entries = {}) {
  return annotations::value_kind::Table{std::move(entries)};
}

}  // namespace orvane::engine::pre_globals::testing
