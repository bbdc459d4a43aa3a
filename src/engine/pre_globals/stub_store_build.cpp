// The stub-store build: every step in its fixed order over one builder.
#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

void register_declared_tables(StubStoreBuilder&, std::span<const annotations::ExternalGlobal>,
                              std::span<const annotations::ClassDeclaration>, const BuildContext&) {}

void register_global_symbols(StubStoreBuilder&, std::span<const annotations::ExternalGlobal>, const BuildContext&) {}

}  // namespace orvane::engine::pre_globals
