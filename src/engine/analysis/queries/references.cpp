// The token walks visit every token once and compare text only for tokens of the name's
// length. Call facts are read in call-expression id order, never the map's order.
#include "engine/analysis/queries/references.hpp"

#include <algorithm>
#include <cctype>

#include "core/path_key.hpp"

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/name_token_range.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "syntax/local_declaration.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxToken;

// Both levels are needed: the token must sit directly in a Field, and that Field directly in a
// TableConstructor. A name nested deeper in the field's value has another node as parent and is
// not a key.
bool is_constructor_key(const SyntaxToken& token) {
  const syntax::SyntaxNode parent = token.parent();
  if (parent.kind() != SyntaxKind::Field) return false;
  const std::optional<syntax::SyntaxNode> outer = parent.parent();
  return outer && outer->kind() == SyntaxKind::TableConstructor;
}

// The text inside a string literal's delimiters. A range that is exactly one String token
// gives that token's content, escapes and all; otherwise the delimiters are taken to be of
// equal length around the value.
std::optional<TextRange> unquoted_range(const syntax::SyntaxTree& tree, TextRange range, std::size_t value_len) {
  const syntax::TokenAtOffset at = tree.token_at_offset(range.start);
  if (!at.is_none()) {
    // When the offset falls on the border of two tokens, the right one is the token that starts
    // there, so it is the one compared with the range.
    const SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
    const TextRange tr = token.text_range();
    if (token.kind() == SyntaxKind::String && tr == range) {
      const std::string_view text = token.text();
      if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"')) {
        // An unterminated literal has no closing quote to cut, so only its start moves. A closed
        // 'abc' at 10..15 gives 11..14, while an unclosed 'abc at 10..14 gives 11..14 as well.
        return TextRange{range.start + 1, text.back() == text.front() ? range.end - 1 : range.end};
      }
      if (text.size() >= 2 && text.front() == '[') {
        std::size_t open = 1;
        while (open < text.size() && text[open] == '=') ++open;
        // For [==[abc]==] at 20..31 the scan stops at index 3, so opener and closer are 4 each and
        // the result is 24..27. The size check below keeps the two cuts from overlapping in a
        // short token.
        if (open < text.size() && text[open] == '[') {
          const TextSize opener = static_cast<TextSize>(open + 1);
          const TextSize closer = static_cast<TextSize>(open + 1);  // "]", the same "=" run, "]"
          if (text.size() >= opener + closer) return TextRange{range.start + opener, range.end - closer};
        }
      }
    }
  }
  // Splits the surplus width evenly between both sides: a range 10..17 around a value of 3 bytes
  // has 4 left over, so 2 go from each end and 12..15 remains. A value longer than the range cuts
  // nothing.
  const std::size_t width = range.end - range.start;
  const TextSize q = width < value_len ? 0 : static_cast<TextSize>((width - value_len) / 2);
  if (range.start + q > range.end - q) return std::nullopt;
  return TextRange{range.start + q, range.end - q};
}

