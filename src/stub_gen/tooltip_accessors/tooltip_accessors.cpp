// Reads the tooltip setter/getter pairs and widens or appends the GameTooltip setters.
#include "stub_gen/tooltip_accessors/tooltip_accessors.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <set>

#include "engine/pre_globals/blob/replace_file.hpp"
#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/tooltip_accessors/annotation_block.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TOOLTIP_WIDGET_CLASS = "GameTooltip";
constexpr std::string_view TOOLTIP_GETTER_NAMESPACE = "C_TooltipInfo";
constexpr std::string_view TOOLTIP_HANDLER_FILE = "Interface/AddOns/Blizzard_SharedXMLGame/Tooltip/TooltipDataHandler.lua";

// The whole file, or the system's reason why not.
platform::Result<std::string> read_tooltip_file_text(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return platform::fail(std::strerror(errno));
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return platform::fail(std::strerror(error));
  if (!platform::is_valid_utf8(text)) return platform::fail("stream did not contain valid UTF-8");
  return text;
}

std::vector<std::string> tooltip_parameter_names(std::string_view list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view piece = syntax::unicode::trim_white_space(list.substr(start, comma - start));
    if (!piece.empty()) names.emplace_back(piece);
    start = comma + 1;
  }
  return names;
}

std::string tooltip_argument_type(const ApiField& argument, const NameSet& enum_names) {
  return argument.Mixin ? *argument.Mixin : doc_type_to_lua(argument.Type, argument.InnerType, enum_names);
}

std::string join_tooltip_names(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

struct TooltipWidgetFile {
  fs::path path;
  std::string text;
};

std::optional<TooltipWidgetFile> find_tooltip_widget_file(const fs::path& widget_dir) {
  const platform::Regex declaration("(?m)^---@class " + std::string(TOOLTIP_WIDGET_CLASS) + "\\b");
  std::vector<fs::path> files;
  collect_lua_files(widget_dir, files);
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    platform::Result<std::string> text = read_tooltip_file_text(path);
    if (text.ok() && declaration.find(*text)) return TooltipWidgetFile{path, std::move(text).value()};
  }
  return std::nullopt;
}

struct TooltipWidening {
  std::size_t widened = 0;
  std::set<std::string, std::less<>> existing;
};

// Widens, in place, the setters of `lines` that have a getter; records every method name.
TooltipWidening widen_tooltip_setters(std::vector<std::string>& lines,
                                      const std::map<std::string, const ApiFunction*, std::less<>>& getters,
                                      const NameSet& enum_names) {
  const platform::Regex method("^function " + std::string(TOOLTIP_WIDGET_CLASS) + ":(\\w+)\\(([^)]*)\\)(.*)$");
  const platform::Regex param_line(R"re(^---@param\s+(\w+)(\??)\s+(\S+))re");
  TooltipWidening result;
  for (std::size_t i = 0; i < lines.size();) {
    std::optional<platform::RegexMatch> match = method.find(lines[i]);
    if (!match) {
      ++i;
      continue;
    }
    const std::string name(match->group(1).value_or(""));
    std::vector<std::string> params = tooltip_parameter_names(match->group(2).value_or(""));
    const std::string rest(match->group(3).value_or(""));
    result.existing.insert(name);
    const auto getter_at = getters.find(name);
    if (getter_at == getters.end() || std::find(params.begin(), params.end(), "...") != params.end()) {
      ++i;
      continue;
    }
    const std::vector<ApiField>& arguments = getter_at->second->Arguments;
    const std::size_t block_start = annotation_block_start(lines, 0, i, i).value_or(i);
    std::optional<std::size_t> last_param;
    std::optional<std::size_t> first_return;
    bool marked_optional = false;
    for (std::size_t j = block_start; j < i; ++j) {
      if (!first_return && lines[j].starts_with("---@return")) first_return = j;
      std::optional<platform::RegexMatch> param = param_line.find(lines[j]);
      if (!param) continue;
      last_param = j;
      const std::string_view param_name = param->group(1).value_or("");
      const auto named = std::find(params.begin(), params.end(), param_name);
      if (named == params.end() || !param->group(2).value_or("").empty()) continue;
      const auto k = static_cast<std::size_t>(named - params.begin());
      if (arguments.size() < k + 1 || arguments[k].Nilable) {
        const std::size_t name_end = static_cast<std::size_t>(param_name.data() - lines[j].data()) + param_name.size();
        lines[j].insert(name_end, 1, '?');
        marked_optional = true;
      }
    }
    if (arguments.size() > params.size()) {
      std::vector<std::string> added_lines;
      for (std::size_t k = params.size(); k < arguments.size(); ++k) {
        std::string param_name = arguments[k].Name;
        if (std::find(params.begin(), params.end(), param_name) != params.end()) param_name += std::to_string(k + 1);
        added_lines.push_back("---@param " + param_name + "? " + tooltip_argument_type(arguments[k], enum_names));
        params.push_back(std::move(param_name));
      }
      lines[i] = "function " + std::string(TOOLTIP_WIDGET_CLASS) + ":" + name + "(" + join_tooltip_names(params) +
                 ")" + rest;
      const std::size_t insert_at = last_param ? *last_param + 1 : first_return ? *first_return : i;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), added_lines.begin(), added_lines.end());
      ++result.widened;
      i += added_lines.size() + 1;
      continue;
    }
    if (marked_optional) ++result.widened;
    ++i;
  }
  return result;
}

}  // namespace

