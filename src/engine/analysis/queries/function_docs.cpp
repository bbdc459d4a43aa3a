// A function's documentation block, in its fixed order of parts.
#include "engine/analysis/queries/function_docs.hpp"

#include <vector>

#include "engine/analysis/queries/stub_deprecation.hpp"
#include "engine/analysis/resolve/query_filters.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis::queries {

namespace {

std::string joined_by_blank_line(const std::vector<std::string>& parts) {
  std::string text;
  // The separator goes between parts only, so a single part is returned unchanged and an empty
  // list gives an empty string.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += "\n\n";
    text += parts[i];
  }
  return text;
}

std::optional<std::string> param_lines_part(const AnalysisData& data, const model::Function& f) {
  std::vector<std::string> lines;
  // Descriptions are matched to parameters by position, and the shorter list ends the loop. A
  // parameter without a description or a name text gets no line.
  for (std::size_t i = 0; i < f.args.size() && i < f.param_descriptions.size(); ++i) {
    const std::optional<std::string>& description = f.param_descriptions[i];
    if (!description) continue;
    const auto* name = data.symbol(f.args[i]).name.text();
    if (!name) continue;
    // The "?" is left out when the annotation already admits nil, which would say the same thing
    // twice; an optional parameter with no annotation at its index keeps it.
    const bool optional_marker = i < f.param_optional.size() && f.param_optional[i] &&
                                 !(i < f.param_annotations.size() && annotations::contains_nil(f.param_annotations[i]));
    lines.push_back("@*param* `" + std::string(*name) + (optional_marker ? "?" : "") + "` \u2014 " + *description);
  }
  if (lines.empty()) return std::nullopt;
  return joined_by_blank_line(lines);
}

// The order follows the table below, not the set: a function in both classic and retail gives
// "Flavors: Retail, Classic". An empty set yields no line.
std::optional<std::string> flavors_line(core::FlavorSet flavors) {
  if (flavors.empty()) return std::nullopt;
  static constexpr std::pair<core::FlavorSet, const char*> names[] = {
      {core::FlavorSet::retail(), "Retail"},
      {core::FlavorSet::classic(), "Classic"},
      {core::FlavorSet::classic_era(), "Classic Era"},
      {core::FlavorSet::forever(), "Forever"},
  };
  std::string line = "Flavors: ";
  bool first = true;
  for (const auto& [flavor, name] : names) {
    if (!flavors.intersects(flavor)) continue;
    if (!first) line += ", ";
    line += name;
    first = false;
  }
  return line;
}

}  // namespace

std::optional<std::string> see_text(std::span<const std::string> entries) {
  if (entries.empty()) return std::nullopt;
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const std::string& entry : entries) lines.push_back("@*see* " + entry);
  return joined_by_blank_line(lines);
}

std::optional<std::string> function_doc_markdown(const AnalysisData& data, FunctionIndex id) {
  const model::Function& f = data.function(id);
  std::vector<std::string> parts;
  // An exempt function gets no deprecation part at all, even if it carries a message.
  if (f.deprecated && !stub_deprecation_exempt(data, id))
    parts.push_back(f.deprecated_message ? "**Deprecated.** " + *f.deprecated_message : "**Deprecated.**");
  if (f.doc) parts.push_back(*f.doc);
  if (std::optional<std::string> params = param_lines_part(data, f)) parts.push_back(std::move(*params));
  // The return lines are joined into one part first. Since parts use the same blank line between
  // them, the reader sees a uniform sequence of paragraphs.
  if (const std::vector<std::string> returns = resolve::return_description_lines(f); !returns.empty())
    parts.push_back(joined_by_blank_line(returns));
  if (std::optional<std::string> see = see_text(f.see)) parts.push_back(std::move(*see));
  if (std::optional<std::string> secrecy = secrecy_block(data, id)) parts.push_back(std::move(*secrecy));
  if (std::optional<std::string> flavors = flavors_line(f.flavors)) parts.push_back(std::move(*flavors));
  // Having no parts gives none rather than an empty string, so a caller can tell that there is no
  // documentation without inspecting the text.
  if (parts.empty()) return std::nullopt;
  return joined_by_blank_line(parts);
}

}  // namespace orvane::engine::analysis::queries
