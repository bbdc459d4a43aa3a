// References in one file: every range that names a symbol or a member of a table, and the
// shared counterpart of a file's own target for the workspace-wide search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct ReferenceTarget {
  struct Symbol {
    SymbolIndex symbol;
    std::string name;
    friend bool operator==(const Symbol&, const Symbol&) = default;
  };
  struct Member {
    TableIndex table;
    std::string name;
    friend bool operator==(const Member&, const Member&) = default;
  };
  std::variant<Symbol, Member> target;

  static ReferenceTarget symbol(SymbolIndex id, std::string name) { return {Symbol{id, std::move(name)}}; }
  static ReferenceTarget member(TableIndex table, std::string name) { return {Member{table, std::move(name)}}; }
  const Symbol* as_symbol() const { return std::get_if<Symbol>(&target); }
  const Member* as_member() const { return std::get_if<Member>(&target); }
  const std::string& name() const { return as_symbol() ? as_symbol()->name : as_member()->name; }
  friend bool operator==(const ReferenceTarget&, const ReferenceTarget&) = default;
};

// The ranges of the file that refer to the target, declarations only with
// `include_declaration`. `strict_globals` keeps a file-level `local` from matching a shared
// global of its name. Symbol ranges come sorted; member ranges in the order found.
std::vector<TextRange> references_to(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                     const ReferenceTarget& target, bool include_declaration, bool strict_globals);

// The store's counterpart of a file-level global (by name) or of a class member (by class
// name); none for a target that is already shared, a file-level `local`, or one without a
// counterpart.
std::optional<ReferenceTarget> shared_reference_target(const FileAnalysis& analysis, const ReferenceTarget& target);

// The target table is the candidate, its store class, or a direct parent or child of it.
bool tables_match(const FileAnalysis& analysis, TableIndex target, TableIndex candidate);

// The Name token is in the value list of the `local` statement that declares `symbol`.
bool in_own_local_statement(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, SymbolIndex symbol,
                            const syntax::SyntaxToken& token);

struct FieldAnnotationName {
  std::string name;
  TableIndex table;
  TextRange range;
  friend bool operator==(const FieldAnnotationName&, const FieldAnnotationName&) = default;
};
// The name of a `---@field` line of a class's doc comment.
std::optional<FieldAnnotationName> field_annotation_at_token(const FileAnalysis& analysis,
                                                             const syntax::SyntaxTree& tree,
                                                             const syntax::SyntaxToken& token);

struct ParamAnnotationName {
  std::string name;
  TextSize start = 0;  // relative to the comment's start
  TextSize end = 0;
  friend bool operator==(const ParamAnnotationName&, const ParamAnnotationName&) = default;
};
// The parameter a `---@param` comment names ("name?" as "name"); none for "self" and "...".
std::optional<ParamAnnotationName> param_annotation_name(std::string_view comment);

// The start of the first Name token `name` starting in [a, b].
std::optional<TextSize> find_name_token_in_range(const syntax::SyntaxTree& tree, TextSize a, TextSize b,
                                                 std::string_view name);

}  // namespace orvane::engine::analysis::queries