TooltipAccessors read_tooltip_data_handler(const fs::path& retail_checkout, const ApiDocs& docs) {
  const fs::path path = retail_checkout / TOOLTIP_HANDLER_FILE;
  platform::Result<std::string> text = read_tooltip_file_text(path);
  if (!text.ok()) {
    platform::log_warn(STUB_GEN_TOOLTIP_ACCESSORS_LOG_TARGET, "Failed to read {}: {}", path.string(),
                       text.failure().message);
    return {};
  }
  std::map<std::string_view, const ApiFunction*, std::less<>> getters;
  for (const ApiFunction& function : docs.functions) {
    if (function.Namespace == TOOLTIP_GETTER_NAMESPACE) getters.insert_or_assign(function.Name, &function);
  }
  const platform::Regex pair(R"re((?m)^\s*(\w+)\s*=\s*"(\w+)"\s*[,;]?\s*$)re");
  TooltipAccessors accessors;
  std::set<std::string_view, std::less<>> seen;
  for (const platform::RegexMatch& match : pair.find_all(*text)) {
    const std::string_view setter = match.group(1).value_or("");
    const auto getter = getters.find(match.group(2).value_or(""));
    if (getter == getters.end() || !seen.insert(setter).second) continue;
    accessors.push_back(TooltipAccessor{std::string(setter), getter->second});
  }
  return accessors;
}

platform::Result<void> generate_tooltip_accessors(const fs::path& widget_dir, const TooltipAccessors& accessors,
                                                  const NameSet& enum_names) {
  std::optional<TooltipWidgetFile> file = find_tooltip_widget_file(widget_dir);
  if (!file) {
    return platform::fail("no widget stub under " + widget_dir.string() + " declares " +
                          std::string(TOOLTIP_WIDGET_CLASS));
  }
  std::map<std::string, const ApiFunction*, std::less<>> getters;
  for (const TooltipAccessor& accessor : accessors) {
    if (accessor.getter != nullptr) getters.emplace(accessor.method_name, accessor.getter);
  }
  std::vector<std::string> lines;
  for (std::string_view line : split_text_lines(file->text)) lines.emplace_back(line);
  const TooltipWidening widening = widen_tooltip_setters(lines, getters, enum_names);

  std::size_t added = 0;
  std::set<std::string_view, std::less<>> appended;
  for (const TooltipAccessor& accessor : accessors) {
    if (accessor.getter == nullptr || widening.existing.contains(accessor.method_name) ||
        !appended.insert(accessor.method_name).second) {
      continue;
    }
    if (added == 0) {
      lines.emplace_back();
      lines.push_back("-- Tooltip data accessors: each forwards its arguments to " +
                      std::string(TOOLTIP_GETTER_NAMESPACE) + "'s same-named getter (Set → Get)");
    }
    ++added;
    lines.emplace_back();
    std::vector<std::string> names;
    for (const ApiField& argument : accessor.getter->Arguments) {
      lines.push_back("---@param " + argument.Name + (argument.Nilable ? "?" : "") + " " +
                      tooltip_argument_type(argument, enum_names));
      names.push_back(argument.Name);
    }
    lines.push_back("function " + std::string(TOOLTIP_WIDGET_CLASS) + ":" + accessor.method_name + "(" +
                    join_tooltip_names(names) + ") end");
  }

  std::string text;
  text.reserve(file->text.size() + added * 128);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += lines[i];
  }
  if (added > 0 || (!file->text.empty() && file->text.back() == '\n')) text.push_back('\n');
  if (text != file->text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (platform::Result<void> written = engine::pre_globals::blob::replace_file(file->path, bytes); !written.ok()) {
      return written.failure();
    }
  }
  platform::log_info(STUB_GEN_TOOLTIP_ACCESSORS_LOG_TARGET,
                     "  Tooltip data accessors: widened {} and added {} {} method(s)", widening.widened, added,
                     TOOLTIP_WIDGET_CLASS);
  return {};
}

}  // namespace orvane::stub_gen
