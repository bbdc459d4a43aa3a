// The hover block of a function declaration: header, returns, overload headers and return cases.
#include <algorithm>

#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/label_forms.hpp"
#include "engine/analysis/queries/self_type_texts.hpp"

namespace orvane::engine::analysis::queries {

using annotations::AnnotationType;
namespace ty = annotations::ty;
using core::ValueType;

namespace {

// Headers longer than this break into one parameter per line.
constexpr std::size_t kBlockHeaderWidth = 80;

// Null bindings mean that generic names are printed unsubstituted. The type is rendered at depth 1
// either way.
std::string block_type_text(const AnalysisData& data, const ValueType& type, const GenericBindings* bindings) {
  return bindings ? type_text_with_bindings(data, type, 1, *bindings) : type_to_text(data, type, 1);
}

// `lead` is "" for the declaration and "\n" for an overload: the width counts it.
std::string block_header(std::string_view lead, std::string_view name, const std::vector<std::string>& params) {
  std::string one_line = std::string(lead) + "function " + std::string(name) + "(";
  for (std::size_t i = 0; i < params.size(); ++i) one_line += (i > 0 ? ", " : "") + params[i];
  one_line += ")";
  // Adding the lead's size to the limit cancels the newline of an overload: an 80-character header
  // measures 81 against a limit of 81 and stays on one line. A header with fewer than two
  // parameters is never broken, however long it is.
  if (one_line.size() <= kBlockHeaderWidth + lead.size() || params.size() < 2) return one_line;
  std::string broken = std::string(lead) + "function " + std::string(name) + "(\n  ";
  for (std::size_t i = 0; i < params.size(); ++i) broken += (i > 0 ? ",\n  " : "") + params[i];
  return broken + "\n)";
}

// Characters, not bytes: continuation bytes of UTF-8 sequences are not counted.
std::size_t block_char_count(std::string_view text) {
  // Bytes of the form 10xxxxxx are continuations, so a three-byte dash counts as one character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string overload_self_text(const AnalysisData& data, const core::ResolvedOverload& overload,
                               const GenericBindings* bindings) {
  // An absent or empty argument list both give the bare "self"; otherwise the arguments are
  // written between angle brackets.
  if (!overload.returns_self_type_args || overload.returns_self_type_args->empty()) return "self";
  const GenericBindings none;
  std::string text = "self<";
  bool first = true;
  for (const core::AnnotationTypeBox& box : *overload.returns_self_type_args) {
    if (!first) text += ", ";
    first = false;
    if (const auto* a = box.get<AnnotationType>()) text += return_annotation_text(data, *a, bindings ? *bindings : none);
  }
  return text + ">";
}

// The sources are tried in a fixed order: a function returning self yields exactly one text,
// declared annotations come next, and inference is used only when nothing is declared.
std::vector<std::string> block_returns(const AnalysisData& data, FunctionIndex id, const model::Function& f,
                                       const GenericBindings* bindings) {
  if (f.returns_self) return {self_return_text(data, f, bindings)};
  if (f.return_annotations.empty()) return inferred_return_texts(data, id, 1);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < f.return_annotations.size(); ++i) {
    // The text built from the raw annotation takes precedence; without one, the resolved type is
    // rendered.
    std::optional<std::string> generic = generic_return_annotation_text(data, f, i, bindings);
    std::string text = return_label(generic ? std::move(*generic) : block_type_text(data, f.return_annotations[i], bindings),
                                    i, f);
    // The label list may be shorter than the annotations. A label "count" on a number gives
    // "count: number".
    if (i < f.return_labels.size() && f.return_labels[i]) text = *f.return_labels[i] + ": " + text;
    texts.push_back(std::move(text));
  }
  return texts;
}

// The description points into the function's overload list, so a case must not outlive the
// function record.
struct ReturnCase {
  std::string text;
  const std::optional<std::string>* description;
};

std::string block_cases(const AnalysisData& data, const model::Function& f, const GenericBindings* bindings) {
  std::vector<ReturnCase> cases;
  std::optional<std::string> previous;
  for (const core::ResolvedOverload& o : f.overloads) {
    if (!o.is_return_only) continue;
    std::string text = "(";
    for (std::size_t i = 0; i < o.returns.size(); ++i) text += (i > 0 ? ", " : "") + block_type_text(data, o.returns[i], bindings);
    text += ")";
    // Only neighbouring repeats collapse: cases A, A, B, A are listed as A, B, A, and the first of
    // a run supplies the description.
    if (previous && *previous == text) continue;
    previous = text;
    cases.push_back({std::move(text), &o.description});
  }
  if (cases.empty()) return {};
  std::size_t width = 0;
  // The width is taken in bytes, which is never less than the character count, so each padded text
  // ends at the same column.
  for (const ReturnCase& c : cases) width = std::max(width, c.text.size());
  std::string out = f.return_annotations.empty() ? "\n  cases (inferred):" : "\n  cases:";
  for (const ReturnCase& c : cases) {
    out += "\n    " + c.text;
    // A case without a description gets no padding, which avoids trailing spaces.
    if (!*c.description) continue;
    const std::size_t chars = block_char_count(c.text);
    // With "(true)" and "(nil, string)" the width is 13, so the first text gets 7 spaces before
    // its description and the second none.
    out.append(width > chars ? width - chars : 0, ' ');
    out += "  -- " + **c.description;
  }
  return out;
}

}  // namespace

