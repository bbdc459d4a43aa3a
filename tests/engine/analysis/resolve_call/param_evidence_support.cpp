// Test helper: backward parameter inference over a snippet, its records as text.
#include "param_evidence_support.hpp"

namespace orvane::engine::analysis::testing {

// Walks the parameters of every function in the context and drops those that already have a type
// from some source. The set holds symbols, so a symbol listed twice appears once.
IdSet<SymbolIndex> untyped_params(const AnalysisContext& ctx) {
  IdSet<SymbolIndex> out;
  for (std::size_t f = 0; f < ctx.functions.size(); ++f) {
    const Function& function = ctx.functions[f];
    for (std::size_t i = 0; i < function.args.size(); ++i) {
      const Symbol& symbol = ctx.symbol(function.args[i]);
      if (const std::string* name = symbol.name.text(); name && *name == "self") continue;
      // The annotation list may be shorter than the parameter list, so the index is checked first;
      // parameters past its end count as unannotated.
      if (i < function.param_annotations.size() && !function.param_annotations[i].is_simple("")) continue;
      // Only the first version matters, as it is the value on entry; a type on a later assignment
      // does not exclude the parameter.
      if (!symbol.versions.empty() && symbol.versions.front().resolved) continue;
      out.insert(function.args[i]);
    }
  }
  return out;
}

// The context is placed in `run` before inference starts, and the candidate set is computed from
// that same context, so the symbol indices in the evidence match the ones `text_of` looks up
// later.
EvidenceRun infer_evidence(std::string_view source, bool resolved, ResolveSetup setup) {
  EvidenceRun run{resolved ? resolve_source(source, std::move(setup)) : build_only(source, std::move(setup)), {}};
  run.evidence = resolve_call::infer_backward_param_types(run.r.ctx, untyped_params(run.r.ctx));
  return run;
}

std::string types_text(const std::vector<core::ValueType>& types) {
  std::string out = "[";
  for (std::size_t i = 0; i < types.size(); ++i) out += (i ? ", " : "") + core::to_debug_string(types[i]);
  return out + "]";
}

// `demands` is printed even when empty, while the other parts appear only when they hold
// something. A record without any evidence therefore reads `demands=[]`, which differs from `none`
// for no record.
std::string evidence_text(const ParamUseEvidence& e) {
  std::string out = "demands=" + types_text(e.demands);
  if (!e.supporting.empty()) out += " supporting=" + types_text(e.supporting);
  if (!e.argument_types.empty()) out += " arguments=" + types_text(e.argument_types);
  if (!e.compared_literals.empty()) out += " compared=" + types_text(e.compared_literals);
  if (!e.field_uses.empty()) {
    out += " fields=";
    for (const FieldUse& use : e.field_uses) out += use.field_name + "@" + std::to_string(use.position) + ";";
  }
  if (e.nilable) out += " nilable";
  if (e.generic_dependent) out += " generic";
  return out;
}

// Keeps a misspelt name apart from a parameter without evidence: the first gives `<no symbol>`,
// the second `none`.
std::string EvidenceRun::text_of(std::string_view name) const {
  const std::optional<SymbolIndex> symbol = r.symbol_named(name);
  if (!symbol) return "<no symbol>";
  const auto it = evidence.find(*symbol);
  return it == evidence.end() ? "none" : evidence_text(it->second);
}

}  // namespace orvane::engine::analysis::testing
