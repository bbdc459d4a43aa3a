// The `---@secret-…` doc lines of one secret-value rule.
#include "stub_gen/secret_stubs/secret_line_render.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "stub_gen/shared_pieces.hpp"

namespace orvane::stub_gen {

namespace {

// Each tag is read back one line at a time, so a line break inside a doc would cut it.
std::string doc_on_one_line(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

const std::string& param_at_or(const std::vector<std::string>& params, std::uint64_t index, const std::string& stored) {
  return index < params.size() ? params[static_cast<std::size_t>(index)] : stored;
}

}  // namespace

std::string render_guard_rule(const SecretGuardRule& rule, const std::vector<std::string>& params) {
  std::string text = rule.target.param ? param_at_or(params, *rule.target.param, rule.guard_text) : rule.guard_text;
  for (const SecretGuardBinding& binding : rule.bindings) {
    const std::string& name = param_at_or(params, binding.guard_index, binding.guard_param);
    text += ' ';
    text += name;
    if (binding.callee_params.size() == 1 && binding.callee_params.front() == name) continue;
    text += '=';
    for (std::size_t i = 0; i < binding.callee_params.size(); ++i) {
      if (i > 0) text += ',';
      text += binding.callee_params[i];
    }
  }
  if (rule.equals) text += " == " + *rule.equals;
  return text;
}

std::string render_precondition_line(const SecretPreconditionRef& precondition) {
  std::string line = "---@secret-precondition " + precondition.name;
  if (precondition.failure) {
    line += ' ';
    line += core::to_word(*precondition.failure);
  }
  if (precondition.doc) line += " " + doc_on_one_line(*precondition.doc);
  return line;
}

std::vector<std::string> render_secret_annotations(const FunctionSecretRule& rule,
                                                   const std::vector<std::string>& params) {
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::optional<std::string>>> conditions;
  conditions.reserve(rule.when.size());
  for (const SecretPredicateRef& ref : rule.when) {
    conditions.emplace_back(ref.name, ref.doc ? std::optional<std::string>(doc_on_one_line(*ref.doc)) : std::nullopt);
  }
  secret_when_lines(conditions, lines);
  if (rule.args) lines.push_back("---@secret-args " + std::string(core::to_word(*rule.args)));
  for (const std::string& aspect : rule.aspects) lines.push_back("---@secret-aspect " + aspect);
  if (rule.unless) {
    std::string line = "---@secret-unless " + param_at_or(params, rule.unless->index, rule.unless->param) + " ";
    for (std::size_t i = 0; i < rule.unless->tokens.size(); ++i) {
      if (i > 0) line += ' ';
      line += rule.unless->tokens[i];
    }
    lines.push_back(std::move(line));
  }
  if (rule.clears) lines.push_back("---@secret-clears " + render_guard_rule(*rule.clears, params));
  if (rule.restriction_guard) {
    lines.push_back("---@secret-restriction-guard " + render_guard_rule(*rule.restriction_guard, params));
  }
  if (rule.satisfies) lines.push_back("---@secret-satisfies " + render_guard_rule(*rule.satisfies, params));
  for (const SecretPreconditionRef& precondition : rule.preconditions) {
    lines.push_back(render_precondition_line(precondition));
  }
  return lines;
}

}  // namespace orvane::stub_gen
