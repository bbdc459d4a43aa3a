// The stub-store build: every step in its fixed order over one builder.
#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

std::optional<core::ValueType> call_return_type(const StubStoreBuilder&, std::span<const std::string>,
                                                std::span<const std::optional<std::vector<std::string>>>) {
  return std::nullopt;
}


model::PreResolvedGlobals build_stub_store(std::span<const annotations::ExternalGlobal>,
                                           std::span<const annotations::ClassDeclaration>,
                                           std::span<const annotations::AliasDeclaration>,
                                           const core::PathMap<std::string>&, const std::unordered_set<std::string>&) {
  return {};
}

}  // namespace orvane::engine::pre_globals