// Callers look each id up again with find and use the result unchecked. That holds because the ids
// come from this same map, so a caller must not change the map while it walks them.
std::vector<ExprId> resolved_call_ids(const FileAnalysis& analysis) {
  std::vector<ExprId> ids;
  ids.reserve(analysis.calls.resolved_calls.size());
  for (const auto& [id, call] : analysis.calls.resolved_calls) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Null means that the expression has no known string value, or that its id is global and so does
// not belong to this file's map. The pointer refers into the analysis and lives no longer than it.
const std::string* string_value_of(const FileAnalysis& analysis, ExprId expr) {
  if (expr.is_global()) return nullptr;
  const auto it = analysis.string_values.find(expr);
  return it == analysis.string_values.end() ? nullptr : &it->second;
}

// `keyof` parameters: a string argument naming a member of the receiver or of the table
// passed for another parameter.
void keyof_argument_ranges(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TableIndex target,
                           std::string_view name, std::vector<TextRange>& out) {
  for (const ExprId id : resolved_call_ids(analysis)) {
    const ResolvedCall& call = analysis.calls.resolved_calls.find(id)->second;
    for (const ArgumentCheck& check : call.checks) {
      if (!check.declared || check.declared->kind() != core::TypeKind::KeyOf) continue;
      const std::string* value = string_value_of(analysis, check.argument);
      if (!value || *value != name) continue;
      // The text of the keyof type names the parameter that supplies the table. For keyof T, the
      // argument checked against the parameter called T decides the owner, and "self" stands for
      // the call's receiver.
      const std::string& owner_name = check.declared->text();
      std::optional<TableIndex> owner;
      if (owner_name == "self") {
        owner = call.receiver_table;
      } else {
        for (const ArgumentCheck& other : call.checks) {
          if (other.param_name != owner_name) continue;
          const std::optional<core::ValueType> type = expr_display_type(analysis, other.argument);
          // A check with the right parameter name but no single known table does not end the
          // search; a later check with the same name may still supply the owner.
          if (type && type->kind() == core::TypeKind::Table && type->table_index()) {
            owner = type->table_index();
            break;
          }
        }
      }
      // An unknown owner drops the argument instead of guessing. An empty range has no text to
      // point at, so it is dropped too.
      if (!owner || !tables_match(analysis, target, *owner) || check.argument_range.is_empty()) continue;
      if (const auto inner = unquoted_range(tree, check.argument_range, value->size())) out.push_back(*inner);
    }
  }
}

// Arguments the call's resolution found to name a member of a table.
void member_naming_argument_ranges(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TableIndex target,
                                   std::string_view name, std::vector<TextRange>& out) {
  for (const ExprId id : resolved_call_ids(analysis)) {
    const ResolvedCall& call = analysis.calls.resolved_calls.find(id)->second;
    if (call.keyof_classes.empty()) continue;
    const auto* expr = analysis.expr(id).as<Expr::Call>();
    if (!expr) continue;
    // Copied and sorted by argument position, so the ranges of one call come out in argument order
    // however keyof_classes iterates.
    std::vector<std::pair<std::uint64_t, TableIndex>> positions(call.keyof_classes.begin(), call.keyof_classes.end());
    std::sort(positions.begin(), positions.end());
    const std::span<const TextRange> ranges = expr->args.ranges();
    for (const auto& [position, table] : positions) {
      // The position indexes both the arguments and their ranges, so it has to be inside both
      // before either is read.
      if (position >= expr->args.size() || position >= ranges.size()) continue;
      const std::string* value = string_value_of(analysis, expr->args[position]);
      if (!value || *value != name || !tables_match(analysis, target, table)) continue;
      if (const auto inner = unquoted_range(tree, ranges[position], value->size())) out.push_back(*inner);
    }
  }
}

// Only an exact match of start and end removes a range. The dropped ranges must therefore be those
// of the name token itself, not of the whole definition around it.
void drop_ranges(std::vector<TextRange>& ranges, const std::vector<TextRange>& drop) {
  if (drop.empty()) return;
  std::erase_if(ranges, [&](const TextRange& r) { return std::find(drop.begin(), drop.end(), r) != drop.end(); });
}

// std::unique removes equal neighbours only, so the sort has to come first. It orders by start and
// then by end, which puts equal ranges side by side.
void sort_unique(std::vector<TextRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const TextRange& a, const TextRange& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
}

// Looks at the first version only: later assignments to the same symbol count as references, not
// as its declaration.
std::optional<TextRange> first_definition_name(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                               SymbolIndex symbol, std::string_view name) {
  const Symbol& record = analysis.symbol(symbol);
  if (record.versions.empty()) return std::nullopt;
  const DefNode& def = record.versions.front().def;
  return name_token_range_at(tree, def.start, def.end, name);
}

// Collects candidates by walking the tokens, resolves which table each one belongs to, then adds
// string arguments that name the member. Declarations are gathered separately at the end and taken
// out if not wanted. Matches from the walk come first in source order, followed by the string
// arguments.
std::vector<TextRange> member_references(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                         TableIndex target, std::string_view name, bool include_declaration) {
  std::vector<TextRange> out;
  const auto tokens = tree.tokens();
  const std::span<const SyntaxKind> kinds = tokens.kinds();
  for (std::uint32_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == SyntaxKind::Comment) {
      // The name in a field annotation is a declaration, so these comments matter only when
      // declarations are wanted, and the later removal step need not deal with them.
      if (!include_declaration) continue;
      const std::optional<FieldAnnotationName> field = field_annotation_at_token(analysis, tree, SyntaxToken(&tree, i));
      if (field && field->name == name && tables_match(analysis, target, field->table)) out.push_back(field->range);
      continue;
    }
    if (kinds[i] != SyntaxKind::Name) continue;
    const SyntaxToken token(&tree, i);
    const TextRange range = token.text_range();
    if (range.end - range.start != name.size() || token.text() != name) continue;
    // A key in a table constructor has no receiver to resolve, so its owners are the tables the
    // constructor builds. The continue keeps it away from the receiver lookup below.
    if (is_constructor_key(token)) {
      const std::vector<TableIndex> tables = tables_of_constructor_key(analysis, tree, i);
      if (std::any_of(tables.begin(), tables.end(), [&](TableIndex k) { return tables_match(analysis, target, k); })) {
        out.push_back(range);
      }
      continue;
    }
    const std::optional<NameTarget> found = name_target(analysis, tree, i);
    if (!found) continue;
    std::vector<TableIndex> owners;
    // With several candidate tables, only those that really have the field count as owners, and
    // one match among them is enough. With none or one, the owner already found is used directly.
    if (found->candidates.size() < 2) {
      owners.push_back(found->owner);
    } else {
      for (const auto& [table, value] : tables_with_field(analysis, found->candidates, name)) owners.push_back(table);
    }
    if (std::any_of(owners.begin(), owners.end(), [&](TableIndex o) { return tables_match(analysis, target, o); })) {
      out.push_back(range);
    }
  }
  keyof_argument_ranges(analysis, tree, target, name, out);
  member_naming_argument_ranges(analysis, tree, target, name, out);
  if (include_declaration) return out;
  std::vector<TextRange> declared;
  // Finds the name token inside the field's recorded range, so that the result equals the range
  // the token walk produced and drop_ranges can match it.
  const auto declared_in = [&](TableIndex table) {
    const FieldInfo* field = find_field(analysis, table, name);
    if (!field || !field->name_range) return;
    if (const auto r = name_token_range_at(tree, field->name_range->start, field->name_range->end, name)) {
      declared.push_back(*r);
    }
  };
  if (!target.is_global()) {
    declared_in(target);
  } else {
    // The file's own definition of a member of the shared table (`function Shared:m()`): a
    // field the file adds, or one the store records as declared in this very file.
    if (const auto overlay = analysis.field_overlay.find(target); overlay != analysis.field_overlay.end()) {
      // A field the file adds to a shared table is recorded in the overlay, apart from the store's
      // own locations, so both places are asked.
      if (const FieldInfo* field = overlay->second.find(name); field && field->name_range) {
        if (const auto r = name_token_range_at(tree, field->name_range->start, field->name_range->end, name)) {
          declared.push_back(*r);
        }
      }
    }
    if (const StringMap<core::ExternalLocation>* members = analysis.store().field_locations.get(target);
        members && analysis.current_path) {
      const auto it = members->find(name);
      // Offsets in the store belong to the file that declared the member. They mean something in
      // this tree only when the paths are equal, hence the test before any offset is used.
      if (it != members->end() && core::path_key_equal(it->second.path.view(), *analysis.current_path)) {
        // The name's own range when recorded, else the name within the definition.
        const core::ExternalLocation& at = it->second;
        const bool named = at.name_start < at.name_end;
        if (const auto r = name_token_range_at(tree, named ? at.name_start : at.start, named ? at.name_end : at.end, name)) {
          declared.push_back(*r);
        }
      }
    }
    const auto& shared = analysis.store().classes;
    analysis.classes.for_each([&](std::string_view class_name, const TableIndex& table) {
      // A class of this file can have a table of its own while the store maps the same name to the
      // shared target. Its field declarations belong to the target too; global entries are skipped
      // because they are not this file's tables.
      if (table.is_global()) return;
      const auto it = shared.find(class_name);
      if (it != shared.end() && it->second == target) declared_in(table);
    });
  }
  drop_ranges(out, declared);
  return out;
}

