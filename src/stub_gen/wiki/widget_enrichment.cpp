// The widget enrichment: annotation lines, optional marks and skippable-argument
// overloads from the methods' wiki pages, written bottom-up into each stub file.
#include "stub_gen/wiki/widget_enrichment.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "engine/pre_globals/blob/replace_file.hpp"
#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/wiki/widget_arg_groups.hpp"
#include "stub_gen/wiki/widget_stub_lines.hpp"
#include "stub_gen/wiki/wiki_function_stub.hpp"
#include "stub_gen/wiki/wiki_markup.hpp"
#include "stub_gen/wiki/wiki_signature_types.hpp"
#include "stub_gen/wiki/wiki_type_names.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Turns wiki page text into edits of Lua stub files. The scanned methods are split into
// unannotated ones, which get "---@param" and "---@return" lines, and annotated ones, which get
// "?" marks and overloads. Both passes only collect edits per file, keyed by line index in the
// file as scanned, and nothing is written until both are done. write_widget_file_edits then reads
// each file again, checks the indices, applies the marks, inserts lines from the bottom up and
// replaces the file. The recorded line numbers must therefore still fit the file on disk.
constexpr std::string_view WIDGET_ENRICHMENT_LOG_TARGET = "orvane_stub_gen::stub_gen::wiki";

// Both lists count lines of the unedited file, so the marks have to be applied before any
// insertion shifts the lines.
struct StubFileEdits {
  // Lines to insert before the line of this index in the file as scanned.
  std::vector<std::pair<std::size_t, std::vector<std::string>>> insertions;
  // Index of a "---@param" line and the name on it that gets the "?".
  std::vector<std::pair<std::size_t, std::string>> optional_marks;
};

// One stub file's edits; an ordered map so that the files are written in path order.
using WidgetFileEdits = std::map<fs::path, StubFileEdits>;

// The lazy group spans lines and stops at the first "}}". A "{{=}}" inside the signature would end
// it too early, so callers turn that into "=" before they search.
const platform::Regex& widget_signature_template() {
  static const platform::Regex pattern(R"((?s)\{\{apisig\|(.+?)\}\})");
  return pattern;
}

// Split at ",", trimmed, without empty pieces and "...".
std::vector<std::string> widget_name_list(std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a further comma the count is npos and the piece is the whole rest, so "a, ..., b"
    // gives a and b, and an empty text gives no names.
    const std::string_view piece = syntax::unicode::trim_white_space(text.substr(0, comma));
    if (!piece.empty() && piece != "...") names.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return names;
}

// Group 1 of the page's first signature template with its line feeds as blanks.
std::optional<std::string> widget_signature_text(std::string_view template_text) {
  const std::optional<platform::RegexMatch> match = widget_signature_template().find(template_text);
  if (!match) return std::nullopt;
  std::string signature(match->group(1).value_or(std::string_view{}));
  std::replace(signature.begin(), signature.end(), '\n', ' ');
  return signature;
}

// Takes the ready-made annotations from the page's first "<!-- luals" comment. Other lines of the
// block, such as overloads or the function itself, are dropped. An empty result, from a missing
// block or one without such lines, sends widget_annotation_lines on to the signature.
std::vector<std::string> widget_luals_doc_lines(std::string_view page_text) {
  static const platform::Regex luals_block(R"((?s)<!-- luals\n(.*?)\n-->)");
  std::vector<std::string> lines;
  const std::optional<platform::RegexMatch> match = luals_block.find(page_text);
  if (!match) return lines;
  for (std::string_view line : split_text_lines(match->group(1).value_or(std::string_view{}))) {
    if (line.starts_with("---@param") || line.starts_with("---@return")) lines.emplace_back(line);
  }
  return lines;
}

// A signature template decides alone: without "=" in it there are no return names, and the example
// calls on the page are not tried. Only a page without a template is searched for a call line,
// where "left, top = frame:GetRect(" gives left and top.
std::vector<std::string> widget_return_names(std::string_view page_text, std::string_view template_text) {
  static const platform::Regex call_line(R"((?m)^\s*([\w, ]+?)\s*=\s*\w+:\w+\()");
  if (const std::optional<std::string> signature = widget_signature_text(template_text)) {
    const std::size_t equals = signature->find('=');
    if (equals == std::string::npos) return {};
    return widget_name_list(std::string_view(*signature).substr(0, equals));
  }
  // Link brackets and quote marks are outside the name class of call_line, so they have to go
  // before the search or a marked-up name would not match.
  const std::string plain = replace_wiki_text(unlink_wiki_links(page_text), "''", "");
  const std::optional<platform::RegexMatch> match = call_line.find(plain);
  if (!match) return {};
  return widget_name_list(match->group(1).value_or(std::string_view{}));
}

