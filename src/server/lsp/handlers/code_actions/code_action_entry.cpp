// Code actions of a range: the order of the answer and the table of fixes by code.
#include "server/lsp/handlers/code_actions/code_action_entry.hpp"

#include <algorithm>
#include <map>

#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

// Answers a code action request by collecting actions in a fixed order. code_actions_for_range
// builds one ActionDocument, reads each context diagnostic, lets quick_fixes_for_diagnostic choose
// the fixes by code, and adds the suppressions after them. While doing so it groups the edits of
// this document by code, and fix_all_action later merges each group list into one action. The
// refactorings that need no diagnostic come last, and the two extractions also need an analysed
// document and a non-empty selection.
void append_action(std::vector<Json>& out, OptionalAction action) {
  if (action) out.push_back(std::move(*action));
}

void append_actions(std::vector<Json>& out, std::vector<Json> actions) {
  for (auto& a : actions) out.push_back(std::move(a));
}

// Undefined globals: the local declaration, then the configuration's read list.
std::vector<Json> undefined_global_fixes(const ActionDocument& doc, const ContextDiagnostic& d,
                                         const ConfigFileContext* config) {
  std::vector<Json> out;
  append_action(out, add_local_for_undefined_global(doc, d));
  const auto name = undefined_global_name(d.message);
  // Without a loaded configuration or a name in the message, the local declaration is the only fix
  // that can come out.
  if (config != nullptr && name && !name->empty()) append_action(out, add_to_config_globals(doc, d, *config, *name, "read"));
  return out;
}

// Implicitly created globals: both fixes read the name from one parse of the message.
std::vector<Json> created_global_fixes(const ActionDocument& doc, const ContextDiagnostic& d,
                                       const ConfigFileContext* config) {
  std::vector<Json> out;
  const auto name = quoted_name_after(d.message, "implicit global creation '");
  if (!name || name->empty()) return out;
  // Only the local declaration depends on the analysis here; the configuration edit is offered
  // without it.
  if (doc.analysed()) append_action(out, add_local_for_created_global(doc, d, *name));
  if (config != nullptr) append_action(out, add_to_config_globals(doc, d, *config, *name, "write"));
  return out;
}

bool position_less(const Position& a, const Position& b) {
  return a.line != b.line ? a.line < b.line : a.character < b.character;
}

}  // namespace

std::vector<Json> quick_fixes_for_diagnostic(const ActionDocument& doc, const ContextDiagnostic& d,
                                             const ConfigFileContext* config) {
  std::vector<Json> out;
  const std::string& code = d.code;
  // Branches that test this flag offer nothing until the document has a usable analysis; the
  // others call their fix regardless, so those fixes have to cope with a document that has none.
  const bool analysed = doc.analysed();
  if (code == "unused-local") {
    append_action(out, prefix_unused_local_fix(doc, d));
  } else if (code == "trailing-space") {
    append_action(out, remove_trailing_space_fix(doc, d));
  } else if (code == "not-precedence") {
    if (analysed) append_actions(out, not_precedence_fixes(doc, d));
  } else if (code == "count-down-loop") {
    if (analysed) append_action(out, count_down_step_fix(doc, d));
  } else if (code == "missing-parameter") {
    if (analysed) append_action(out, add_nil_argument_fix(doc, d));
  } else if (code == "redundant-parameter") {
    if (analysed) append_action(out, remove_redundant_arguments_fix(doc, d));
  } else if (code == "redundant-value" || code == "redundant-return-value") {
    if (analysed) append_action(out, remove_extra_values_fix(doc, d));
  } else if (code == "redundant-return") {
    append_action(out, remove_redundant_return_fix(doc, d));
  } else if (code == "incomplete-signature-doc") {
    if (analysed) append_action(out, generate_missing_annotations_fix(doc, d));
  } else if (code == "inject-field") {
    if (analysed) append_action(out, inject_field_fix(doc, d));
  } else if (code == "undefined-field") {
    if (analysed) append_action(out, undefined_field_fix(doc, d));
  } else if (code == "undefined-global") {
    append_actions(out, undefined_global_fixes(doc, d, config));
  } else if (code == "create-global") {
    append_actions(out, created_global_fixes(doc, d, config));
  } else if (code == "type-mismatch" || code == "return-mismatch" || code == "field-type-mismatch" ||
             code == "assign-type-mismatch") {
    append_action(out, cast_fix(doc, d));
  } else if (code == "invalid-op") {
    if (analysed) append_action(out, possibly_nil_fallback_fix(doc, d));
  } else if (code == "missing-fields") {
    if (analysed) append_action(out, fill_missing_fields_fix(doc, d));
  } else if (code == "wrong-flavor-api") {
    // Matches a whole family of codes by prefix. A code that reaches the end of the chain without
    // a branch gets an empty list, and its diagnostic still receives its suppressions from the
    // caller.
    if (analysed) append_action(out, flavor_guard_fix(doc, d));
  } else if (code.starts_with("secret-")) {
    if (analysed) append_action(out, secret_guard_fix(doc, d));
  }
  return out;
}

