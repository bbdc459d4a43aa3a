// Definition and type-definition answers from the queries' navigation targets.
#include "server/lsp/handlers/definitions.hpp"

#include <algorithm>

#include "server/lsp/positions.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

// Turns navigation targets into the locations or links that answer a definition request. Each
// target is resolved to a location, local ones against the document's own text and external ones
// through the resolver, and repeats are removed. The response then takes its shape from the
// client's link support and the number of locations, and links also carry the range of the token
// they start from.
std::vector<Location> targets_to_locations(const DefinitionTargets& targets, const std::string& uri,
                                           std::string_view text, const LineTable& lines,
                                           LocationResolver& resolver,
                                           const engine::pre_globals::blob::StubFileContents* pinned) {
  std::vector<Location> out;
  for (const auto& target : targets) {
    std::optional<Location> location;
    if (const auto* local = target.as_local()) {
      location = Location{uri, offsets_to_range(text, lines, local->range.start, local->range.end, resolver.utf8())};
    } else if (const auto* external = target.as_external()) {
      location = target_to_location(resolver, external->location, pinned);
    }
    // A target that is neither local nor external, or that does not resolve, has no location and
    // is skipped. The linear search keeps the order of the targets, so the first of two equal
    // locations stays.
    if (!location || std::find(out.begin(), out.end(), *location) != out.end()) continue;
    out.push_back(std::move(*location));
  }
  return out;
}

namespace {

// The token a link starts from: of two neighbours the name on the right, else the left one.
std::optional<syntax::TextRange> definition_origin_token(const syntax::SyntaxTree& tree, std::uint32_t offset) {
  const auto found = tree.token_at_offset(offset);
  switch (found.kind) {
    case syntax::TokenAtOffset::Kind::None:
      return std::nullopt;
    case syntax::TokenAtOffset::Kind::Single:
      return found.left.text_range();
    case syntax::TokenAtOffset::Kind::Between:
      // Between "." and "bar" the cursor belongs to bar on the right; between "foo" and "(" the
      // right token is no name, so foo on the left is taken.
      return found.right.kind() == syntax::SyntaxKind::Name ? found.right.text_range() : found.left.text_range();
  }
  return std::nullopt;
}

}  // namespace

std::optional<Json> definition_response_from_targets(const RequestContext& ctx, const DefinitionTargets& targets,
                                                     const std::string& uri, const OpenDocument& document,
                                                     bool link_support, std::uint32_t offset) {
  if (!document.analysis || !document.analysis->tree || !document.analysis->file) return std::nullopt;
  const LineTable lines(document.text);
  LocationResolver resolver(&ctx.open_documents, ctx.utf8);
  auto locations = targets_to_locations(targets, uri, document.text, lines, resolver, ctx.state.pinned_file_texts.get());
  if (locations.empty()) return std::nullopt;
  // The shape depends on the count: one location gives a bare object, two give an array of two.
  if (!link_support) {
    if (locations.size() == 1) return Json(locations.front());
    return Json(locations);
  }
  // Stays empty when no token touches the offset; the links are then sent without an origin range.
  std::optional<Range> origin;
  if (auto token = definition_origin_token(*document.analysis->tree, offset)) {
    origin = offsets_to_range(document.text, lines, token->start, token->end, ctx.utf8);
  }
  Json links = Json::array();
  for (const auto& location : locations) {
    // The protocol wants the selection range to lie within the target range; using one range for
    // both meets that.
    Json link = {{"targetUri", location.uri}, {"targetRange", location.range}, {"targetSelectionRange", location.range}};
    if (origin) link["originSelectionRange"] = *origin;
    links.push_back(std::move(link));
  }
  return links;
}

}  // namespace orvane::server::lsp
