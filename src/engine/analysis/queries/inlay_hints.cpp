// Every type text is written under the query record of its own position, put back by a
// guard whether the hint is kept, dropped, or the query stops.
#include "engine/analysis/queries/inlay_hints.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/generic_args.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/analysis/queries/type_text.hpp"
#include "engine/analysis/versions.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// Both ends are inclusive, so touching counts as meeting: for the range 10 to 20, a node at 20 to
// 25 meets it and one at 21 to 25 does not.
struct HintRange {
  TextSize start = 0;
  TextSize end = 0;
  bool meets(TextSize s, TextSize e) const { return s <= end && e >= start; }
  // A node without a text range is treated as 0 to 0, so it meets only a range that starts at 0.
  bool meets(const std::optional<syntax::TextRange>& range) const {
    return range ? meets(range->start, range->end) : meets(0, 0);
  }
};

// Text of nothing but whitespace becomes empty. For "  ab " the first kept index is 2 and the last
// is 3, so the length is 3 + 1 - 2 = 2.
std::string_view trim_hint_space(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") + 1 - first);
}

bool shows_no_hint(const core::ValueType& type) {
  return type.is(core::TypeKind::Any) || type.is(core::TypeKind::Nil);
}

// The generic arguments recorded for a symbol's version, written into the text.
std::string with_version_args(const AnalysisData& data, std::string text, const core::ValueType& type,
                              SymbolIndex symbol, std::uint64_t version) {
  // The arguments belong to one version of the symbol, so the caller passes the version it took
  // the type from. A missing or empty list leaves the text unchanged.
  const std::vector<core::ValueType>* args = version_type_list(data, symbol, version, data.call_candidate_types);
  if (!args || args->empty()) return text;
  return generic_instance_text(data, std::move(text), type, *args);
}

// Runs up to three passes that append to out_: argument names, chained call results, and a tree
// walk for declarations. It keeps references to the file, tree and settings, which must outlive
// it, and it serves a single run.
class HintCollector {
 public:
  HintCollector(const FileAnalysis& file, const syntax::SyntaxTree& tree, HintRange range,
                const InlayHintSettings& settings)
      : file_(file), tree_(tree), range_(range), settings_(settings) {}

  std::vector<InlayHintItem> run(bool prune) {
    const std::vector<ExprId> calls = resolved_calls_in_order();
    if (settings_.parameter_names) parameter_names(calls);
    if (settings_.chained_return_types) chained_results(calls);
    if (settings_.variable_types || settings_.function_return_types || settings_.parameter_types ||
        settings_.for_variable_types) {
      // Must come before walk, because function_at reads the index while nodes are visited.
      // Variable and loop hints do not need it.
      if (settings_.function_return_types || settings_.parameter_types) index_functions();
      walk(prune);
    }
    // The passes append in their own order, so the hints are sorted by offset at the end. The
    // stable sort keeps hints at the same offset in the order they were added.
    std::stable_sort(out_.begin(), out_.end(),
                     [](const InlayHintItem& a, const InlayHintItem& b) { return a.offset < b.offset; });
    return std::move(out_);
  }

 private:
  // Expression order, never the map's hash order.
  std::vector<ExprId> resolved_calls_in_order() const {
    std::vector<ExprId> calls;
    calls.reserve(file_.calls.resolved_calls.size());
    for (const auto& [expr, record] : file_.calls.resolved_calls) calls.push_back(expr);
    // The order also decides which expression parameter_names keeps when several share one call
    // range: the one with the lowest id.
    std::sort(calls.begin(), calls.end(), [](ExprId a, ExprId b) { return a.value() < b.value(); });
    return calls;
  }

  // Turns the argument checks recorded for each resolved call into "name:" hints placed before the
  // arguments.
  void parameter_names(const std::vector<ExprId>& calls) {
    const std::string_view source = tree_.source();
    // Each result of a call is an expression of its own with the call's range: one hint set per range.
    std::unordered_set<std::uint64_t> handled;
    for (const ExprId id : calls) {
      const auto* call = file_.expr(id).as<Expr::Call>();
      if (!call || !range_.meets(call->range.start, call->range.end)) continue;
      // The start goes into the high 32 bits and the end into the low ones, so the range 5 to 9
      // gets the key 5 * 2^32 + 9. Offsets must fit 32 bits for the keys to stay distinct.
      if (!handled.insert((std::uint64_t{call->range.start} << 32) | call->range.end).second) continue;
      for (const ArgumentCheck& check : file_.calls.resolved_calls.at(id).checks) {
        if (check.may_expand) continue;
        const std::string& name = check.param_name;
        // These names would tell the reader nothing at the call, so their arguments get no hint.
        if (name.empty() || name == "self" || name == "..." || name == "?") continue;
        const syntax::TextRange at = check.argument_range;
        // Keeps the substr below within the source and its length from wrapping when the end lies
        // before the start.
        if (at.start >= source.size() || at.end > source.size() || at.start > at.end) continue;
        // An argument spelled like its parameter needs no label: for a parameter count, `f(count)`
        // gets no hint, but `f(count + 1)` does.
        if (trim_hint_space(source.substr(at.start, at.end - at.start)) == name) continue;
        out_.push_back(InlayHintItem{name + ":", at.start, false, false, true});
      }
    }
  }