// Names of `---@param` lines in the doc comment right above the function's definition.
void param_doc_ranges(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, SymbolIndex symbol,
                      std::string_view name, std::vector<TextRange>& out) {
  for (std::size_t f = 0; f < analysis.functions.size(); ++f) {
    const Function& function = analysis.functions[f];
    // The symbol is taken to be a parameter of one function: the first function that lists it is
    // used, and the search ends there whether or not a doc line matched.
    if (std::find(function.args.begin(), function.args.end(), symbol) == function.args.end()) continue;
    const syntax::TokenAtOffset at = tree.token_at_offset(function.def_node.start);
    if (at.is_none()) return;
    const SyntaxToken first = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
    // Walks back from the token before the definition. Blank space and line breaks are stepped
    // over, but any other token, or a comment without three dashes, ends the block.
    for (std::uint32_t i = first.index(); i-- > 0;) {
      const SyntaxToken token(&tree, i);
      if (token.kind() == SyntaxKind::Whitespace || token.kind() == SyntaxKind::Newline) continue;
      if (token.kind() != SyntaxKind::Comment || !token.text().starts_with("---")) break;
      if (const std::optional<ParamAnnotationName> param = param_annotation_name(token.text())) {
        const TextSize start = token.text_range().start;
        // The annotation's offsets count from the start of the comment, so they are shifted: a
        // name at 10..15 in a comment that starts at 100 becomes 110..115.
        if (param->name == name) out.push_back(TextRange{start + param->start, start + param->end});
      }
    }
    return;
  }
}

