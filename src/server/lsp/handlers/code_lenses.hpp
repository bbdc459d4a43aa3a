// Code lenses of Lua documents: usages counts and implementations counts resolved on
// demand, and overrides markers sent complete.
#pragma once

#include <optional>
#include <string>

#include "engine/config/config_set.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

// The unresolved usages and implementations lenses, then the overrides lenses; nothing when
// the document has no tree or analysis.
std::optional<Json> build_code_lenses(const RequestContext& ctx, const std::string& uri,
                                      const engine::config::CodeLensSwitches& switches,
                                      const OpenDocument& document);

// The "kind" text of a lens's data, when it has one.
std::optional<std::string> lens_data_kind(const Json& data);

// The name offset of the lens target named `name` nearest to `offset` (the first on a tie).
std::optional<std::uint32_t> relocate_lens_name(const std::string& name, std::uint32_t offset,
                                                const DocumentAnalysis& analysis);

struct UsagesLens {
  std::string uri;
  Position position;
  std::vector<Location> locations;
};
std::optional<UsagesLens> resolve_usages_lens(const RequestContext& ctx, const Json& data);

struct ImplementationsLens {
  std::string uri;
  std::vector<Location> locations;
};
std::optional<ImplementationsLens> resolve_implementations_lens(const RequestContext& ctx, const Json& data);

// The lens with its title and command; its range and data go back unchanged.
Json resolve_code_lens(const RequestContext& ctx, Json lens);

}  // namespace orvane::server::lsp