  // Shows the result type after a call whose value is accessed further, as in `a.b().c`.
  void chained_results(const std::vector<ExprId>& calls) {
    // A field access knows its receiver but a call does not know who reads it, so the receivers
    // are collected from all expressions first.
    IdSet<ExprId> receivers;
    for (std::size_t i = 0; i < file_.exprs.size(); ++i)
      if (const auto* access = file_.exprs[i].as<Expr::FieldAccess>()) receivers.insert(access->receiver);
    for (const ExprId id : calls) {
      if (!receivers.contains(id)) continue;
      const auto* call = file_.expr(id).as<Expr::Call>();
      if (!call || !range_.meets(call->range.start, call->range.end)) continue;
      const std::optional<core::ValueType> type = expr_display_type(file_, id);
      if (!type || shows_no_hint(*type)) continue;
      // Set before any type text is written and released at the end of this iteration, so each
      // call is written under its own start.
      const QueryContextGuard guard(QueryContext::for_offset(file_, call->range.start));
      std::string text = compact_type_text(file_, *type);
      // Compared before the generic arguments are added, while an unknown type still reads exactly
      // "?".
      if (text == "?") continue;
      const std::optional<std::vector<core::ValueType>> args = generic_args_of_expr(file_, id);
      if (args && !args->empty())
        text = generic_instance_text(file_, std::move(text), *type, *args);
      out_.push_back(InlayHintItem{": " + text, call->range.end, true, false, false});
    }
  }

  // Functions by where their definition node starts (the first one there).
  void index_functions() {
    for (std::size_t i = 0; i < file_.functions.size(); ++i) {
      const DefNode& def = file_.functions[i].def_node;
      // A function without a definition node is left out, since no syntax node could lead to it.
      // try_emplace keeps the first entry for a start and ignores later ones.
      if (def.node_id) function_starts_.try_emplace(def.start, FunctionIndex(i));
    }
  }

  // Visits nodes in source order with its own stack, so a deeply nested file does not deepen the
  // call stack.
  void walk(bool prune) {
    std::vector<syntax::SyntaxNode> stack{tree_.root()};
    std::vector<syntax::SyntaxNode> children;
    while (!stack.empty()) {
      const syntax::SyntaxNode node = stack.back();
      stack.pop_back();
      const bool meets = range_.meets(node.text_range());
      if (meets) visit(node);
      // A handled node always holds tokens, so one outside the range has no descendant inside it.
      if (prune && !meets) continue;
      // One buffer is reused for the children of every node.
      children.clear();
      for (const syntax::SyntaxElement child : node.children())
        if (child.is_node()) children.push_back(child.as_node());
      // Pushed in reverse so that the first child is on top and is visited next.
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  }

  void visit(const syntax::SyntaxNode& node) {
    switch (node.kind()) {
      case SyntaxKind::LocalAssignStatement:
        if (settings_.variable_types) local_variables(node);
        break;
      case SyntaxKind::FunctionDefinition:
        if (settings_.function_return_types) function_return(node);
        if (settings_.parameter_types) parameters(node);
        break;
      case SyntaxKind::ForInLoop:
        if (settings_.for_variable_types) loop_variables(node);
        break;
      default:
        break;
    }
  }

  // Looks at direct children only, so names deeper in the subtree are not picked up.
  static std::vector<syntax::SyntaxToken> child_tokens(const syntax::SyntaxNode& node, SyntaxKind kind) {
    std::vector<syntax::SyntaxToken> tokens;
    for (const syntax::SyntaxElement child : node.children())
      if (child.is_token() && child.kind() == kind) tokens.push_back(child.as_token());
    return tokens;
  }

  // The symbol a declared name stands for, unless its type is declared.
  std::optional<SymbolIndex> undeclared_symbol(const syntax::SyntaxToken& name) const {
    // The symbol is found by the start of the name token. One listed in declared_local_types
    // already has its type in the source, so a hint would repeat it.
    const std::optional<NameAtOffset> found = symbol_at_offset(file_, tree_, name.text_range().start);
    if (!found || file_.ir.declared_local_types.contains(found->symbol)) return std::nullopt;
    return found->symbol;
  }

  void local_variables(const syntax::SyntaxNode& node) {
    const std::optional<syntax::SyntaxNode> names = node.name_list();
    if (!names) return;
    std::vector<syntax::AstExpr> values;
    // For a local assignment, this call supplies the list of assigned values. Without one, as in
    // `local a`, the values stay empty.
    if (const std::optional<syntax::SyntaxNode> list = node.call_arguments()) values = list->child_expressions();
    const std::vector<syntax::SyntaxToken> tokens = child_tokens(*names, SyntaxKind::Name);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const syntax::SyntaxToken& name = tokens[i];
      if (name.text() == "_") continue;
      // Names and values pair up by position: in `local a, f = 1, function() end` only f is
      // skipped. In `local a, b = g()` b has no value of its own, so this test is passed over.
      if (i < values.size() && values[i].node().kind() == SyntaxKind::FunctionDefinition) continue;
      const std::optional<SymbolIndex> symbol = undeclared_symbol(name);
      if (!symbol) continue;
      const std::vector<SymbolVersion>& versions = file_.symbol(*symbol).versions;
      // The front version is the one made at the declaration, so a later assignment does not
      // change the hint. An unresolved one gives none.
      if (versions.empty() || !versions.front().resolved) continue;
      const core::ValueType& type = *versions.front().resolved;
      // A function with an index is left out even when it arrives through another expression; a
      // function type without an index still gets a hint.
      if (shows_no_hint(type) || (type.is(core::TypeKind::Function) && type.function_index())) continue;
      const syntax::TextRange at = name.text_range();
      const QueryContextGuard guard(QueryContext::for_offset(file_, at.start));
      std::string text = array_type_text(file_, type).value_or(std::string());
      if (text.empty()) text = compact_type_text(file_, type);
      if (text == "?") continue;
      // A name without a recorded version is read as version 0, the same version the type was
      // taken from.
      const std::uint64_t version = file_.name_versions.find(at.start).value_or(0);
      text = with_version_args(file_, std::move(text), type, *symbol, version);
      out_.push_back(InlayHintItem{": " + text, at.end, true, true, false});
    }
  }

