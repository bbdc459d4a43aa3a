// The documentation model: the documented classes of a store with their parents, `@see`
// lines and members, every type already written as text, so the page writer reads nothing else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::doc {

enum class DocMemberKind : std::uint8_t {
  FieldKind = 0,     // a data field
  MethodKind = 1,    // a function whose first parameter is `self`, written with ":"
  FunctionKind = 2,  // any other function-valued member, written with "."
};

struct DocParam {
  std::string type_text;
  // Absent for a parameter whose symbol has no name (the pages write "...").
  std::optional<std::string> name;
  std::optional<std::string> description;
};

struct DocReturn {
  std::string type_text;
  std::optional<std::string> name;
  std::optional<std::string> description;
};

struct DocMember {
  std::string name;
  // Absent for a data field; present, perhaps empty, for a method or function.
  std::optional<std::vector<DocParam>> params;
  std::vector<DocReturn> returns;
  // A data field's type.
  std::optional<std::string> type_text;
  // "public" or "protected" from the collector.
  std::optional<std::string> visibility;
  std::optional<std::string> description;
  bool deprecated = false;
  DocMemberKind kind = DocMemberKind::FieldKind;
};

struct DocClassHeader {
  std::vector<std::string> parents;
  // "@see " + entry per `@see` entry, one per line; absent when there are none.
  std::optional<std::string> see_text;
};

struct DocClass {
  std::string name;
  // The collector makes exactly one; the pages read only the first.
  std::vector<DocClassHeader> headers;
  std::vector<DocMember> members;
};

// The documented classes of `store`, sorted by name in byte order. Without a filter a class is
// documented when it is defined in a file under `project_root` (compared component by
// component); with one, exactly the classes it names are, stub classes among them.
std::vector<DocClass> collect_doc_classes(const engine::analysis::model::PreResolvedGlobals& store,
                                          const std::filesystem::path& project_root,
                                          const std::optional<std::vector<std::string>>& class_filter);

bool select_doc_class(std::string_view class_name, const std::optional<std::vector<std::string>>& class_filter,
                      const engine::analysis::model::PreResolvedGlobals& store,
                      const std::filesystem::path& project_root);

// The function a field holds: the one its type names, else the function literal of its value
// expression; none for a data field.
std::optional<engine::analysis::model::FunctionIndex> member_function(
    const engine::analysis::model::FieldInfo& field, const engine::analysis::model::PreResolvedGlobals& store);

}  // namespace orvane::doc
