// Signature parts of a shared function as one writer file gives them.
#include "engine/analysis/deferred/harvest_signature.hpp"

#include <algorithm>
#include <utility>

#include "engine/analysis/ir/type_list_transforms.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

namespace {

// The version a parameter position reads: one per earlier position naming the same symbol.
const model::SymbolVersion* param_version(const model::Symbol& symbol, const std::vector<model::SymbolIndex>& args,
                                          std::size_t position) {
  // For arguments `a, b, a`, position 2 has one earlier `a` and so reads version 1. The result is
  // null when the symbol has fewer versions than that; `position` must lie within `args`.
  const auto earlier =
      static_cast<std::size_t>(std::count(args.begin(), args.begin() + position, args[position]));
  return earlier < symbol.versions.size() ? &symbol.versions[earlier] : nullptr;
}

// An annotation with no simple text counts as annotated; only an empty simple text means there is
// none.
bool is_unannotated(const annotations::AnnotationType& annotation) {
  const std::string* text = annotation.simple_text();
  return text && text->empty();
}

// The store leaves the parameter open: no annotation and no type on its version.
bool store_param_open(const model::PreResolvedGlobals& index, const model::Function& shared, std::size_t i) {
  // A position past the end of the annotation list counts as closed, just like an annotated one.
  if (i >= shared.param_annotations.size() || !is_unannotated(shared.param_annotations[i])) return false;
  const model::SymbolIndex id = shared.args[i];
  // Only a global id within the store's symbol table can be looked up there; with any other id the
  // position stays closed.
  if (!id.is_global() || id.position() >= index.symbols.len()) return false;
  const model::SymbolVersion* version = param_version(index.symbols.get(id.position()), shared.args, i);
  // A missing version isn't open either: the version has to exist and lack a type.
  return version && !version->resolved;
}

// Starts at depth 0 with a new context for each type, so what one harvest uses up in its context
// isn't missing for the next.
ValueType harvest_signature_type(const ValueType& type, const HarvestParts& parts) {
  HarvestContext ctx(parts.table_map, parts.file_path, parts.type_params);
  return harvest_expr_type(type, parts.analysis, parts.index, 0, &parts.analysis, ctx);
}

}  // namespace

// `shared` indexes the store's functions and `own` the analysis's, so the two must not be swapped.
// The resulting `param_types` is either empty or exactly as long as the shared function's argument
// list.
HarvestedParams harvest_param_types(const model::PreResolvedGlobals& index, model::FunctionIndex shared,
                                    model::FunctionIndex own, const AnalysisData& analysis,
                                    std::optional<std::string> path, const HarvestTableMap& mirror) {
  HarvestedParams out;
  const model::Function& s = index.functions.get(shared.position());
  const model::Function& f = analysis.function(own);
  std::vector<std::string> candidates;
  // Generics are matched by name: if the store has `T` and the writer has `T` and `U`, only `U`
  // becomes a candidate.
  for (const model::GenericParam& g : f.generics) {
    const bool store_has = std::any_of(s.generics.begin(), s.generics.end(),
                                       [&](const model::GenericParam& sg) { return sg.name == g.name; });
    if (!store_has) candidates.push_back(g.name);
  }
  // Leaves all lists empty for a function that isn't listed, instead of one empty entry per
  // position.
  if (!index.untyped_param_functions.contains(shared)) return out;

  // The generic names of both signatures stay type variables here: harvested as `any`
  // they would drop the parameter and leave no name to keep.
  std::vector<std::string> kept;
  for (const model::GenericParam& g : s.generics) kept.push_back(g.name);
  kept.insert(kept.end(), candidates.begin(), candidates.end());
  const HarvestParts parts{analysis, index, std::move(path), mirror, std::move(kept)};
  out.param_types.reserve(s.args.size());
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    std::optional<ValueType> entry;
    // The writer's function may take fewer parameters than the shared one; the positions it lacks
    // stay empty.
    if (store_param_open(index, s, i) && i < f.args.size()) {
      const model::SymbolVersion* version = param_version(analysis.symbol(f.args[i]), f.args, i);
      if (version && version->resolved) {
        ValueType harvested = harvest_signature_type(*version->resolved, parts);
        // A harvested type that contains `any` is dropped whole, and its position isn't recorded
        // as inferred.
        if (!harvested.contains_any()) {
          entry = std::move(harvested);
          if (analysis.resolve.inferred_params.contains(f.args[i]))
            out.inferred_positions.push_back(static_cast<std::uint32_t>(i));
        }
      }
    }
    // Added for unfilled positions too, because readers match entries to parameters by index. With
    // three parameters of which only the second gets a type, the list is none, type, none.
    out.param_types.push_back(std::move(entry));
  }
  // Has to run after the loop, since the finished types decide which candidate names are kept.
  out.generic_names = ir::names_used_as_type_variables(std::move(candidates), out.param_types);
  return out;
}

// Works on a copy, so the analysis's own record keeps its types. A parameter without a type stays
// without one.
core::ResolvedOverload harvest_return_record(const core::ResolvedOverload& overload, const HarvestParts& parts) {
  core::ResolvedOverload copy = overload;
  for (core::ResolvedOverloadParam& param : copy.params)
    if (param.typ) param.typ = harvest_signature_type(*param.typ, parts);
  for (ValueType& r : copy.returns) r = harvest_signature_type(r, parts);
  return copy;
}

}  // namespace orvane::engine::analysis::deferred