  // Finds the function by the start of its node, so it depends on index_functions having run. A
  // result also means the node has a text range, which function_return relies on.
  std::optional<FunctionIndex> function_at(const syntax::SyntaxNode& node) const {
    const std::optional<syntax::TextRange> range = node.text_range();
    if (!range) return std::nullopt;
    const auto found = function_starts_.find(range->start);
    if (found == function_starts_.end()) return std::nullopt;
    return found->second;
  }

  void function_return(const syntax::SyntaxNode& node) {
    const std::optional<FunctionIndex> id = function_at(node);
    if (!id) return;
    const Function& function = file_.function(*id);
    // A return that is annotated, marked as self or built, or explicitly void is already settled,
    // so nothing inferred is shown.
    if (!function.return_annotations.empty() || function.returns_self || function.returns_built ||
        function.explicit_void_return)
      return;
    const std::optional<syntax::SyntaxNode> list = node.parameter_list();
    const QueryContextGuard guard(QueryContext::for_offset(file_, node.text_range()->start));
    const std::vector<std::string> texts = inferred_return_texts(file_, *id, 0);
    if (texts.empty() || !list) return;
    // The hint goes right after the parameter list: `function f(a, b)` that returns a number and a
    // string reads "-> number, string" behind the closing parenthesis.
    const std::optional<syntax::TextRange> at = list->text_range();
    if (!at) return;
    std::string label = "-> ";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) label += ", ";
      label += texts[i];
    }
    out_.push_back(InlayHintItem{std::move(label), at->end, true, true, false});
  }

  // Walks the written parameters and the function's symbols side by side, with k as the index of
  // the next symbol.
  void parameters(const syntax::SyntaxNode& node) {
    const std::optional<FunctionIndex> id = function_at(node);
    if (!id) return;
    const std::optional<syntax::SyntaxNode> list = node.parameter_list();
    if (!list) return;
    const Function& function = file_.function(*id);
    const std::vector<syntax::SyntaxToken> tokens = child_tokens(*list, SyntaxKind::Parameter);
    const std::vector<SymbolIndex>& symbols = function.args;
    // A method written with a colon: its self symbol has no written parameter.
    std::size_t k = 0;
    // For `function M:f(a)` the symbols are self and a but only a is written: 2 == 1 + 1, so k
    // starts at 1 and a meets its own symbol.
    if (symbols.size() == tokens.size() + 1 && !symbols.empty()) {
      const std::string* first = file_.symbol(symbols.front()).name.text();
      if (first && *first == "self") k = 1;
    }
    for (const syntax::SyntaxToken& token : tokens) {
      // A written self takes up its symbol slot but gets no hint, so k must still advance.
      if (token.text() == "self") {
        ++k;
        continue;
      }
      // More written parameters than symbols leaves nothing to pair the rest with.
      if (k >= symbols.size()) break;
      const std::size_t index = k++;
      // Annotations share their index with the symbols, self included. Only an annotation whose
      // simple text is empty counts as unwritten; one with no simple text is a compound type and
      // is skipped as well.
      if (index < function.param_annotations.size()) {
        const std::string* simple = function.param_annotations[index].simple_text();
        if (!simple || !simple->empty()) continue;
      }
      const SymbolIndex symbol = symbols[index];
      if (symbol.is_global()) continue;
      // Parameters that repeat a name can share a symbol, each with its own version. In
      // `function(a, a)` with one shared symbol, the first has 0 equal symbols before it and reads
      // version 0, the second has 1 and reads version 1.
      const std::uint64_t version =
          static_cast<std::uint64_t>(std::count(symbols.begin(), symbols.begin() + index, symbol));
      const std::vector<SymbolVersion>& versions = file_.symbol(symbol).versions;
      if (version >= versions.size() || !versions[version].resolved) continue;
      const core::ValueType& type = *versions[version].resolved;
      if (shows_no_hint(type)) continue;
      const syntax::TextRange at = token.text_range();
      const QueryContextGuard guard(QueryContext::for_offset(file_, at.start));
      std::string text = with_version_args(file_, compact_type_text(file_, type), type, symbol, version);
      out_.push_back(InlayHintItem{": " + text, at.end, true, false, false});
    }
    // The vararg hint needs a type held by the function. The next test drops functions whose
    // vararg is annotated in the source, which leaves the inferred types.
    if (!function.is_vararg || !function.vararg_annotation) return;
    if (file_.ir.annotated_vararg_functions.contains(*id)) return;
    if (const std::optional<syntax::SyntaxToken> dots = list->vararg_parameter())
      out_.push_back(InlayHintItem{": " + function.vararg_annotation->to_text(), dots->text_range().end, true, false,
                                   false});
  }

  // Works like local_variables, but with no value list to pair with and no array form.
  void loop_variables(const syntax::SyntaxNode& node) {
    const std::optional<syntax::SyntaxNode> names = node.name_list();
    if (!names) return;
    for (const syntax::SyntaxToken& name : child_tokens(*names, SyntaxKind::Name)) {
      if (name.text() == "_") continue;
      const std::optional<SymbolIndex> symbol = undeclared_symbol(name);
      if (!symbol) continue;
      const std::vector<SymbolVersion>& versions = file_.symbol(*symbol).versions;
      if (versions.empty() || !versions.front().resolved) continue;
      const core::ValueType& type = *versions.front().resolved;
      // Only Any is dropped here, so a loop variable of type nil still gets its hint.
      if (type.is(core::TypeKind::Any)) continue;
      const syntax::TextRange at = name.text_range();
      const QueryContextGuard guard(QueryContext::for_offset(file_, at.start));
      std::string text = compact_type_text(file_, type);
      if (text == "?") continue;
      const std::uint64_t version = file_.name_versions.find(at.start).value_or(0);
      text = with_version_args(file_, std::move(text), type, *symbol, version);
      out_.push_back(InlayHintItem{": " + text, at.end, true, true, false});
    }
  }

  const FileAnalysis& file_;
  const syntax::SyntaxTree& tree_;
  HintRange range_;
  const InlayHintSettings& settings_;
  // Filled by index_functions when return or parameter hints are wanted, and empty otherwise.
  IdMap<TextSize, FunctionIndex> function_starts_;
  // Collected unsorted over all passes and moved out by run, which leaves the collector spent.
  std::vector<InlayHintItem> out_;
};

// Both public queries end here and differ only in `prune`. A range that ends before it starts
// gives no hints.
std::vector<InlayHintItem> collect_inlay_hints(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               TextSize start, TextSize end, const InlayHintSettings& settings,
                                               bool prune) {
  if (start > end) return {};
  // Whatever record the caller held is back when the query ends, by unwinding too.
  const QueryContextGuard outer(QueryContext::swap(QueryContext::current().clone()));
  return HintCollector(file, tree, HintRange{start, end}, settings).run(prune);
}

}  // namespace

// Skips the whole subtree of a node outside the range, so the walk costs little for a small range.
std::vector<InlayHintItem> inlay_hints_in_range(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                TextSize start, TextSize end, const InlayHintSettings& settings) {
  return collect_inlay_hints(file, tree, start, end, settings, true);
}

// Descends into every node whatever its range. Each node is still tested on its own before it is
// visited, so this does not add hints for nodes outside the range.
std::vector<InlayHintItem> inlay_hints_in_range_full_walk(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                          TextSize start, TextSize end,
                                                          const InlayHintSettings& settings) {
  return collect_inlay_hints(file, tree, start, end, settings, false);
}

}  // namespace orvane::engine::analysis::queries