// The "---@param" and "---@return" lines for an unannotated method, or none.
std::vector<std::string> widget_annotation_lines(const WidgetMethodStub& method, std::string_view page_text) {
  // The luals block is used whole or not at all; its lines are never mixed with types read from
  // the signature.
  std::vector<std::string> lines = widget_luals_doc_lines(page_text);
  if (!lines.empty()) return lines;
  const std::string template_text = replace_wiki_text(page_text, "{{=}}", "=");
  const std::vector<std::string> return_names = widget_return_names(page_text, template_text);
  const WikiSignatureTypes types = parse_wiki_signature_types(page_text);
  // Walking the definition's own names keeps the lines in its parameter order and leaves out wiki
  // arguments the method does not declare.
  for (const std::string& name : method.param_names) {
    const auto entry = types.params.find(name);
    if (entry == types.params.end()) continue;
    lines.push_back("---@param " + name + (entry->second.optional ? "?" : "") + " " + entry->second.lua_type);
  }
  // With no names from a signature or call line, every documented return is used, in the order of
  // types.returns. The "?" follows the type here, but the name on a param line: "---@return
  // string? name" against "---@param name? string".
  if (return_names.empty()) {
    for (const auto& [name, entry] : types.returns) {
      lines.push_back("---@return " + entry.lua_type + (entry.optional ? "?" : "") + " " + name);
    }
    return lines;
  }
  for (const std::string& name : return_names) {
    // The documented type wins; the guess from the name is tried only where the page documents
    // none.
    if (const auto entry = types.returns.find(name); entry != types.returns.end()) {
      lines.push_back("---@return " + entry->second.lua_type + (entry->second.optional ? "?" : "") + " " + name);
    } else if (const std::optional<std::string_view> guessed = guess_type_from_param_name(name)) {
      lines.push_back("---@return " + std::string(*guessed) + " " + name);
    }
  }
  return lines;
}

// The overloads that each leave out one optional argument group (not the last),
// when the wiki's argument list names exactly the method's annotated parameters.
std::vector<std::string> widget_skip_overloads(const WidgetMethodStub& method, std::string_view template_text) {
  static const platform::Regex argument_list(R"([\w.:]+\s*\(([^)]*)\))");
  std::optional<std::string> signature = widget_signature_text(template_text);
  if (!signature) return {};
  // Drops the return part, so "a, b = Frame:GetX(c)" leaves " Frame:GetX(c)" for the argument
  // search.
  if (const std::size_t equals = signature->find('='); equals != std::string::npos) signature->erase(0, equals + 1);
  const std::optional<platform::RegexMatch> match = argument_list.find(*signature);
  if (!match) return {};
  const std::vector<WidgetArgGroup> groups = split_widget_arg_groups(match->group(1).value_or(std::string_view{}));

  // The group names, read in order, must equal the annotated parameters one for one, with none
  // left over on either side. The name lookup further down dereferences its result without a check
  // and relies on this.
  std::size_t position = 0;
  for (const WidgetArgGroup& group : groups) {
    for (const std::string& name : group.names) {
      if (position >= method.params.size() || method.params[position].name != name) return {};
      ++position;
    }
  }
  if (position != method.params.size()) return {};

  // Returns of number and string give ": number, string"; without returns the suffix stays empty
  // and the overload ends at ")".
  std::string suffix;
  for (std::size_t i = 0; i < method.returns.size(); ++i) suffix += (i == 0 ? ": " : ", ") + method.returns[i];
  std::vector<std::string> overloads;
  // For groups a, [b], c only b is left out, giving "fun(self, a: ..., c: ...)". The last group
  // needs no overload, since a trailing optional argument can already be omitted through its "?".
  // Writing the bound as left_out + 1 also keeps an empty group list from wrapping below zero.
  for (std::size_t left_out = 0; left_out + 1 < groups.size(); ++left_out) {
    if (!groups[left_out].optional) continue;
    // The stub is a colon method, so the receiver has to be spelled out as the first parameter of
    // the function type.
    std::string items = "self";
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (g == left_out) continue;
      for (const std::string& name : groups[g].names) {
        const auto param = std::find_if(method.params.begin(), method.params.end(),
                                        [&](const ParamAnnotation& p) { return p.name == name; });
        items += ", " + name + (param->optional || groups[g].optional ? "?" : "") + ": " + param->type;
      }
    }
    overloads.push_back("---@overload fun(" + items + ")" + suffix);
  }
  return overloads;
}