std::optional<Json> fix_all_action(const std::string& uri, const std::string& code,
                                   const std::vector<std::vector<TextEdit>>& groups) {
  // A single group would only repeat the fix that is already offered on its own.
  if (groups.size() < 2) return std::nullopt;
  std::vector<TextEdit> insertions, replacements;
  for (const auto& group : groups) {
    // An edit with an empty range inserts text. Insertions and replacements are kept apart because
    // insertions at one position can be joined, while replacements that overlap cannot be
    // combined.
    for (const auto& edit : group) (edit.range.start == edit.range.end ? insertions : replacements).push_back(edit);
  }
  const auto by_start = [](const TextEdit& a, const TextEdit& b) { return position_less(a.range.start, b.range.start); };
  std::stable_sort(replacements.begin(), replacements.end(), by_start);
  // After sorting by start, comparing neighbours is enough to find an overlap. A replacement of
  // 3:0-3:5 followed by one at 3:5 passes, but one at 3:4 drops the whole action. Two alternative
  // fixes that replace the same text are refused this way too.
  for (std::size_t i = 1; i < replacements.size(); ++i) {
    // Touching ranges are fine; one that reaches into the next is not.
    if (position_less(replacements[i].range.start, replacements[i - 1].range.end)) return std::nullopt;
  }
  std::stable_sort(insertions.begin(), insertions.end(), by_start);
  std::vector<TextEdit> edits;
  for (auto& insertion : insertions) {
    // Insertions at one position become a single edit. The stable sort keeps them in group order,
    // so "A" and then "B" at 4:0 give "AB".
    if (!edits.empty() && edits.back().range.start == insertion.range.start) {
      edits.back().new_text += insertion.new_text;
    } else {
      edits.push_back(std::move(insertion));
    }
  }
  for (auto& r : replacements) edits.push_back(std::move(r));
  // Last position first: an edit at 5:3 precedes one at 2:0, so applying it leaves the positions
  // before it where they were. Insertions were put in ahead of the replacements, and the stable
  // sort keeps that order where both start at the same position.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const TextEdit& a, const TextEdit& b) { return position_less(b.range.start, a.range.start); });
  // The number in the title counts edit groups, one for each fix that touches this document.
  return Json{{"title", "Fix all '" + code + "' in this file (" + std::to_string(groups.size()) + " occurrences)"},
              {"kind", "quickfix"},
              {"edit", build_workspace_edit(uri, edits)},
              {"isPreferred", false}};
}

Json code_actions_for_range(const std::string& uri, std::string_view text, const Range& range,
                            const Json& context_diagnostics, const syntax::SyntaxTree* tree,
                            const engine::analysis::FileAnalysis* file, const ConfigFileContext* config,
                            bool utf8) {
  const ActionDocument doc(uri, text, utf8, tree, file);
  std::vector<Json> out;
  // Ascending byte order of the code: the order the fix-all actions come in.
  std::map<std::string, std::vector<std::vector<TextEdit>>> fix_all_groups;
  if (context_diagnostics.is_array()) {
    for (const Json& raw : context_diagnostics) {
      const auto d = read_context_diagnostic(doc, raw);
      // An entry that cannot be read as a diagnostic is skipped, and the rest of the list is still
      // answered.
      if (!d) continue;
      auto fixes = quick_fixes_for_diagnostic(doc, *d, config);
      for (const Json& fix : fixes) {
        // Fixes that edit only another file (the configuration) take no part.
        const auto edit = fix.find("edit");
        if (edit == fix.end()) continue;
        const auto by_uri = edit->find("changes");
        if (by_uri == edit->end()) continue;
        const auto edits = by_uri->find(uri);
        if (edits == by_uri->end()) continue;
        std::vector<TextEdit> group;
        for (const Json& e : *edits) {
          // at() throws on a missing key, but the JSON read here was built by the fixes and not
          // sent by the client.
          if (auto r = range_from_json(e.at("range"))) group.push_back(TextEdit{*r, e.at("newText").get<std::string>()});
        }
        fix_all_groups[d->code].push_back(std::move(group));
      }
      // This moves the fixes out, so it must stay below the loop that copies their edits into the
      // groups.
      append_actions(out, std::move(fixes));
      // The suppressions come even when a stale range or name left the diagnostic no fix.
      append_actions(out, suppression_actions(doc, *d));
    }
  }
  // Runs once all diagnostics are read, since a group list is complete only then.
  for (const auto& [code, groups] : fix_all_groups) append_action(out, fix_all_action(uri, code, groups));
  append_action(out, generate_annotation_stubs(doc, doc.offset_of(range.start)));
  append_action(out, combine_tuple_return(doc, range.start));
  // With a bare cursor there is nothing to extract, so both refactorings wait for a real
  // selection.
  if (doc.analysed() && range.start != range.end) {
    append_action(out, extract_to_local(doc, range));
    append_action(out, extract_to_function(doc, range));
  }
  // Starting from an array makes an answer without actions `[]` and not null, which the request
  // handler uses for a document it cannot answer for.
  Json answer = Json::array();
  for (auto& a : out) answer.push_back(std::move(a));
  return answer;
}

}  // namespace orvane::server::lsp::code_actions
