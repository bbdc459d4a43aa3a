// Each written parameter (and a method's implicit `self`) is matched with its symbol
// by position; the symbol's version for that position gives the type.
#include "engine/diagnostics/unknown_param_type.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/key_set.hpp"
#include "engine/diagnostics/untyped_versions.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FileAnalysis;
using analysis::Function;
using analysis::SymbolIndex;
using syntax::SyntaxKind;

// The message's subject is made only for a report: most parameters have a type.
struct ParamEntry {
  std::string_view name;  // the written name; empty for the implicit `self`
  SymbolIndex symbol;
  std::size_t position = 0;
  std::optional<syntax::TextRange> range;
};

std::vector<ParamEntry> parameter_entries(const FileAnalysis& file, const Function& f, const syntax::SyntaxNode& node) {
  std::vector<ParamEntry> entries;
  const std::optional<syntax::SyntaxNode> list = node.child_node_of_kind(SyntaxKind::ParameterList);
  if (!list) return entries;
  // Written parameters are `Parameter` tokens of the list (the `...` is a token of its own kind).
  std::vector<syntax::SyntaxToken> params;
  for (const syntax::SyntaxElement child : list->children())
    if (child.is_token() && child.kind() == SyntaxKind::Parameter) params.push_back(child.as_token());
  entries.reserve(params.size() + 1);

  std::size_t shift = 0;
  if (f.args.size() == params.size() + 1) {
    const std::string* first = file.symbol(f.args.front()).name.text();
    if (first && *first == "self") {
      std::optional<syntax::TextRange> range;
      if (const std::optional<syntax::SyntaxNode> written = node.first_var_child()) range = written->text_range();
      entries.push_back(ParamEntry{std::string_view(), f.args.front(), 0, range});
      shift = 1;
    }
  }
  for (std::size_t i = 0; i < params.size() && i + shift < f.args.size(); ++i) {
    const std::string_view name = params[i].text();
    if (name.empty()) break;
    entries.push_back(ParamEntry{name, f.args[i + shift], i + shift, params[i].text_range()});
  }
  return entries;
}

}  // namespace

void UnknownParamType::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                  std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  // The parameters whose later assignments were judged: a byte per own symbol, and a set
  // for an id past them (none in a sound analysis).
  std::vector<std::uint8_t> done(file.symbols.size(), 0);
  KeySet done_past;
  const auto first_time = [&](std::uint64_t symbol) {
    if (symbol >= done.size()) return done_past.insert(symbol);
    if (done[symbol] != 0) return false;
    done[symbol] = 1;
    return true;
  };
  for (std::size_t index = 0; index < file.functions.size(); ++index) {
    const Function& f = file.functions[index];
    if (!f.def_node.node_id || f.def_node.node_id->value() >= tree.nodes().size()) continue;
    const syntax::SyntaxNode node(&tree, f.def_node.node_id->value());
    if (node.kind() != SyntaxKind::FunctionDefinition) continue;
    for (const ParamEntry& entry : parameter_entries(file, f, node)) {
      if (entry.symbol.is_global()) continue;
      const std::size_t p = entry.position;
      const bool annotated = p < f.param_annotations.size() && !f.param_annotations[p].is_simple("");
      const auto earlier = static_cast<std::size_t>(
          std::count(f.args.begin(), f.args.begin() + static_cast<std::ptrdiff_t>(p), entry.symbol));
      const auto& versions = file.symbol(entry.symbol).versions;
      static const std::optional<core::ValueType> untyped;
      const char* phrase = untyped_phrase(earlier < versions.size() ? versions[earlier].resolved : untyped, annotated);
      if (entry.range && phrase) {
        std::string message = entry.name.empty() ? std::string("implicit parameter 'self'")
                                                 : "parameter '" + std::string(entry.name) + "'";
        message += ' ';
        message += phrase;
        push_diagnostic(codes::UNKNOWN_PARAM_TYPE, out, std::move(message), entry.range->start, entry.range->end);
      }
      // Later assignments to the parameter inside the body; its own version 0 was judged above.
      if (!first_time(entry.symbol.value())) continue;
      const std::string* name = file.symbol(entry.symbol).name.text();
      if (!name) continue;
      for (const UntypedVersion& found : collect_untyped_versions(file, tree, entry.symbol, *name, annotated)) {
        if (found.version == 0) continue;
        push_diagnostic(codes::UNKNOWN_PARAM_TYPE, out, "parameter '" + *name + "' " + found.phrase, found.start,
                        found.end);
      }
    }
  }
}

const DiagnosticRule& rule_unknown_param_type() {
  static const UnknownParamType rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
