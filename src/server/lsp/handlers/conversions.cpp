// Rename and inlay-hint answers.
#include "server/lsp/handlers/conversions.hpp"

#include "server/lsp/handlers/lua_queries.hpp"
#include "server/lsp/handlers/record_conversions.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/stub_paths.hpp"
#include "workspace/display_path.hpp"

namespace orvane::server::lsp {

namespace queries = engine::analysis::queries;

// Builds the answers for rename and inlay hints. A rename first checks that the position holds a
// renameable name, then searches the workspace; the search result feeds either the edit or the
// refusal message. Inlay hints are computed on the analysed text and then passed one by one
// through a conversion that moves or drops them, so that they fit the text with the edits still
// waiting for analysis.
std::optional<WorkspaceReferences> rename_references(const RequestContext& ctx, const std::string& uri,
                                                     Position position) {
  if (!prepare_rename_target(ctx, uri, position)) return std::nullopt;
  return find_references_across_workspace(document_key(uri), position.line, position.character, true, true,
                                          ctx.open_documents, ctx.state);
}

// Stub locations stay in the search result and are filtered only here, so the edit may be built
// from an empty list.
Json answer_rename_edit(const WorkspaceReferences& found, const std::string& new_name) {
  std::vector<Location> editable;
  for (const auto& location : found.locations) {
    if (!is_stub_path(location.uri)) editable.push_back(location);
  }
  return rename_workspace_edit(editable, new_name);
}

// Two unsearched files a.lua and b.lua read as "analyzing a.lua, b.lua, so it can't tell"; an
// empty list would leave the sentence without a name.
std::string rename_refusal_message(const WorkspaceReferences& found, const ServerState& state) {
  std::string names;
  for (const auto& path : found.unsearched) {
    if (!names.empty()) names += ", ";
    names += workspace::display_path_in_workspace(path, state.roots);
  }
  return "Can't rename: orvane_ls hit an internal error analyzing " + names +
         ", so it can't tell what there uses the name.";
}

queries::InlayHintSettings inlay_hint_settings_for(const engine::config::ConfigSet& config,
                                                   const std::filesystem::path& path) {
  queries::InlayHintSettings settings;
  settings.parameter_names = config.hint_parameter_names_for(path);
  settings.variable_types = config.hint_variable_types_for(path);
  settings.function_return_types = config.hint_function_return_types_for(path);
  settings.for_variable_types = config.hint_for_variable_types_for(path);
  settings.parameter_types = config.hint_parameter_types_for(path);
  settings.chained_return_types = config.hint_chained_return_types_for(path);
  return settings;
}

std::optional<Json> inlay_hint_to_lsp(const queries::InlayHintItem& hint, const ChangedRegion* edits,
                                      std::string_view reporting, const LineTable& reporting_lines, bool utf8) {
  std::int64_t at = hint.offset;
  if (edits && edits->state == ChangedRegion::kWholeText) {
    // With the whole text replaced there is no old end to move hints from, so only those before
    // the first changed byte survive.
    if (static_cast<std::uint64_t>(at) >= edits->start) return std::nullopt;
  } else if (edits && edits->state == ChangedRegion::kContiguous) {
    const auto offset = static_cast<std::uint64_t>(at);
    // The region is half-open: with start 10 and old_end 15, hints at 10 and 14 are dropped, while
    // one at 15 is kept and moved.
    if (offset >= edits->start && offset < edits->old_end) return std::nullopt;
    if (offset >= edits->old_end) {
      // The length change is stored wrapping: read it back as signed.
      at += static_cast<std::int64_t>(edits->growth);
      // With old_end 15 and three bytes removed, growth reads as -3 and a hint at 15 lands on 12.
      // A negative result has to leave here, before the unsigned cast below makes it huge.
      if (at < 0) return std::nullopt;
    }
  }
  // A hint exactly at the end is dropped too: in a text of 20 bytes the last accepted offset is
  // 19.
  if (static_cast<std::uint64_t>(at) >= reporting.size()) return std::nullopt;
  // In the protocol, kind 1 marks a type hint and kind 2 a parameter hint.
  return Json{{"position", offset_to_position(reporting, reporting_lines, static_cast<std::uint64_t>(at), utf8)},
              {"label", hint.label},
              {"kind", hint.is_type ? 1 : 2},
              {"paddingLeft", hint.padding_left},
              {"paddingRight", hint.padding_right}};
}

std::optional<Json> answer_inlay_hints(const RequestContext& ctx, const Range& range,
                                       const queries::InlayHintSettings& settings, const OpenDocument& document) {
  if (!document.analysis || !document.analysis->tree || !document.analysis->file) return std::nullopt;
  // Both are needed: without a recorded region there is nothing to move hints by, so the analysed
  // text is reported as it stands.
  const bool edited = document.pending_text && document.edit_span.state != ChangedRegion::kNothing;
  const std::string& reporting = edited ? *document.pending_text : document.text;
  const LineTable reporting_lines(reporting);
  const LineTable analysed_lines(document.text);
  const auto start = position_to_offset(document.text, analysed_lines, range.start, ctx.utf8);
  const auto end = position_to_offset(document.text, analysed_lines, range.end, ctx.utf8);
  const auto hints =
      queries::inlay_hints_in_range(*document.analysis->file, *document.analysis->tree, start, end, settings);
  Json out = Json::array();
  for (const auto& hint : hints) {
    if (auto converted = inlay_hint_to_lsp(hint, edited ? &document.edit_span : nullptr, reporting, reporting_lines, ctx.utf8)) {
      out.push_back(std::move(*converted));
    }
  }
  return out;
}

}  // namespace orvane::server::lsp
