// The secret-value notes of a function, in their fixed order; what the query's position
// already rules out is left out.
#include <algorithm>
#include <vector>

#include "core/secrets.hpp"
#include "engine/analysis/queries/effective_flavors.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/secret_note_lines.hpp"
#include "engine/analysis/queries/stub_deprecation.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using core::TypeKind;
using core::ValueType;

// An intersection is not looked into.
bool secret_return(const ValueType& type) {
  // Builds the secrecy block of a function's documentation from two sources: its return
  // annotations and its optional secret metadata. secrecy_block gathers the notes in a fixed
  // order, from what may be secret, through arguments and guards, to preconditions, and joins them
  // under one heading. The note helpers each turn one piece of metadata into a single line that
  // starts with a dash and has no line break, which the final join relies on.
  if (type.is(TypeKind::Secret)) return true;
  if (!type.is(TypeKind::Union)) return false;
  // Each member is asked whether it contains a secret, which is wider than the test above of
  // whether the type itself is one.
  const auto members = type.members();
  return std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.contains_secret(); });
}

// "`a`, `b`" of the names.
std::string ticked_list(std::span<const std::string> names, std::string_view separator = ", ") {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += separator;
    text += "`" + names[i] + "`";
  }
  return text;
}

// Lists the guard's own parameter of each binding, in binding order and without removing repeats.
std::string guard_params_text(std::span<const core::SecretArgBinding> bindings) {
  std::vector<std::string> names;
  names.reserve(bindings.size());
  for (const core::SecretArgBinding& b : bindings) names.push_back(b.guard_param);
  return ticked_list(names);
}

// The guard result that carries the meaning. Without a stated value it is false, so a guard's text
// always names a concrete result.
std::string guard_value(const std::optional<std::string>& equals) {
  return equals ? "`" + *equals + "`" : "`false`";
}

std::string_view policy_name(core::SecretArgPolicy policy) {
  switch (policy) {
    case core::SecretArgPolicy::NotAllowed: return "NotAllowed";
    case core::SecretArgPolicy::AllowedWhenUntainted: return "AllowedWhenUntainted";
    case core::SecretArgPolicy::AllowedWhenTainted: return "AllowedWhenTainted";
  }
  // Reached only by a value outside the enumerators; the switch has no default, and the function
  // must still return a name.
  return "NotAllowed";
}

// The parameter list narrows the sentence and is left off when empty. For NotAllowed with the
// parameter unit, the text after the dash reads "never accepted for `unit`". The number of returns
// matters to AllowedWhenTainted only, where there must be results to inherit secrecy.
std::string arguments_note(const core::SecretArgs& args, bool has_returns) {
  std::string text;
  switch (args.policy) {
    case core::SecretArgPolicy::NotAllowed: text = "never accepted"; break;
    case core::SecretArgPolicy::AllowedWhenUntainted: text = "accepted only from Blizzard code"; break;
    case core::SecretArgPolicy::AllowedWhenTainted:
      text = has_returns ? "accepted (results inherit their secrecy)" : "accepted";
      break;
  }
  std::string line = "- Secret arguments: `" + std::string(policy_name(args.policy)) + "` \u2014 " + text;
  if (!args.params.empty()) line += " for " + ticked_list(args.params);
  return line;
}

std::string guard_note(const core::SecretGuard& guard) {
  switch (guard.kind) {
    case core::SecretGuardKind::IsSecret: return "- Guard: `true` means `" + guard.param + "` is secret";
    case core::SecretGuardKind::Accessible:
      return "- Guard: `true` means `" + guard.param + "` can be inspected (not secret)";
    case core::SecretGuardKind::AnySecret: return "- Guard: `false` means no value in `" + guard.param + "` is secret";
  }
  return {};
}

std::string clears_note(const core::SecretClears& clears) {
  std::string line = "- Guard: " + guard_value(clears.equals) + " ";
  // A guard that clears everything ends the line here, so its predicates and bindings are not
  // written.
  if (clears.all) return line + "means no API returns secret values";
  line += "clears " + ticked_list(clears.predicates);
  if (!clears.bindings.empty()) line += " for later calls with the same " + guard_params_text(clears.bindings);
  return line;
}

std::string satisfies_note(const core::SecretSatisfies& satisfies) {
  std::string line = "- Guard: `true` means `" + satisfies.precondition + "` holds";
  if (!satisfies.bindings.empty()) line += " for later calls with the same " + guard_params_text(satisfies.bindings);
  return line;
}

std::string restriction_note(const core::SecretRestrictionGuard& guard) {
  // A name with a restriction bit is a known restriction and is quoted as such. Any other name is
  // read as the parameter through which the caller passes the restriction.
  const std::string subject = core::secrets::restriction_bit(guard.restriction)
                                  ? "the `" + guard.restriction + "` restriction"
                                  : "the restriction passed as `" + guard.restriction + "`";
  return "- Guard: " + guard_value(guard.equals) + " means " + subject + " is inactive";
}

