// Declaration records (classes, aliases, events) and the per-file index of doc-comment declarations.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/boxed_table.hpp"
#include "core/boxed_vector.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/event_payload.hpp"
#include "engine/annotations/member_range_map.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

// One argument of a constructor call: the string literal's content and the argument's range.
struct CallArgument {
  std::string text;
  syntax::TextRange range;
  friend bool operator==(const CallArgument&, const CallArgument&) = default;
};

struct ConstructorCall {
  std::vector<std::string> callee_path;
  std::vector<CallArgument> arguments;
  friend bool operator==(const ConstructorCall&, const ConstructorCall&) = default;
};

// The lists and tables few classes fill are boxed (one pointer while empty): every indexed
// file's class records stay in the server's tables for as long as the file is indexed.
struct ClassDeclaration {
  std::string name;
  std::vector<std::string> generic_names;
  core::BoxedVector<std::optional<std::string>> generic_constraints;
  std::vector<std::string> parents;  // type texts as written
  std::vector<FieldDoc> members;
  core::BoxedVector<AccessorDoc> accessors;
  std::vector<OverloadSig> overloads;
  std::vector<GenericDoc> generics;
  core::BoxedVector<std::string> constructor_names;
  core::BoxedVector<std::pair<std::string, std::vector<std::string>>> related_names;
  core::BoxedVector<std::vector<std::string>> correlated;
  core::BoxedVector<std::string> see_also;
  core::BoxedVector<std::string> secret_when_names;
  core::BoxedVector<std::string> name_list_a;
  core::BoxedVector<std::string> name_list_b;
  core::BoxedVector<std::string> name_list_c;
  std::optional<std::filesystem::path> origin;
  std::optional<std::string> description;
  std::optional<ConstructorCall> constructor_call;
  core::BoxedTable<std::unordered_map<std::string, std::string>> text_map;
  MemberRangeMap member_ranges;
  core::BoxedTable<std::unordered_map<std::string, std::filesystem::path>> member_origins;
  std::unordered_set<std::string> declared_field_names;
  core::BoxedTable<std::unordered_map<std::string, std::string>> member_values;
  core::BoxedTable<std::unordered_map<std::string, std::string>> field_descriptions;
  core::BoxedTable<std::unordered_set<std::string>> name_set;
  core::BoxedTable<std::unordered_set<std::string>> annotated_members;
  core::BoxedTable<std::unordered_set<std::string>> function_members;
  core::BoxedTable<std::unordered_set<std::string>> untyped_members;
  core::BoxedTable<std::unordered_set<std::string>> inferred_members;
  core::BoxedTable<std::unordered_map<std::string, syntax::TextRange>> range_map;
  std::optional<syntax::TextRange> class_line;
  bool is_enum = false;
  bool enum_is_key = false;
  friend bool operator==(const ClassDeclaration&, const ClassDeclaration&) = default;
};

struct AliasDeclaration {
  std::string name;
  std::vector<std::string> generic_names;
  std::vector<std::optional<std::string>> generic_constraints;
  std::optional<std::filesystem::path> origin;
  AnnotationType typ;
  std::optional<syntax::TextRange> alias_line;
  bool opaque = false;
  bool case_insensitive = false;
  friend bool operator==(const AliasDeclaration&, const AliasDeclaration&) = default;
};

struct EventDeclaration {
  std::string name;  // the event type's name
  std::optional<std::string> event;
  std::vector<EventPayloadParam> payload;
  std::vector<SecretWhenDoc> secret_when;
  std::optional<std::string> description;
  std::optional<std::filesystem::path> origin;
  std::optional<syntax::TextRange> event_line;
  friend bool operator==(const EventDeclaration&, const EventDeclaration&) = default;
};

// What one file declares in doc comments alone.
struct FileAnnotationIndex {
  std::vector<ClassDeclaration> classes;
  std::vector<AliasDeclaration> aliases;
  std::vector<EventDeclaration> events;
  std::unordered_set<std::string> callable_classes;
  bool is_meta = false;
  friend bool operator==(const FileAnnotationIndex&, const FileAnnotationIndex&) = default;
};

// One comment token of a declaration group: its exact text and range.
struct CommentLine {
  std::string_view text;
  syntax::TextRange range;
};

// Turns one group of doc-comment lines into declaration records appended to `index`.
void build_block_declarations(std::span<const CommentLine> lines, std::optional<syntax::TextRange> declaring_line,
                              std::optional<syntax::TextRange> alias_line,
                              std::optional<syntax::TextRange> event_line, FileAnnotationIndex& index);

}  // namespace orvane::engine::annotations
