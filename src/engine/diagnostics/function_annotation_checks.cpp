// Checks each function's doc block against its class and lowers its annotated types.
#include "engine/diagnostics/function_annotation_checks.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/annotation_checks.hpp"
#include "engine/analysis/comment_search.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/generics.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_annotation_blocks.hpp"
#include "engine/diagnostics/shared_comment_lines.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

namespace ann = annotations;
using analysis::ir::CommentLine;
using syntax::TextRange;

bool is_params_projection(const ann::AnnotationType& type, const std::vector<std::string>& generics) {
  const auto found = ann::find_utility_reference(type, generics);
  return found && std::holds_alternative<ann::UtilityParams>(*found);
}

bool is_tuple_union(const ann::AnnotationType& type) {
  if (type.as<ann::ty::Tuple>()) return true;
  const auto* u = type.as<ann::ty::Union>();
  return u && !u->members.empty() &&
         std::all_of(u->members.begin(), u->members.end(), [](const auto& m) { return m.template as<ann::ty::Tuple>() != nullptr; });
}

const ann::ty::Parameterized* self_arguments(const ann::AnnotationType& type) {
  const auto* p = type.as<ann::ty::Parameterized>();
  return p && p->name == "self" ? p : nullptr;
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The class owning a `function A:b()` (or `A.x:b()`) definition: the finished analysis
// keeps no method map, so the name path is followed as the statement walk followed it.
std::optional<std::string> method_owner_class(const analysis::FileAnalysis& file, const syntax::SyntaxNode& definition) {
  const auto name = definition.child_node_of_kind(syntax::SyntaxKind::DotAccess);
  if (!name || !name->is_method_syntax()) return std::nullopt;
  // Views of the name tokens' text, which the tree keeps: no name is copied.
  std::vector<std::string_view> path;
  for (const syntax::SyntaxElement& child : name->children()) {
    if (child.is_token() && child.kind() == syntax::SyntaxKind::Name) path.push_back(child.as_token().text());
  }
  if (path.size() < 2) return std::nullopt;
  const auto range = definition.text_range();
  const auto scope = analysis::innermost_scope_at(file, range ? range->start : 0);
  if (!scope) return std::nullopt;
  std::optional<analysis::TableIndex> table = analysis::name_table_id_in_file(file, path[0], *scope, true);
  if (!table) return std::nullopt;
  std::optional<std::string> candidate;
  for (std::size_t k = 1;; ++k) {
    if (file.table(*table).name) candidate = file.table(*table).name;
    if (k + 1 >= path.size()) break;
    const analysis::FieldInfo* field = analysis::find_field(file, *table, path[k]);
    if (!field) break;
    candidate = field->ty ? analysis::ir::table_type_class_name(file, *field->ty) : std::nullopt;
    table = analysis::expr_table_id(file, field->value_expr, false);
    if (!table) break;
  }
  return candidate;
}

class FunctionChecker {
 public:
  FunctionChecker(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out)
      : file_(file), tree_(tree), out_(out) {}

  void check(const analysis::Function& function) {
    if (!function.def_node.node_id) return;
    const auto node_index = static_cast<std::uint32_t>(function.def_node.node_id->value());
    if (node_index >= tree_.nodes().size()) return;
    const syntax::SyntaxNode node(&tree_, node_index);
    definition_ = node.text_range().value_or(TextRange{0, 0});
    first_byte_ = TextRange{definition_.start, definition_.start + 1};
    block_ = annotation_block_of(node);
    lines_ = comment_lines_above(node);
    generic_names_.clear();
    for (const auto& g : function.generics) generic_names_.push_back(g.name);
    generics_.clear();
    for (const auto& g : function.generics) {
      std::optional<std::string> constraint;
      for (const auto& raw : function.generic_constraints_raw) {
        if (raw.name == g.name) constraint = raw.constraint;
      }
      generics_.push_back(ann::GenericDecl{g.name, constraint});
    }

    const std::optional<std::string> owner = method_owner_class(file_, node);
    const bool is_method = owner.has_value();
    const std::vector<std::string>* class_params = nullptr;
    if (is_method) {
      if (const analysis::TableIndex* table = file_.classes.get(*owner)) {
        class_params = &file_.table(*table).generic_params;
      }
    }
    if (class_params && !class_params->empty()) check_repeated_class_generics(*class_params);
    check_projections_and_tuples();
    check_class_type_parameters(class_params);
    if (!is_method) check_keyof_self();
    lower_types();
  }

 private:
  void report(const DiagnosticCode& code, std::string message, TextRange range) {
    push_diagnostic(code, out_, std::move(message), range.start, range.end);
  }

  // A template, not a std::function: every doc line of every function is tested.
  template <class Test>
  std::optional<TextRange> find_line(const Test& test, std::size_t nth = 1) const {
    for (const CommentLine& line : *lines_) {
      if (test(line.text) && --nth == 0) return TextRange{line.start, line.end};
    }
    return std::nullopt;
  }

  // The first `@tag` line naming `word` as a word.
  std::optional<TextRange> line_naming(std::string_view tag, std::string_view word) const {
    return find_line([&](std::string_view t) {
      return analysis::annotation_line_matches(t, tag) && analysis::find_in_comment_text(t, word);
    });
  }

  std::optional<TextRange> line_containing(std::string_view tag, std::string_view part) const {
    return find_line([&](std::string_view t) {
      return analysis::annotation_line_matches(t, tag) && t.find(part) != std::string_view::npos;
    });
  }

  std::optional<TextRange> tag_line(std::string_view tag, std::size_t nth = 1) const {
    return find_line([&](std::string_view t) { return analysis::annotation_line_matches(t, tag); }, nth);
  }

  void check_repeated_class_generics(const std::vector<std::string>& class_params) {
    for (const auto& g : block_->generics) {
      if (!contains(class_params, g.name)) continue;
      if (auto line = line_naming("---@generic", g.name)) {
        report(codes::REDUNDANT_CLASS_GENERIC,
               "`@generic " + g.name +
                   "` is already a type parameter on the class \u2014 remove it and use class-level generics",
               *line);
      }
    }
    const bool self_param =
        std::any_of(block_->params.begin(), block_->params.end(), [](const auto& p) { return p.name == "self"; });
    if (!self_param) return;
    if (auto line = line_containing("---@param", "self")) {
      report(codes::REDUNDANT_CLASS_GENERIC,
             "`@param self` is unnecessary \u2014 class-level type parameters are inherited by colon methods "
             "automatically",
             *line);
    }
  }

  void check_projections_and_tuples() {
    for (const auto& p : block_->params) {
      if (p.name == "..." || !is_params_projection(p.typ, generic_names_)) continue;
      report(codes::MALFORMED_ANNOTATION, "params<F> projection is only allowed in the vararg slot (`@param ... params<F>`)",
             line_containing("---@param", p.name).value_or(first_byte_));
    }
    const auto& returns = block_->return_types;
    if (returns.size() >= 2 && std::any_of(returns.begin(), returns.end(), is_tuple_union)) {
      std::optional<TextRange> span;
      for (const CommentLine& line : *lines_) {
        if (!analysis::annotation_line_matches(line.text, "---@return") && !ann::is_alias_value_line(line.text)) continue;
        if (!span) span = TextRange{line.start, line.end};
        span->end = line.end;
      }
      report(codes::MALFORMED_ANNOTATION,
             "cannot mix tuple-union @return with other @return annotations \u2014 use a single tuple-union line with "
             "`---|` continuations to list additional cases",
             span.value_or(first_byte_));
    }
    for (const auto& r : returns) {
      if (!is_params_projection(r, generic_names_)) continue;
      report(codes::MALFORMED_ANNOTATION,
             "params<F> projection cannot appear in @return (it expands multiple positions, not one)",
             tag_line("---@return").value_or(first_byte_));
    }
  }

  void check_class_type_parameters(const std::vector<std::string>* class_params) {
    const bool self_return =
        std::any_of(block_->return_types.begin(), block_->return_types.end(), [](const auto& r) { return self_arguments(r); });
    if (!self_return && block_->requires_.empty()) return;
    static const std::vector<std::string> none;
    const std::vector<std::string>& params = class_params ? *class_params : none;
    for (const auto& entry : block_->requires_) {
      const TextRange range = line_naming("---@requires", entry.name).value_or(definition_);
      if (contains(params, entry.name)) {
        ann::TypeParseState state;
        const ann::AnnotationType constraint = ann::parse_annotation_type(entry.constraint, state);
        analysis::report_annotation_problems(file_, constraint, generics_, range.start, range.end, out_);
      } else {
        report(codes::MALFORMED_ANNOTATION,
               "@requires references `" + entry.name + "`, which is not a type parameter of the method's class", range);
      }
    }
    for (const auto& r : block_->return_types) {
      const auto* self = self_arguments(r);
      if (!self || self->args.size() == params.size()) continue;
      const TextRange range = line_containing("---@return", "self").value_or(definition_);
      if (!params.empty()) {
        report(codes::MALFORMED_ANNOTATION,
               "@return self<...> expects " + std::to_string(params.size()) +
                   " type argument(s) to match the class, found " + std::to_string(self->args.size()),
               range);
      } else {
        report(codes::MALFORMED_ANNOTATION, "@return self<...> requires the method's class to declare type parameters",
               range);
      }
    }
  }

  void check_keyof_self() {
    for (const auto& g : block_->generics) {
      if (!g.constraint) continue;
      const std::string_view c = *g.constraint;
      if (c.size() <= 5 || !ann::text::starts_with(c, "keyof ") || ann::text::trim(c.substr(6)) != "self") continue;
      const auto line = find_line([&](std::string_view t) {
        return analysis::annotation_line_matches(t, "---@generic") && analysis::find_in_comment_text(t, g.name) &&
               t.find("keyof self") != std::string_view::npos;
      });
      report(codes::MALFORMED_ANNOTATION,
             "`@generic " + g.name + ": keyof self` requires the function to be a method on a class \u2014 `self` has no "
                                     "receiver here",
             line.value_or(definition_));
    }
  }

  void lower(const ann::AnnotationType& type, TextRange range) {
    analysis::report_annotation_problems(file_, type, generics_, range.start, range.end, out_);
  }

  void lower_types() {
    for (const auto& p : block_->params) lower(p.typ, line_naming("---@param", p.name).value_or(definition_));
    for (const auto& r : block_->return_types) lower(r, tag_line("---@return").value_or(definition_));
    for (std::size_t i = 0; i < block_->overloads.size(); ++i) {
      ann::TypeParseState state;
      const auto signature = ann::parse_fun_signature(block_->overloads[i], state);
      if (!signature) continue;
      const TextRange range = tag_line("---@overload", i + 1).value_or(definition_);
      for (const auto& param : signature->params) lower(param.typ, range);
      for (const auto& ret : signature->returns) lower(ret, range);
    }
  }

  const analysis::FileAnalysis& file_;
  const syntax::SyntaxTree& tree_;
  std::vector<Diagnostic>& out_;
  TextRange definition_{0, 0};
  TextRange first_byte_{0, 1};
  std::shared_ptr<const ann::AnnotationBlock> block_;
  std::shared_ptr<const CommentLines> lines_;
  std::vector<std::string> generic_names_;
  std::vector<ann::GenericDecl> generics_;
};

}  // namespace

void FunctionAnnotationChecks::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                          std::vector<Diagnostic>& out) const {
  FunctionChecker checker(file, tree, out);
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    checker.check(file.functions[i]);
  }
}

const DiagnosticRule& rule_function_annotation_checks() {
  static const FunctionAnnotationChecks rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
