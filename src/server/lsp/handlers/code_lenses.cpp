// Code lenses and their resolution.
#include "server/lsp/handlers/code_lenses.hpp"

#include <limits>

#include "engine/analysis/queries/code_lens.hpp"
#include "server/lsp/handlers/class_implementations.hpp"
#include "server/lsp/handlers/definitions.hpp"
#include "server/lsp/handlers/lua_queries.hpp"
#include "server/lsp/handlers/workspace_references.hpp"
#include "server/lsp/line_table.hpp"

namespace orvane::server::lsp {

namespace queries = engine::analysis::queries;

namespace {

// One takes the singular, as in "1 usage"; other counts, zero included, take the plural, as in "0
// usages".
std::string lens_count_title(std::size_t count, const char* one, const char* many) {
  if (count == 1) return std::string("1 ") + one;
  return std::to_string(count) + " " + many;
}

// Null arguments leave the key out altogether. The lenses with nothing to show pass null together
// with an empty command.
Json lens_command(std::string title, std::string command, Json arguments) {
  Json out = {{"title", std::move(title)}, {"command", std::move(command)}};
  if (!arguments.is_null()) out["arguments"] = std::move(arguments);
  return out;
}

// The pointer refers into `data` and is valid only while that value lives unchanged. Null stands
// for a missing key, a value that is not a string, or data that is not an object, so a caller that
// got a string may use `data` as an object.
const std::string* lens_string(const Json& data, const char* key) {
  if (!data.is_object()) return nullptr;
  auto it = data.find(key);
  return it != data.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

// Usages and implementations lenses leave here with `data` only, and resolve_code_lens later
// computes their titles from it. Overrides lenses carry their command from the start, because
// their locations are already part of the query's result.
std::optional<Json> build_code_lenses(const RequestContext& ctx, const std::string& uri,
                                      const engine::config::CodeLensSwitches& switches,
                                      const OpenDocument& document) {
  if (!document.analysis || !document.analysis->tree || !document.analysis->file) return std::nullopt;
  const auto& analysis = *document.analysis->file;
  const std::string& text = document.text;
  const LineTable lines(text);
  Json out = Json::array();
  if (switches.references) {
    for (const auto& target : queries::code_lens_targets(analysis, *document.analysis->tree)) {
      // The range is empty: both ends are the start of the target. `nameOffset` is kept apart from
      // it, since the later reference search starts at the name.
      out.push_back({{"range", offsets_to_range(text, lines, target.start, target.start, ctx.utf8)},
                     {"data", {{"name", target.name}, {"nameOffset", target.name_offset}, {"uri", uri}}}});
    }
  }
  // With both switches off, the second query and the resolver are not needed.
  if (!switches.implementations && !switches.overrides) return out;
  LocationResolver resolver(&ctx.open_documents, ctx.utf8);
  for (const auto& info : queries::code_lenses(analysis)) {
    const auto range = info.range();
    const Range lsp_range = offsets_to_range(text, lines, range.start, range.end, ctx.utf8);
    if (const auto* implementations = std::get_if<queries::CodeLensInfo::ClassImplementations>(&info.lens)) {
      if (!switches.implementations) continue;
      // The `kind` entry is what resolve_code_lens uses to tell this lens from a usages lens,
      // which has none.
      out.push_back({{"range", lsp_range},
                     {"data", {{"className", implementations->class_name}, {"kind", "implementations"}, {"uri", uri}}}});
    } else if (const auto* overrides = std::get_if<queries::CodeLensInfo::MethodOverride>(&info.lens)) {
      if (!switches.overrides) continue;
      auto locations = targets_to_locations(overrides->locations, uri, text, lines, resolver,
                                            ctx.state.pinned_file_texts.get());
      out.push_back({{"range", lsp_range},
                     {"command", lens_command("overrides " + overrides->class_name, "orvane-ls.showSuperDefinition",
                                              Json::array({uri, lsp_range.start, Json(locations)}))}});
    }
  }
  return out;
}

std::optional<std::string> lens_data_kind(const Json& data) {
  const auto* kind = lens_string(data, "kind");
  if (!kind) return std::nullopt;
  return *kind;
}

// Finds a name again after edits have shifted the text. With a stored offset of 100 and targets of
// that name at 90 and 115, the distances are 10 and 15, so 90 is returned. The analysis must have
// both its file and its tree, as they are dereferenced unchecked.
std::optional<std::uint32_t> relocate_lens_name(const std::string& name, std::uint32_t offset,
                                                const DocumentAnalysis& analysis) {
  std::optional<std::uint32_t> best;
  std::uint64_t best_distance = 0;
  for (const auto& target : queries::code_lens_targets(*analysis.file, *analysis.tree)) {
    if (target.name != name) continue;
    // The smaller offset is subtracted from the larger one, as an unsigned difference the other
    // way round would wrap.
    const std::uint64_t distance =
        target.name_offset > offset ? target.name_offset - offset : offset - target.name_offset;
    // The strict comparison keeps the earlier target when two are equally near.
    if (!best || distance < best_distance) {
      best = target.name_offset;
      best_distance = distance;
    }
  }
  return best;
}

// The data comes back from the client, so each entry is checked before use. Nothing is returned
// when an entry is missing or malformed, or the document is not open. A search without an answer
// gives a lens with no locations instead.
std::optional<UsagesLens> resolve_usages_lens(const RequestContext& ctx, const Json& data) {
  const auto* uri = lens_string(data, "uri");
  const auto* name = lens_string(data, "name");
  if (!uri || !name) return std::nullopt;
  const auto offset_json = data.find("nameOffset");
  if (offset_json == data.end() || !offset_json->is_number_unsigned()) return std::nullopt;
  const auto stored = offset_json->get<std::uint64_t>();
  // Checked before the narrowing below, which would otherwise cut a larger number down to a
  // different, valid-looking offset.
  if (stored > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const auto key = canonical_uri_text(*uri);
  if (!key) return std::nullopt;
  auto it = ctx.open_documents.find(*key);
  if (it == ctx.open_documents.end()) return std::nullopt;
  const OpenDocument& document = it->second;
  auto offset = static_cast<std::uint32_t>(stored);
  if (document.analysis && document.analysis->tree && document.analysis->file) {
    // The text may have changed since the lens was built. If no target of that name is left, or
    // there is no analysis, the stored offset is used as it is.
    if (auto moved = relocate_lens_name(*name, offset, *document.analysis)) offset = *moved;
  }
  const LineTable lines(document.text);
  // Offsets become line and character against the current text, in the encoding of this
  // connection; the reference search takes that position, not the offset.
  const Position position = offset_to_position(document.text, lines, offset, ctx.utf8);
  // Has to run before the search below, which works on the same documents and state.
  prefetch_lens_references(*key, offset, ctx.open_documents, ctx.state);
  auto locations = answer_references(*key, position.line, position.character, false, false, ctx.open_documents,
                                     ctx.state);
  return UsagesLens{*key, position, locations ? std::move(*locations) : std::vector<Location>{}};
}

// Unlike a usages lens, this one needs neither an open document nor an offset: the class name is
// enough, and the URI is only passed on in canonical form.
std::optional<ImplementationsLens> resolve_implementations_lens(const RequestContext& ctx, const Json& data) {
  const auto* uri = lens_string(data, "uri");
  const auto* class_name = lens_string(data, "className");
  if (!uri || !class_name) return std::nullopt;
  const auto key = canonical_uri_text(*uri);
  if (!key) return std::nullopt;
  LocationResolver resolver(&ctx.open_documents, ctx.utf8);
  return ImplementationsLens{*key, class_implementation_locations(ctx.state, *class_name, resolver)};
}

// Each path sets a command, so a lens that cannot be resolved still gets a title, with a zero
// count and an empty command.
Json resolve_code_lens(const RequestContext& ctx, Json lens) {
  const auto data = lens.find("data");
  if (data == lens.end() || data->is_null()) {
    lens["command"] = lens_command("0 usages", "", Json());
    return lens;
  }
  // Data without a `kind` compares unequal here and is treated as a usages lens.
  if (lens_data_kind(*data) == "implementations") {
    if (auto found = resolve_implementations_lens(ctx, *data)) {
      // A copy of the range's start, taken before the lens is changed.
      const Json start = lens["range"]["start"];
      lens["command"] =
          lens_command(lens_count_title(found->locations.size(), "implementation", "implementations"),
                       "orvane-ls.showReferences", Json::array({found->uri, start, Json(found->locations)}));
    } else {
      lens["command"] = lens_command("0 implementations", "", Json());
    }
    return lens;
  }
  if (auto found = resolve_usages_lens(ctx, *data)) {
    lens["command"] = lens_command(lens_count_title(found->locations.size(), "usage", "usages"),
                                   "orvane-ls.showReferences",
                                   Json::array({found->uri, found->position, Json(found->locations)}));
  } else {
    lens["command"] = lens_command("0 usages", "", Json());
  }
  return lens;
}

}  // namespace orvane::server::lsp
