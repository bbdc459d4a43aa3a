// The signature of one analysed FrameXML function, as InferredReturns.lua writes it.
#include "stub_gen/framexml/inferred_signature.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/returns_instance_of_class.hpp"

namespace orvane::stub_gen {

namespace {

namespace analysis = engine::analysis;
using analysis::model::FunctionIndex;
using analysis::model::SymbolIndex;

// The result is a view into the caller's text and lives no longer than it. Text made of blanks
// alone gives an empty view.
std::string_view signature_trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The ranges are spelled out for ASCII, so the answer does not depend on the locale, and bytes of
// a multi-byte character end a word.
bool signature_identifier_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "T" and one or more digits: the type variables a return text may tie to a parameter.
bool is_numbered_type_variable(std::string_view word) {
  // "T1" and "T12" pass; "T" is too short, and "T1x" fails at the "x".
  if (word.size() < 2 || word[0] != 'T') return false;
  for (std::size_t i = 1; i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  return true;
}

// Words are cut out whole before they are tested, so "MyT1" does not count as T1.
// "T1|table<string, T22>" gives T1 and T22. Repeats are kept for the caller to skip, and the views
// point into `text`.
std::vector<std::string_view> numbered_type_variables(std::string_view text) {
  std::vector<std::string_view> found;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!signature_identifier_byte(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && signature_identifier_byte(text[i])) ++i;
    const std::string_view word = text.substr(start, i - start);
    if (is_numbered_type_variable(word)) found.push_back(word);
  }
  return found;
}

// Three sources in falling order of weight: declared return annotations, then the owner class when
// the function returns an instance of it, then the text the engine infers. The first that applies
// supplies the whole list, and they are not mixed.
std::vector<std::string> signature_return_texts(const analysis::FileAnalysis& data, FunctionIndex id,
                                      std::optional<std::string_view> table_name) {
  const analysis::model::Function& function = data.function(id);
  std::vector<std::string> texts;
  if (!function.return_annotations.empty()) {
    for (const core::ValueType& declared : function.return_annotations)
      texts.push_back(analysis::queries::type_to_text(data, declared, 0));
    return texts;
  }
  // Without a table name, as for globals and colon methods, this step is skipped and the inferred
  // text is used.
  if (table_name && analysis::queries::returns_instance_of_class(data, function, *table_name))
    return {std::string(*table_name)};
  return analysis::queries::function_signature_text(data, id, 0);
}

// The parameter that first carries the type variable, its k-th version examined when
// the same symbol came k times before in the list.
std::optional<std::string> parameter_of_type_variable(const analysis::FileAnalysis& data,
                                                      const analysis::model::Function& function,
                                                      std::string_view variable) {
  for (std::size_t i = 0; i < function.args.size(); ++i) {
    const SymbolIndex arg = function.args[i];
    std::size_t earlier = 0;
    // For `function f(_, _)` where both arguments share one symbol, the second has earlier = 1 and
    // so reads versions[1], its own type and not that of the first.
    for (std::size_t j = 0; j < i; ++j) earlier += function.args[j] == arg ? 1 : 0;
    const analysis::model::Symbol& symbol = data.symbol(arg);
    // There may be fewer versions than repeats of the symbol, so the index is checked before it is
    // used.
    if (earlier >= symbol.versions.size()) continue;
    const std::optional<core::ValueType>& type = symbol.versions[earlier].resolved;
    if (!type || !type->is(core::TypeKind::TypeVariable) || type->text() != variable) continue;
    const std::string* name = symbol.name.text();
    // The first parameter that carries the variable decides. If it has no text name the search
    // ends with nothing and does not go on to a later one.
    if (!name) return std::nullopt;
    return *name;
  }
  return std::nullopt;
}

bool declares_generic(const analysis::model::Function& function, std::string_view name) {
  // The name must match exactly; a variable that merely appears in a return text is not a declared
  // generic.
  for (const analysis::model::GenericParam& generic : function.generics)
    if (generic.name == name) return true;
  return false;
}

// A function type that names its function, alone or as the first such member.
std::optional<FunctionIndex> named_function_of(core::ValueType type) {
  core::ValueType bare = std::move(type).into_unwrapped();
  // A function type without an index gives nothing here, which the caller treats like a type that
  // is no function. In a union or intersection such members are passed over until one with an
  // index turns up.
  if (bare.is(core::TypeKind::Function)) return bare.function_index();
  if (bare.is(core::TypeKind::Union) || bare.is(core::TypeKind::Intersection))
    for (const core::ValueType& member : bare.members())
      if (member.is(core::TypeKind::Function) && member.function_index()) return member.function_index();
  return std::nullopt;
}

// The stored type of an own expression, else its display type.
std::optional<core::ValueType> callee_type(const analysis::FileAnalysis& data, analysis::model::ExprId callee) {
  // The memo can be shorter than the expression list or hold an empty entry, so both are tested
  // before the stored type is used.
  if (callee.value() < data.expr_type_memo.size() && data.expr_type_memo[callee.value()])
    return data.expr_type_memo[callee.value()];
  analysis::VisitedSet visited;
  return analysis::queries::display_type_of_expr(data, callee, visited, 0);
}

bool returns_varargs(const analysis::model::Function& called) {
  if (called.has_vararg_return) return true;
  // Return-only overloads are left out: a vararg tail on one of those does not make the function
  // count.
  for (const core::ResolvedOverload& overload : called.overloads)
    if (!overload.is_return_only && overload.has_vararg_tail) return true;
  return false;
}

// Every return slot is the first value's slot, assigned once from a call of a function
// that hands back varargs.
bool passes_varargs_through(const analysis::FileAnalysis& data, const analysis::model::Function& function) {
  // Without this test a function that returns nothing would fall through the loop and be reported
  // as passing varargs on.
  if (function.rets.empty()) return false;
  for (const SymbolIndex slot_id : function.rets) {
    const analysis::model::Symbol& slot = data.symbol(slot_id);
    const auto* ret = slot.name.function_ret();
    // A function with a second return value has a slot of index 1 and fails here. The source is
    // tested last because the next line dereferences it.
    if (!ret || ret->index != 0 || slot.versions.empty() || !slot.versions.front().source) return false;
    const auto* call = data.expr(*slot.versions.front().source).as<analysis::model::Expr::Call>();
    if (!call) return false;
    // The callee's type names the called function; the call's own type is what it returned.
    const std::optional<core::ValueType> callee = callee_type(data, call->callee);
    if (!callee) return false;
    const std::optional<FunctionIndex> called = named_function_of(*callee);
    if (!called || !returns_varargs(data.function(*called))) return false;
  }
  return true;
}

}  // namespace

// One telling piece is enough: "string|nil" is true at "string", while "any | nil" runs out of
// pieces and is false. Brackets are not looked at, so "table<any|nil>" is cut to "table<any" and
// counts as telling.
bool return_text_is_informative(std::string_view text) {
  std::size_t start = 0;
  while (true) {
    const std::size_t cut = text.find_first_of("|&", start);
    // When no separator is left, the npos length takes the rest of the text. The optional mark is
    // removed below only from pieces longer than one byte, since a lone "?" would otherwise become
    // an empty piece and count as telling.
    std::string_view piece = signature_trim_blanks(text.substr(start, cut == std::string_view::npos ? cut : cut - start));
    // "any?" is any or nil: the optional mark says no more than a "nil" piece would.
    if (piece.size() > 1 && piece.back() == '?') piece = signature_trim_blanks(piece.substr(0, piece.find_last_not_of('?') + 1));
    if (piece != "any" && piece != "nil" && piece != "?") return true;
    if (cut == std::string_view::npos) return false;
    // After a trailing separator, start equals the text's size, which substr accepts, and the last
    // piece is empty.
    start = cut + 1;
  }
}

// The return texts come first because every reason to give up depends on them; parameter names are
// collected once the signature is sure to be kept.
std::optional<InferredSignature> infer_function_signature(const engine::analysis::FileAnalysis& data,
                                                          FunctionIndex id,
                                                          std::optional<std::string_view> table_name) {
  const analysis::model::Function& function = data.function(id);
  InferredSignature out;
  out.returns = signature_return_texts(data, id, table_name);
  if (out.returns.empty()) return std::nullopt;
  bool informative = false;
  // A single telling text keeps the whole list: returns of "any" and "string" are both written, so
  // the positions stay right.
  for (const std::string& text : out.returns) informative = informative || return_text_is_informative(text);
  if (!informative) return std::nullopt;

  for (const std::string& text : out.returns) {
    for (const std::string_view variable : numbered_type_variables(text)) {
      bool bound = false;
      for (const GenericBinding& binding : out.generics) bound = bound || binding.type_variable == variable;
      // A variable is bound once, at its first appearance, so returns "T1" and "T1|nil" give one
      // binding. The order of the bindings is therefore the order in the return texts.
      if (bound) continue;
      // One variable that cannot be tied drops the whole signature, not just that return, since
      // the written return would name a type variable that nothing declares.
      if (!declares_generic(function, variable)) return std::nullopt;
      std::optional<std::string> parameter = parameter_of_type_variable(data, function, variable);
      if (!parameter) return std::nullopt;
      out.generics.push_back(GenericBinding{std::string(variable), std::move(*parameter)});
    }
  }

  for (const SymbolIndex arg : function.args) {
    // Arguments held as global symbols are left out of the list. An unnamed one is kept as "_" so
    // that the parameters after it keep their position.
    if (arg.is_global()) continue;
    const std::string* name = data.symbol(arg).name.text();
    out.params.push_back(name ? *name : "_");
  }
  if (function.is_vararg) out.params.emplace_back("...");

  // A lone return of "string?" becomes "...string" when the function just hands on a vararg call.
  // With two or more return texts the list stays as it is.
  if (out.returns.size() == 1 && passes_varargs_through(data, function)) {
    std::string_view rest = out.returns.front();
    while (!rest.empty() && rest.back() == '?') rest.remove_suffix(1);
    rest = signature_trim_blanks(rest);
    // `rest` is a view into the text being replaced; the new string is built in full before the
    // assignment lets the old one go.
    if (!rest.empty() && rest != "any" && rest != "nil") out.returns = {"..." + std::string(rest)};
  }
  return out;
}

}  // namespace orvane::stub_gen