// The names of `param_names` the wiki marks optional, when its arguments are
// exactly the method's parameters.
std::set<std::string> widget_optional_names(const WidgetMethodStub& method, const WikiTypeEntries& params) {
  std::set<std::string> names;
  // Equal counts plus every name found mean that both sides agree. One argument the wiki names
  // differently therefore blocks the marks of the whole method, as its optional flags might belong
  // to other parameters.
  if (params.size() != method.param_names.size()) return names;
  for (const std::string& name : method.param_names) {
    if (!params.contains(name)) return {};
  }
  for (const std::string& name : method.param_names) {
    if (params.find(name)->second.optional) names.insert(name);
  }
  return names;
}

// The error text of a failed replace, without the path it repeats.
std::string widget_write_error(const std::string& message) {
  // Cuts after the last ": ", so "replace x: denied" becomes "denied"; a message without one is
  // kept whole.
  const std::size_t colon = message.rfind(": ");
  return colon == std::string::npos ? message : message.substr(colon + 2);
}

// Uses up `edits`: the insertions are sorted and their lines moved out, so it can run only once
// per collection. A file that cannot be read or is not UTF-8 is skipped without a log line.
void write_widget_file_edits(const fs::path& path, StubFileEdits& edits) {
  const std::optional<std::string> text = read_widget_stub_file(path);
  if (!text) return;
  std::vector<std::string> lines;
  for (std::string_view line : split_text_lines(*text)) lines.emplace_back(line);

  // Every index points at a line of the file as scanned; one past the end means
  // the file changed since, and editing it would misplace or lose lines.
  const auto fits = [&](const auto& entry) { return entry.first < lines.size(); };
  // Checked before the first change, so a file gets all of its edits or none. An index equal to
  // the line count is refused as well; recorded insertions lie at or above a function line and
  // never need it.
  if (!std::all_of(edits.optional_marks.begin(), edits.optional_marks.end(), fits) ||
      !std::all_of(edits.insertions.begin(), edits.insertions.end(), fits)) {
    platform::log_warn(WIDGET_ENRICHMENT_LOG_TARGET,
                       "Failed to write enriched widget stubs to {}: the file changed since it was scanned",
                       path.string());
    return;
  }

  for (const auto& [index, name] : edits.optional_marks) {
    std::string& line = lines[index];
    // The trailing blank makes the name match whole: a mark for "id" does not touch "---@param idx
    // number". A line that no longer holds the text stays as it is.
    const std::string searched = "---@param " + name + " ";
    if (const std::size_t at = line.find(searched); at != std::string::npos) {
      line.replace(at, searched.size(), "---@param " + name + "? ");
    }
  }
  // The highest index goes first, so pending indices stay valid. With insertions at 4 and 10,
  // doing 4 first would push the other target down by the number of lines added.
  std::stable_sort(edits.insertions.begin(), edits.insertions.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [index, inserted] : edits.insertions) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(inserted.begin()),
                 std::make_move_iterator(inserted.end()));
  }

  // Every line gets a line feed, the last one included, whether or not the file ended with one
  // before.
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  // A failed write is only logged, so the remaining files are still processed.
  if (platform::Result<void> written = engine::pre_globals::blob::replace_file(path, bytes); !written.ok()) {
    platform::log_warn(WIDGET_ENRICHMENT_LOG_TARGET, "Failed to write enriched widget stubs to {}: {}", path.string(),
                       widget_write_error(written.failure().message));
  }
}

}  // namespace

// The result is a view and not a copy, so the text behind `pages` must outlive it. A page under
// the method's own name wins even if a redirect exists.
std::optional<std::string_view> lookup_widget_page(const TextMap& redirects, const TextMap& pages,
                                                   const WidgetMethodStub& method) {
  std::string_view target = method.page_name;
  if (!redirects.empty()) {
    if (const auto redirect = redirects.find(method.page_name); redirect != redirects.end()) target = redirect->second;
  }
  if (pages.empty()) return std::nullopt;
  if (const auto own = pages.find(method.page_name); own != pages.end()) return own->second;
  if (const auto page = pages.find(target); page != pages.end()) return page->second;
  return std::nullopt;
}

