// Stub function parameters whose written type names a workspace type are resolved again in the
// layer, so they see what the workspace registered under that name.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

// Holds its own copy of the annotation, so an entry stays usable without the function record it
// was taken from.
struct StubParamToResolve {
  annotations::AnnotationType annotation;
  SymbolIndex symbol;
  bool optional = false;
};

// Parameters are paired with their symbols and optional flags by position.
std::vector<StubParamToResolve> stub_params_naming(const model::Function& function,
                                                   const model::StringSet& registered_names) {
  std::vector<StubParamToResolve> kept;
  // The shortest list sets the bound, so no index runs past any of the three: 3 annotations, 2
  // args and 3 flags give 2 pairs, and the third annotation is left out.
  const std::size_t count =
      std::min({function.param_annotations.size(), function.args.size(), function.param_optional.size()});
  for (std::size_t i = 0; i < count; ++i) {
    if (!annotation_mentions_name(function.param_annotations[i], registered_names)) continue;
    kept.push_back({function.param_annotations[i], function.args[i], function.param_optional[i]});
  }
  return kept;
}

std::vector<annotations::GenericDecl> stub_param_generics(const model::Function& function) {
  std::vector<annotations::GenericDecl> generics;
  generics.reserve(function.generics.size());
  for (const model::GenericParam& generic : function.generics) {
    annotations::GenericDecl decl{generic.name, std::nullopt};
    // There is no early exit, so the last constraint recorded under the name wins; a generic
    // without one keeps `nullopt`.
    for (const model::GenericConstraintText& raw : function.generic_constraints_raw)
      if (raw.name == generic.name) decl.constraint = raw.constraint;
    generics.push_back(std::move(decl));
  }
  return generics;
}

}  // namespace

// Resolution reads the builder's class and alias maps, so the registered names have to be in them
// before this runs.
void reresolve_stub_param_types(WorkspaceBuilder& builder, const model::StringSet& registered_names) {
  if (registered_names.empty()) return;
  // The workspace's own functions come after the stub store's and are never visited.
  const std::uint64_t stub_functions = builder.stub_store().functions.len();
  for (std::uint64_t position = 0; position < stub_functions; ++position) {
    std::vector<StubParamToResolve> params = stub_params_naming(builder.functions.get(position), registered_names);
    if (params.empty()) continue;
    const std::vector<annotations::GenericDecl> generics = stub_param_generics(builder.functions.get(position));
    for (StubParamToResolve& param : params) {
      StoreBuildView view = builder.build_view();
      std::optional<core::ValueType> type = resolve_annotation_type(param.annotation, generics, view);
      // An optional parameter written as `string` becomes `string | nil`; an empty result stays
      // empty and gets no nil added.
      if (type && param.optional) type = core::ValueType::union_of({std::move(*type), core::ValueType::nil()});
      if (!param.symbol.is_global() || param.symbol.position() >= builder.symbols.len()) continue;
      const model::Symbol& symbol = builder.symbols.get(param.symbol.position());
      // Comparing through `get` first matters because `get_mut` makes the layer its own copy of a
      // stub symbol; an unchanged type leaves the element shared.
      if (symbol.versions.empty() || symbol.versions.front().resolved == type) continue;
      // Only the first version is rewritten, later ones stay as they were. An empty `type`
      // replaces an earlier resolved one too.
      builder.symbols.get_mut(param.symbol.position()).versions.front().resolved = std::move(type);
    }
  }
}

}  // namespace orvane::engine::pre_globals::workspace