std::optional<std::string> generic_return_annotation_text(const AnalysisData& data, const model::Function& function,
                                                          std::size_t index, const GenericBindings* bindings) {
  // The raw annotations may be fewer than the resolved ones; an index past their end yields none
  // and the caller uses the resolved type.
  if (index >= function.return_annotations_raw.size()) return std::nullopt;
  const AnnotationType* raw = &function.return_annotations_raw[index];
  // A variadic annotation is judged and printed by its inner type, so the text returned here
  // carries no variadic mark.
  if (const auto* va = raw->as<ty::VarArgs>()) raw = &*va->inner;
  if (!raw->as<ty::Parameterized>()) return std::nullopt;
  std::vector<model::GenericParam> known(function.generics.begin(), function.generics.end());
  // Names that the bindings supply count as known too; otherwise an annotation using them would be
  // rejected by the check below.
  if (bindings)
    for (const auto& [name, type] : bindings->entries()) known.push_back({name, std::nullopt});
  // A single unknown name rejects the whole annotation, which sends the caller back to the
  // resolved type.
  if (annotation_has_unknown_name(data, *raw, known)) return std::nullopt;
  std::string text = bindings ? substitute_bound_generics(data, *raw, *bindings).to_text() : raw->to_text();
  if (text.empty() || text == "?") return std::nullopt;
  return text;
}

std::string function_block_text(const AnalysisData& data, FunctionIndex id, std::string_view name, bool method,
                                const GenericBindings* bindings) {
  const model::Function& f = data.function(id);
  std::vector<std::string> params;
  for (std::size_t i = 0; i < f.args.size(); ++i) {
    // Only a first parameter actually named "self" is hidden; a method whose first parameter has
    // another name still shows it.
    if (i == 0 && method) {
      const std::string* arg = data.symbol(f.args[0]).name.text();
      if (arg && *arg == "self") continue;
    }
    params.push_back(function_param_text(data, f, i, 0, bindings));
  }
  if (f.is_vararg) params.push_back(f.vararg_annotation ? vararg_label(*f.vararg_annotation) : "...");
  std::string out = block_header("", name, params);
  const std::vector<std::string> returns = block_returns(data, id, f, bindings);
  if (!returns.empty()) out += "\n  -> " + join_with_comma(returns);

  for (const core::ResolvedOverload& o : f.overloads) {
    // Return-only overloads have no header of their own; they are listed as cases at the end of
    // the block.
    if (o.is_return_only) continue;
    std::vector<std::string> overload_params;
    for (const core::ResolvedOverloadParam& p : o.params) {
      // Unlike the declaration above, an overload drops "self" at whatever position it stands.
      if (method && p.name == "self") continue;
      std::string text = p.name;
      if (p.optional) text += "?";
      if (p.typ) text += ": " + block_type_text(data, *p.typ, bindings);
      overload_params.push_back(std::move(text));
    }
    out += block_header("\n", name, overload_params);
    std::vector<std::string> overload_returns;
    // The presence of the argument list, even an empty one, marks a return of self and takes the
    // place of the overload's listed returns.
    if (o.returns_self_type_args) {
      overload_returns.push_back(overload_self_text(data, o, bindings));
    } else {
      for (const ValueType& t : o.returns) overload_returns.push_back(block_type_text(data, t, bindings));
    }
    if (!overload_returns.empty()) out += "\n  -> " + join_with_comma(overload_returns);
  }
  // Cases come after the overload headers, and an empty case text leaves the block unchanged.
  return out + block_cases(data, f, bindings);
}

}  // namespace orvane::engine::analysis::queries