std::vector<TextRange> symbol_references(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                         SymbolIndex s, std::string_view n, bool include_declaration,
                                         bool strict_globals) {
  std::vector<TextRange> out;
  if (!s.is_global()) {
    // Each version's definition name is added up front. The walk below may find the same tokens
    // again, which is why the list is sorted and made unique afterwards.
    for (const SymbolVersion& version : analysis.symbol(s).versions) {
      if (const auto r = name_token_range_at(tree, version.def.start, version.def.end, n)) out.push_back(*r);
    }
  }
  const PreResolvedGlobals* store = analysis.shared ? &analysis.store() : nullptr;
  std::vector<SymbolIndex> file_globals;
  const auto tokens = tree.tokens();
  const std::span<const SyntaxKind> kinds = tokens.kinds();
  for (std::uint32_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] != SyntaxKind::Name) continue;
    const SyntaxToken token(&tree, i);
    const TextRange range = token.text_range();
    if (range.end - range.start != n.size() || token.text() != n) continue;
    // Member names and constructor keys are not variables, even when spelled like one, so they
    // must not reach the scope lookup.
    if (is_member_name_at(tree, range.start) || is_constructor_key(token)) continue;
    const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, range.start);
    if (!scope) continue;
    const std::optional<SymbolIndex> m = lookup_name(analysis, SymbolNameRef::name(n), *scope);
    if (!m) continue;
    if (*m == s) {
      // In local x = x the lookup at the right-hand x finds the new local, but that local is not
      // yet visible there. Such a token is not a use of s.
      if (!in_own_local_statement(analysis, tree, *m, token)) out.push_back(range);
    } else if (!m->is_global() && !s.is_global()) {
      // The other half of that case: the right-hand x resolves to the inner local, so the lookup
      // is repeated with that symbol passed in, and the token counts if the answer is s.
      if (in_own_local_statement(analysis, tree, *m, token) &&
          lookup_name(analysis, SymbolNameRef::name(n), *scope, true, *m) == s) {
        out.push_back(range);
      }
    } else if (s.is_global() && !m->is_global() && store) {
      // A global target also collects names that resolve to this file's own symbol, provided the
      // store knows the name and the symbol sits in scope 0. With strict_globals, a symbol with no
      // version or one first declared by a local statement is left out.
      if (store->scope0_symbols.find(SymbolNameRef::name(n)) == store->scope0_symbols.end()) continue;
      const Symbol& local = analysis.symbol(*m);
      if (local.scope != ScopeIndex(0)) continue;
      if (strict_globals &&
          (local.versions.empty() || syntax::is_local_declaration_at(tree, local.versions.front().def.start))) {
        continue;
      }
      // Remembered once each, so that the file's own first definition of the global can be removed
      // below when declarations are not wanted.
      if (std::find(file_globals.begin(), file_globals.end(), *m) == file_globals.end()) file_globals.push_back(*m);
      out.push_back(range);
    }
  }
  sort_unique(out);
  // File-level symbols are not parameters, so only symbols of inner scopes are searched for doc
  // lines. The second sort runs only if that search added something.
  if (!s.is_global() && analysis.symbol(s).scope != ScopeIndex(0)) {
    const std::size_t before = out.size();
    param_doc_ranges(analysis, tree, s, n, out);
    if (out.size() != before) sort_unique(out);
  }
  if (include_declaration) return out;
  std::vector<TextRange> declared;
  if (!s.is_global()) {
    if (const auto r = first_definition_name(analysis, tree, s, n)) declared.push_back(*r);
  }
  for (const SymbolIndex g : file_globals) {
    if (const auto r = first_definition_name(analysis, tree, g, n)) declared.push_back(*r);
  }
  drop_ranges(out, declared);
  return out;
}

