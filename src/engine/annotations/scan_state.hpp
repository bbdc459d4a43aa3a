// ScanState: the working state of one global declaration scan, shared by its phases, and the phases.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/call_local_kinds.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/file_string_constants.hpp"
#include "engine/annotations/function_locals.hpp"
#include "engine/annotations/keyed_fields.hpp"
#include "engine/annotations/member_walk.hpp"
#include "engine/annotations/scan_context.hpp"
#include "engine/annotations/scan_names.hpp"
#include "engine/annotations/string_keys.hpp"
#include "engine/annotations/scan_node_index.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// What several phases read of one statement of `file_statements`: a `local` statement's names,
// an assignment's targets, and the values of either (indexes into the state's flat lists).
struct StatementParts {
  std::uint32_t names_begin = 0;
  std::uint32_t names_count = 0;  // `local`: its NameList's names; assignment: its targets
  std::uint32_t values_begin = 0;
  std::uint32_t values_count = 0;  // the value list's expressions
  // Values before the first child of the value list that is no expression.
  std::uint32_t leading_values = 0;
  bool has_names = false;   // a NameList (`local`) or VariableList (assignment) child
  bool has_values = false;  // an ExpressionList child
};

// Every map of the scan lives here, created empty and filled by one phase each; later phases
// only read what earlier ones built, and an insert under an existing key replaces the value
// unless a phase says otherwise. Keys are views into the tree's text. Nothing outlives the scan.
struct ScanState {
  ScanState(const syntax::SyntaxTree& tree, syntax::SyntaxNode root, const std::optional<std::filesystem::path>& path,
            bool no_implicit_protected, const GlobalCreators& global_creators);
  ScanState(const ScanState&) = delete;
  ScanState& operator=(const ScanState&) = delete;

  // Every map below allocates from here; nothing is freed before the scan ends.
  std::pmr::monotonic_buffer_resource arena{64 * 1024};

  // Entry.
  const syntax::SyntaxTree& tree;
  syntax::SyntaxNode scan_root;
  SharedPath source_path;
  bool implicit_protected = true;  // a leading `_` makes a member protected
  const GlobalCreators& global_creators;

  // Prepass.
  std::optional<std::string_view> addon_ns_var;
  std::vector<syntax::Statement> file_statements;  // outside function bodies, in source order
  std::vector<StatementParts> statement_parts;     // one per file statement
  // Indices of the file statements of one kind, ascending: the loops that read one kind go
  // through these rather than past every statement.
  std::vector<std::uint32_t> local_statements;     // `local` statements
  std::vector<std::uint32_t> assign_statements;    // assignments
  std::vector<std::uint32_t> function_statements;  // function statements, `local function` included
  FileStringConstants string_constants;

  // Local declaration pass.
  // The class a file statement declares, by statement index, for the statements the pass read:
  // the nested walk asks the same of every assignment and reuses these answers.
  struct StatementClass {
    bool read = false;
    std::optional<std::string> name;
  };
  std::vector<StatementClass> statement_classes;
  NameSet reassigned_names{&arena};
  // Every name a file-level `local` statement or local function declares, with the start of its
  // first declaration: the one list of the file's declared locals.
  NameMap<syntax::TextSize> local_first_decl{&arena};
  NameMap<syntax::TextSize> call_initialised_locals{&arena};
  NameSet constructed_class_locals{&arena};
  NameSet table_locals{&arena};
  NameMap<syntax::SyntaxNode> local_table_constructors{&arena};
  NameSet function_locals{&arena};
  NameMap<FieldValueKind> local_literal_kinds{&arena};
  NameMap<AnnotationType> local_literal_types{&arena};
  NameMap<AnnotationType> local_type_annotations{&arena};
  NameMap<std::string> local_type_names{&arena};
  NameMap<std::string> local_classes{&arena};
  NameMap<std::string> class_constructor_names{&arena};
  NameMap<std::string> local_name_aliases{&arena};

  // Local aliases and local copies of globals.
  NameMap<PathAliasEntry> local_path_aliases{&arena};
  NameMap<GlobalCopyEntry> local_global_copies{&arena};

  // File-level facts.
  StringKeyMap<AnnotationType> function_return_types;  // dotted path of a global function
  // File-level locals declared without a value (`local a, b`); with `local_first_decl`, every
  // file-level local: the union is asked for, never built.
  NameSet locals_without_value{&arena};
  NameSet cached_global_names{&arena};
  NameMap<AnnotationType> call_result_types{&arena};
  NameMap<std::string> call_root_names{&arena};
  CallLocalKinds call_value_kinds{&arena};
  NameMap<KeyedFields> table_field_assignments{&arena};
  // The file's local functions by name (a later one replaces), each record built when first
  // asked for through `local_function_record`: most are never looked up.
  struct LocalFunction {
    syntax::SyntaxNode function;   // the definition, or the function value of a `local` statement
    syntax::SyntaxNode annotated;  // the statement its doc block stands above
    std::optional<ExternalGlobal> record;
  };
  NameMap<LocalFunction> local_function_records{&arena};
  // Set when the maps above are complete; from then on a table local's kind is kept once asked.
  bool file_facts_done = false;
  mutable NameMap<FieldValueKind> table_local_kinds{&arena};

  // The output list.
  std::vector<ExternalGlobal> globals;

  // Top-level pass and the member walk.
  MemberWalkState member_walk;
  // Function records defined on a table local, per local name, until the table is published
  // (publishing spends them).
  StringKeyMap<std::vector<ExternalGlobal>> table_local_members;
  // Member names of two-segment file-level members of the add-on namespace table.
  StringKeySet namespace_member_names;
  // The constructed-class local that roots the statement being handled, and the length of
  // `globals` when it was set: stamped onto the records appended since, before the next statement.
  std::optional<std::string> pending_owner_label;
  std::size_t pending_label_start = 0;