// The failure mode shapes both ends of the phrase. With Error and a precondition X the line reads
// "Errors when `X` fails"; without a failure mode it reads "Precondition: `X`", with nothing after
// the name.
std::string precondition_note(const core::SecretPrecondition& p) {
  std::string phrase = "Precondition:";
  std::string tail;
  if (p.failure) {
    tail = " fails";
    switch (*p.failure) {
      case core::SecretFailure::ReturnNothing: phrase = "Returns nothing when"; break;
      case core::SecretFailure::ReturnWithError: phrase = "Returns nothing and reports an error when"; break;
      case core::SecretFailure::Error: phrase = "Errors when"; break;
    }
  }
  std::string line = "- " + phrase + " `" + p.name + "`" + tail;
  if (p.doc) line += " \u2014 " + *p.doc;
  return line;
}

}  // namespace

std::optional<std::string> secrecy_block(const AnalysisData& data, FunctionIndex id) {
  // Both tests come before the function is read: the data may leave no room for secrets, or the
  // current query may already have excluded them.
  if (!secrets_possible(data) || secrets_ruled_out()) return std::nullopt;
  const model::Function& f = data.function(id);
  const core::SecretMeta* meta = f.secret ? &*f.secret : nullptr;
  // One flag for each annotated return, in order, so index i also addresses the label of that
  // return.
  std::vector<bool> secret(f.return_annotations.size());
  for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = secret_return(f.return_annotations[i]);
  const bool any_secret = std::find(secret.begin(), secret.end(), true) != secret.end();
  const bool any_plain = std::find(secret.begin(), secret.end(), false) != secret.end();
  // Metadata alone is enough to go on, because a function without secret returns can still have
  // notes on arguments, guards or preconditions.
  if (!any_secret && !meta) return std::nullopt;
  const bool has_returns = !f.return_annotations.empty();

  std::vector<std::string> notes;
  if (meta)
    for (const core::SecretPredicate& p : meta->when)
      if (QueryContext::may_be_secret(data, p.name)) notes.push_back(secret_predicate_line("May return secret values", p));
  // Follows whether predicates are declared, not how many lines they wrote.
  if (any_secret && (!meta || meta->when.empty())) notes.push_back("- Returns may be secret values.");
  // Written only for a mix of secret and plain returns. For the flags true, false, true and no
  // label on the second, the line names "return 2"; labels may be fewer than returns, so the index
  // is checked before a label is read, and an empty label counts as none.
  if (any_secret && any_plain) {
    std::string line = "- Never secret: ";
    bool first = true;
    for (std::size_t i = 0; i < secret.size(); ++i) {
      if (secret[i]) continue;
      if (!first) line += ", ";
      first = false;
      if (i < f.return_labels.size() && f.return_labels[i] && !f.return_labels[i]->empty())
        line += "`" + *f.return_labels[i] + "`";
      else
        line += "return " + std::to_string(i + 1);
    }
    notes.push_back(std::move(line));
  }
  // Set only when an arguments note is written. Together with a count of one, further down, it
  // proves that the sole note is that one and that meta and its args are present.
  std::optional<std::size_t> arguments_at;
  if (meta) {
    if (meta->unless) {
      std::vector<std::string> values;
      for (const std::string& v : meta->unless->values) values.push_back("\"" + v + "\"");
      notes.push_back("- Never secret when `" + meta->unless->param + "` is " + ticked_list(values, " or "));
    }
    if (meta->args) {
      arguments_at = notes.size();
      notes.push_back(arguments_note(*meta->args, has_returns));
    }
    // The same aspect reads in two directions: a function with returns hands out the secret value,
    // one without returns takes it in and marks the widget.
    if (!meta->aspects.empty())
      notes.push_back("- Secret aspect " + ticked_list(meta->aspects) + ": " +
                      (has_returns ? "returns secret values while the widget's aspect is secret"
                                   : "passing a secret value marks the widget's aspect secret"));
    if (meta->guard) notes.push_back(guard_note(*meta->guard));
    if (meta->clears) notes.push_back(clears_note(*meta->clears));
    if (meta->satisfies) notes.push_back(satisfies_note(*meta->satisfies));
    if (meta->restriction_guard) notes.push_back(restriction_note(*meta->restriction_guard));
    for (const core::SecretPrecondition& p : meta->preconditions) notes.push_back(precondition_note(p));
  }
  // Metadata can be present and still yield nothing, for instance when each of its predicates was
  // filtered out above; the heading is then not shown alone.
  if (notes.empty()) return std::nullopt;
  // A stub API that only takes secret arguments from the game's own code has nothing to tell.
  if (notes.size() == 1 && arguments_at && is_stub_function(data, id) &&
      meta->args->policy == core::SecretArgPolicy::AllowedWhenUntainted && meta->args->params.empty())
    return std::nullopt;
  std::string block = "**Secrecy**";
  for (const std::string& note : notes) block += "\n" + note;
  return block;
}

}  // namespace orvane::engine::analysis::queries