// Sets len on every call, whatever the answer: the callers' loops step by it both over spaces and
// over name characters. An invalid sequence is not a space.
bool is_unicode_space_at(std::string_view text, std::size_t i, std::size_t& len) {
  const syntax::unicode::Decoded d = syntax::unicode::decode_utf8_at(text, i);
  len = d.length;
  return d.valid && syntax::unicode::is_white_space(d.code_point);
}

}  // namespace

// Two tables match when they are the same, when the candidate's class name leads to the shared
// target in the store, or when either has the other as a parent. The name step works in one
// direction only, from a file table to a global target, so the argument order matters.
bool tables_match(const FileAnalysis& analysis, TableIndex target, TableIndex candidate) {
  if (target == candidate) return true;
  if (target.is_global() && !candidate.is_global()) {
    if (const std::optional<std::string>& name = analysis.table(candidate).name) {
      const auto& classes = analysis.store().classes;
      const auto it = classes.find(*name);
      if (it != classes.end() && it->second == target) return true;
    }
  }
  return table_has_parent(analysis, target, candidate) || table_has_parent(analysis, candidate, target);
}

bool in_own_local_statement(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, SymbolIndex symbol,
                            const SyntaxToken& token) {
  if (symbol.is_global()) return false;
  const Symbol& record = analysis.symbol(symbol);
  if (record.versions.empty()) return false;
  const TextSize a = record.versions.front().def.start;
  const TextSize b = record.versions.front().def.end;
  const TextSize at = token.text_range().start;
  // The definition's range is half open: a token that starts exactly at its end is outside.
  if (at < a || at >= b) return false;
  const syntax::TokenAtOffset first = tree.token_at_offset(a);
  if (first.is_none()) return false;
  const SyntaxToken start_token = first.kind == syntax::TokenAtOffset::Kind::Between ? first.right : first.left;
  for (std::optional<syntax::SyntaxNode> node = start_token.parent(); node; node = node->parent()) {
    const SyntaxKind kind = node->kind();
    // Climbs from the start of the definition to the nearest local assignment. Meeting a block or
    // function first means the symbol was declared some other way, such as a parameter, and has no
    // such statement.
    if (kind == SyntaxKind::Block || kind == SyntaxKind::FunctionDefinition) return false;
    if (kind != SyntaxKind::LocalAssignStatement) continue;
    const std::optional<TextRange> declared = name_token_range_at(tree, a, b, token.text());
    // The declared name itself is not a use inside the statement. In local x = x starting at 0,
    // the name at 6 gives false and the one at 10 goes on to the scope test.
    if (!declared || declared->start == at) return false;
    return innermost_scope_at(analysis, at) == record.scope;
  }
  return false;
}