  // Function-body locals and the value kind of each call local, in the same order; a kind is
  // read from its call through `local_value_kind` when first asked for.
  FunctionLocals local_bindings;
  std::vector<std::optional<FieldValueKind>> local_value_kinds;
  // The function definitions and assignments the same walk met, in pre-order: the nested walk's nodes.
  std::vector<DeclarationSite> declaration_sites;

  // Views over the maps above.
  ScanContext context() const;
  ValueKindContext value_kind_context() const;
  ScanMaps scan_maps() const;
  CallValueContext call_value_context() const;

  // The parts of file statement `i`.
  std::span<const std::string_view> local_names(std::size_t i) const;
  std::span<const syntax::SyntaxNode> targets(std::size_t i) const;
  std::span<const syntax::AstExpr> values(std::size_t i) const;
  // How many names the file's `local` statements declare, all together.
  std::size_t local_name_count() const noexcept { return part_names_.size(); }

  // Which subtrees hold functions or assignments, for the whole-tree walks; built on first need.
  const ScanNodeIndex& node_index();

  // The doc-comment block above a statement, read once per scan. Most statements have none
  // or were asked about just before: those answers are in line.
  const AnnotationBlock& annotation_block(const syntax::SyntaxNode& statement) {
    const std::uint32_t index = statement.index();
    if (last_statement_ == index) return *last_block_;
    if (index < comment_runs_.size() && comment_runs_[index] == CommentRun::None) {
      last_statement_ = index;
      return *(last_block_ = &kEmptyBlock);
    }
    return read_annotation_block(statement);
  }

  // The statement has no comment near it (`comments_near`), so none above it: its block is empty.
  void note_no_comment_run(const syntax::SyntaxNode& statement);

  // The value kind of the function-body call local `index` (an index into
  // `local_bindings.call_locals`), read from its call on first need.
  const FieldValueKind& local_value_kind(std::uint64_t index);
  // The record of the local function `name` (none for another name), built on first need.
  const ExternalGlobal* local_function_record(std::string_view name);

 private:
  friend void read_statement_parts(ScanState& state);
  static const AnnotationBlock kEmptyBlock;
  const AnnotationBlock& read_annotation_block(const syntax::SyntaxNode& statement);
  std::vector<std::string_view> part_names_;
  std::vector<syntax::SyntaxNode> part_targets_;
  std::vector<syntax::AstExpr> part_values_;
  std::pmr::unordered_map<std::uint32_t, AnnotationBlock> blocks_{&arena};
  std::optional<ScanNodeIndex> node_index_;
  // What is known of each statement's comment run above, by node index: phases ask about the
  // same statements, and the run test costs more than the lookup.
  enum class CommentRun : std::uint8_t { Unknown, None, Parsed };
  std::vector<CommentRun> comment_runs_;
  // The last statement asked about: phases ask twice in a row for the same one.
  std::optional<std::uint32_t> last_statement_;
  const AnnotationBlock* last_block_ = nullptr;
};

// Asked for once per statement by most phases: in line.
inline std::span<const std::string_view> ScanState::local_names(std::size_t i) const {
  const StatementParts& p = statement_parts.at(i);
  if (file_statements[i].kind() != syntax::Statement::Kind::LocalAssign) return {};
  return std::span<const std::string_view>(part_names_).subspan(p.names_begin, p.names_count);
}
inline std::span<const syntax::SyntaxNode> ScanState::targets(std::size_t i) const {
  const StatementParts& p = statement_parts.at(i);
  if (file_statements[i].kind() != syntax::Statement::Kind::Assign) return {};
  return std::span<const syntax::SyntaxNode>(part_targets_).subspan(p.names_begin, p.names_count);
}
inline std::span<const syntax::AstExpr> ScanState::values(std::size_t i) const {
  const StatementParts& p = statement_parts.at(i);
  return std::span<const syntax::AstExpr>(part_values_).subspan(p.values_begin, p.values_count);
}

// A record made straight into the list's new element: `globals.emplace_back(BuiltBy{make})` runs
// `make` in the element's storage, where a record built aside would be moved in after.
template <class Make>
struct BuiltBy {
  const Make& make;
  operator std::invoke_result_t<const Make&>() const { return make(); }  // NOLINT: converts by design
};
// Spelled out: clang 14 deduces no aggregate's arguments.
template <class Make>
BuiltBy(const Make&) -> BuiltBy<Make>;

// The phases of `scan_globals`, in their order. Each reads what the earlier ones built.
void run_prepass(ScanState& state);                       // namespace variable, statements, constants
void read_statement_parts(ScanState& state);              // the prepass's reading of statement parts
void run_local_declaration_pass(ScanState& state);        // what the file's locals are
void run_alias_pass(ScanState& state);                    // local aliases and local copies of globals
void run_file_level_facts(ScanState& state);              // return types, name sets, call locals, fields,
                                                          // local functions; `globals` from creator calls
void run_top_level_pass(ScanState& state);                // declarations at file level
void copy_table_local_members(ScanState& state);          // members of table locals under their aliases
void build_function_body_locals(ScanState& state);        // locals of function bodies and their kinds
void run_nested_walk(ScanState& state);                   // declarations inside function bodies
void run_template_records_pass(ScanState& state);         // members of function-body locals copied out

}  // namespace orvane::engine::annotations
