// Built names: classes that builder code names by a string argument (`---@built-name N`),
// their fields added by builder methods (`---@builds-field`) and their `built:X` parents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/class_call_chains.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/scan_index.hpp"
#include "syntax/text_range.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A `---@builds-field` method.
struct FieldBuilder {
  std::vector<GenericDoc> generics;
  std::vector<ParamInfo> params;
  AnnotationType field_type;
  ArgPosition name_param = 0;  // 1-based
  friend bool operator==(const FieldBuilder&, const FieldBuilder&) = default;
};

// Dotted path or table name keyed; lookups only, never walked for output.
struct BuiltNameIndex {
  std::unordered_map<std::string, ArgPosition> name_param_by_path;
  std::unordered_map<std::string, std::string> builder_by_path;
  std::unordered_map<std::string, FieldBuilder> field_builders;
  std::unordered_map<std::string, std::string> parent_by_builder;
};

// One function's declared returns: dotted path, last name, declared types (borrowed).
struct ReturnRecord {
  std::string path;
  std::string_view leaf;
  const std::vector<AnnotationType>* returns = nullptr;
};

// Pulls the return records of workspace globals that declare return types, have a dotted
// path and carry no `---@built-name`.
class WorkspaceReturnsWithoutBuiltName {
 public:
  explicit WorkspaceReturnsWithoutBuiltName(GlobalRefs globals) : globals_(globals) {}
  std::optional<ReturnRecord> next();

 private:
  GlobalRefs globals_;
  std::size_t position_ = 0;
};
inline WorkspaceReturnsWithoutBuiltName workspace_returns_without_built_name(GlobalRefs globals) {
  return WorkspaceReturnsWithoutBuiltName(globals);
}

// Stub globals first, then the workspace's; a later global replaces an earlier one except
// where a map keeps the first.
BuiltNameIndex collect_built_names(const StubScanIndex& stub_index, GlobalRefs globals);
std::unordered_map<std::string, ArgPosition> collect_name_param_by_path(const StubScanIndex& stub_index,
                                                                        GlobalRefs globals);
// Builder table (the root table of a member with `---@built-name`) -> its naming index.
std::unordered_map<std::string, ArgPosition> built_name_param_by_table(const StubScanIndex& stub_index,
                                                                       GlobalRefs globals);

// One class declaration per class name that a builder chain of the file names with a string
// literal, in the order of the statements that first build each name (function bodies are
// not entered). `node` is the file's root block; `statements`, when given, is
// `flatten_block_statements` of it, shared with the file's other scans, and `calls`, when
// given with them, is `match_built_name_calls` of those statements (read only when matched
// against keys equal to the index's).
std::vector<ClassDeclaration> apply_built_names(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                const BuiltNameIndex& index, bool implicit_protected_prefix,
                                                const std::vector<syntax::Statement>* statements = nullptr,
                                                const BuiltNameCalls* calls = nullptr);
// `collect_built_names`, then `apply_built_names`.
std::vector<ClassDeclaration> scan_built_name(const syntax::SyntaxTree& tree, std::uint32_t node,
                                              const StubScanIndex& stub_index, GlobalRefs globals,
                                              bool implicit_protected_prefix);

// Appends the fields that the field-builder calls of the chain add, the outermost call first.
void collect_built_fields(const syntax::SyntaxNode& call, std::string_view builder,
                          const std::unordered_map<std::string, FieldBuilder>& builders, std::vector<FieldDoc>& fields,
                          MemberRangeMap& sites, bool implicit_protected_prefix);

// Simple names of the map replaced inside unions, intersections, arrays, non-nil wrappers and
// generic arguments; other variants are copied unchanged.
AnnotationType substitute_generic_names(const AnnotationType& type,
                                        const std::unordered_map<std::string, std::string>& names);

}  // namespace orvane::engine::annotations