void enrich_widget_methods(const std::vector<WidgetMethodStub>& methods, const TextMap& pages,
                           const TextMap& redirects) {
  if (methods.empty()) {
    platform::log_info(WIDGET_ENRICHMENT_LOG_TARGET, "  No widget methods need wiki enrichment");
    return;
  }
  std::vector<const WidgetMethodStub*> needing;
  std::vector<const WidgetMethodStub*> annotated;
  // No required parameters means unannotated here, because the scan drops annotated methods that
  // have none. The pointers refer to elements of `methods`, which must not change during the run.
  for (const WidgetMethodStub& method : methods) (method.required_params.empty() ? needing : annotated).push_back(&method);
  platform::log_info(WIDGET_ENRICHMENT_LOG_TARGET, "  Found {} widget methods needing wiki enrichment", needing.size());

  WidgetFileEdits edits;
  // A comment with two documentation links gives two records of one definition:
  // only the first one's edits are kept, or its lines would be inserted twice.
  std::set<std::pair<fs::path, std::size_t>> edited_definitions;
  // Asking also claims the definition: the answer is true once per path and function line. Call it
  // only when there is an edit to record, or a record without one would shut out a later record of
  // the same definition.
  const auto first_edit_of = [&](const WidgetMethodStub& method) {
    return edited_definitions.emplace(method.path, method.function_line).second;
  };

  std::uint32_t no_page = 0;
  std::uint32_t no_types = 0;
  std::uint32_t enriched = 0;
  for (const WidgetMethodStub* method : needing) {
    const std::optional<std::string_view> page = lookup_widget_page(redirects, pages, *method);
    if (!page) {
      ++no_page;
      continue;
    }
    std::vector<std::string> lines = widget_annotation_lines(*method, strip_nowiki_tags(*page));
    if (lines.empty()) {
      ++no_types;
      continue;
    }
    // Counts records, so a definition reached through two links counts twice although its lines
    // are inserted once.
    ++enriched;
    // Index doc_line + 1 puts the new lines directly below the documentation link, above the
    // function.
    if (first_edit_of(*method)) edits[method->path].insertions.emplace_back(method->doc_line + 1, std::move(lines));
  }
  platform::log_info(WIDGET_ENRICHMENT_LOG_TARGET, "  Skipped: {} no wiki page, {} page but no parseable types",
                     no_page, no_types);
  platform::log_info(WIDGET_ENRICHMENT_LOG_TARGET, "  Enriched {} widget methods with wiki annotations", enriched);

  std::uint32_t no_page_annotated = 0;
  std::uint32_t marked = 0;
  std::uint32_t overloaded = 0;
  for (const WidgetMethodStub* method : annotated) {
    const std::optional<std::string_view> page = lookup_widget_page(redirects, pages, *method);
    if (!page) {
      ++no_page_annotated;
      continue;
    }
    const std::string page_text = strip_nowiki_tags(*page);
    const std::set<std::string> optional_names =
        widget_optional_names(*method, parse_wiki_signature_types(page_text).params);
    std::vector<std::pair<std::size_t, std::string>> marks;
    for (const auto& required : method->required_params) {
      if (optional_names.contains(required.second)) marks.push_back(required);
    }
    std::vector<std::string> overloads;
    // A method that already has an overload gets no more, and each declared parameter needs its
    // annotation, since the overloads take their types from there.
    if (!method->has_overload && method->params.size() == method->param_names.size()) {
      overloads = widget_skip_overloads(*method, replace_wiki_text(page_text, "{{=}}", "="));
    }
    if (!marks.empty()) ++marked;
    if (!overloads.empty()) ++overloaded;
    // The claim is evaluated last through short-circuiting, so a record with neither marks nor
    // overloads leaves the definition free.
    if ((marks.empty() && overloads.empty()) || !first_edit_of(*method)) continue;
    StubFileEdits& file = edits[method->path];
    file.optional_marks.insert(file.optional_marks.end(), marks.begin(), marks.end());
    // Inserting at the function line places the overloads below the existing annotations.
    if (!overloads.empty()) file.insertions.emplace_back(method->function_line, std::move(overloads));
  }
  platform::log_info(WIDGET_ENRICHMENT_LOG_TARGET,
                     "  Marked params optional per wiki on {} of {} annotated widget methods with required params ({} "
                     "without a wiki page)",
                     marked, annotated.size(), no_page_annotated);
  platform::log_info(WIDGET_ENRICHMENT_LOG_TARGET,
                     "  Added the wiki's skippable-argument overloads to {} annotated widget methods", overloaded);

  for (auto& [path, file_edits] : edits) write_widget_file_edits(path, file_edits);
}

}  // namespace orvane::stub_gen