std::optional<FieldAnnotationName> field_annotation_at_token(const FileAnalysis& analysis,
                                                             const syntax::SyntaxTree& tree, const SyntaxToken& token) {
  if (token.kind() != SyntaxKind::Comment) return std::nullopt;
  std::string_view text = token.text();
  if (text.starts_with("---@")) {
    text.remove_prefix(4);
  } else if (text.starts_with("--- @")) {
    text.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  if (!text.starts_with("field")) return std::nullopt;
  // The class the doc block declares: the `---@class` line at or above, within the block.
  std::optional<TableIndex> table;
  // Starts one past the token so that the first step looks at the comment itself, then goes
  // upwards. The nearest class line wins, and the search ends at the first token that is neither
  // blank nor a doc comment.
  for (std::uint32_t i = token.index() + 1; i-- > 0;) {
    const SyntaxToken t(&tree, i);
    if (t.kind() == SyntaxKind::Whitespace || t.kind() == SyntaxKind::Newline) continue;
    if (t.kind() != SyntaxKind::Comment || !t.text().starts_with("---")) break;
    const auto it = analysis.class_declaration_offsets.find(t.text_range().start);
    if (it != analysis.class_declaration_offsets.end()) {
      table = it->second;
      break;
    }
  }
  if (!table) return std::nullopt;
  const std::string_view full = token.text();
  // The pointer difference recovers the length of the removed prefix, 4 or 5, and the other 5 skip
  // the word field. All offsets from here on count from the start of the whole comment.
  std::size_t i = static_cast<std::size_t>(text.data() - full.data()) + 5;
  const auto skip_space = [&] {
    while (i < full.size() && (full[i] == ' ' || full[i] == '\t')) ++i;
  };
  skip_space();
  for (const std::string_view word : {std::string_view("private"), std::string_view("protected")}) {
    // A modifier counts only with a blank after it, so a field called privateKey keeps its full
    // name. In ---@field private hp the scan goes from 10 to 18 and the name is 18..20.
    if (full.substr(i).starts_with(word) && i + word.size() < full.size() &&
        (full[i + word.size()] == ' ' || full[i + word.size()] == '\t')) {
      i += word.size();
      skip_space();
      break;
    }
  }
  std::size_t end = i;
  // Bytes from 0x80 up are accepted so that a name in UTF-8 is not cut in the middle of a
  // character.
  while (end < full.size() && (std::isalnum(static_cast<unsigned char>(full[end])) || full[end] == '_' ||
                               static_cast<unsigned char>(full[end]) >= 0x80)) {
    ++end;
  }
  // No name character at this place, as with a bracketed key such as [string], means there is no
  // named field to report.
  if (end == i) return std::nullopt;
  const TextSize start = token.text_range().start;
  return FieldAnnotationName{std::string(full.substr(i, end - i)), *table,
                             TextRange{start + static_cast<TextSize>(i), start + static_cast<TextSize>(end)}};
}

std::optional<ParamAnnotationName> param_annotation_name(std::string_view comment) {
  if (comment.size() <= 2 || !comment.starts_with("---")) return std::nullopt;
  std::size_t i = 0;
  std::size_t len = 0;
  while (i < comment.size() && comment[i] == '-') ++i;
  while (i < comment.size() && is_unicode_space_at(comment, i, len)) i += len;
  if (!comment.substr(i).starts_with("@param")) return std::nullopt;
  i += 6;
  while (i < comment.size() && is_unicode_space_at(comment, i, len)) i += len;
  std::size_t end = i;
  while (end < comment.size() && !is_unicode_space_at(comment, end, len)) end += len;
  // Trailing question marks are not part of the name: for ---@param count? number the word spans
  // 10..16 and the name 10..15.
  std::size_t name_end = end;
  while (name_end > i && comment[name_end - 1] == '?') --name_end;
  const std::string_view name = comment.substr(i, name_end - i);
  // Variadic and self lines name no parameter that could be referred to, so they give nothing,
  // like an empty name.
  if (name.empty() || name == "..." || name == "self") return std::nullopt;
  return ParamAnnotationName{std::string(name), static_cast<TextSize>(i), static_cast<TextSize>(name_end)};
}

std::optional<TextSize> find_name_token_in_range(const syntax::SyntaxTree& tree, TextSize a, TextSize b,
                                                 std::string_view name) {
  const auto tokens = tree.tokens();
  std::size_t lo = 0;
  std::size_t hi = tokens.size();
  // Finds the first token that starts at or after a, relying on token starts being in ascending
  // order. Only the tokens inside the range are then compared one by one.
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (tokens.start(mid) < a) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // The upper bound is inclusive: a name token that starts exactly at b is still found.
  for (std::size_t i = lo; i < tokens.size() && tokens.start(i) <= b; ++i) {
    if (tokens.kind(i) == SyntaxKind::Name && SyntaxToken(&tree, static_cast<std::uint32_t>(i)).text() == name) {
      return tokens.start(i);
    }
  }
  return std::nullopt;
}

std::vector<TextRange> references_to(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                     const ReferenceTarget& target, bool include_declaration, bool strict_globals) {
  if (const ReferenceTarget::Member* member = target.as_member()) {
    // Each matching token resolves its owner through call and field lookups: index them once.
    const LookupIndexScope indexes(analysis);
    return member_references(analysis, tree, member->table, member->name, include_declaration);
  }
  // A target is either a member or a symbol, so once as_member gave null the symbol can be read
  // without a test. The strict_globals flag has an effect on this path only.
  const ReferenceTarget::Symbol& symbol = *target.as_symbol();
  return symbol_references(analysis, tree, symbol.symbol, symbol.name, include_declaration, strict_globals);
}

// Translates a target of this file into the one other files know through the shared store. No
// result means there is no shared counterpart to look for, and that includes targets that are
// already global.
std::optional<ReferenceTarget> shared_reference_target(const FileAnalysis& analysis, const ReferenceTarget& target) {
  if (!analysis.shared) return std::nullopt;
  const PreResolvedGlobals& store = analysis.store();
  if (const ReferenceTarget::Symbol* symbol = target.as_symbol()) {
    // Only symbols of scope 0 can correspond to a shared global; parameters and locals of inner
    // scopes end here.
    if (symbol->symbol.is_global() || analysis.symbol(symbol->symbol).scope != ScopeIndex(0)) return std::nullopt;
    // A file-level `local` is seen by no other file, whatever global shares its name.
    if (analysis.local_symbols.contains(symbol->symbol)) return std::nullopt;
    const auto it = store.scope0_symbols.find(SymbolNameRef::name(symbol->name));
    if (it == store.scope0_symbols.end()) return std::nullopt;
    return ReferenceTarget::symbol(it->second, symbol->name);
  }
  const ReferenceTarget::Member& member = *target.as_member();
  if (member.table.is_global()) return std::nullopt;
  const std::optional<std::string>& class_name = analysis.table(member.table).name;
  // A table without a class name cannot be found in the store, since the name is the only link
  // between the file's table and the shared one.
  if (!class_name) return std::nullopt;
  const auto it = store.classes.find(*class_name);
  if (it == store.classes.end()) return std::nullopt;
  return ReferenceTarget::member(it->second, member.name);
}

}  // namespace orvane::engine::analysis::queries
