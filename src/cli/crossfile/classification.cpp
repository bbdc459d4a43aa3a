// Why the type texts of one shared path disagree, and how many accesses stand out.
#include "cli/crossfile/classification.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/crossfile/report_helpers.hpp"
#include "cli/crossfile/type_texts.hpp"

namespace orvane::cli::crossfile {

namespace {

// Reason 3 or 4 when the signatures differ only in parameters one text types and another
// leaves untyped; none otherwise.
std::optional<DisagreementReason> parameter_typing_reason(const std::vector<FunSignature>& signatures) {
  // The reference is the signature with the most typed parameters; `>=` lets the last one win a
  // tie. With typed counts 1, 2, 2 the third is chosen.
  std::size_t reference = 0;
  std::size_t most_typed = 0;
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    const auto typed = static_cast<std::size_t>(std::count_if(
        signatures[i].params.begin(), signatures[i].params.end(), [](const FunParam& p) { return p.type.has_value(); }));
    if (i == 0 || typed >= most_typed) {
      most_typed = typed;
      reference = i;
    }
  }
  const FunSignature& ref = signatures[reference];
  bool any_difference = false;
  bool only_self = true;
  for (const FunSignature& signature : signatures) {
    // Also guards the loop below, which indexes both parameter lists with the same `p`.
    if (signature.rest != ref.rest || signature.params.size() != ref.params.size()) return std::nullopt;
    for (std::size_t p = 0; p < ref.params.size(); ++p) {
      const FunParam& mine = signature.params[p];
      const FunParam& theirs = ref.params[p];
      if (mine.name != theirs.name) return std::nullopt;
      if (mine.type && theirs.type && *mine.type != *theirs.type) return std::nullopt;
      // A type the reference lacks means that no single text holds all the types. For `a: number,
      // b` against `a, b: string` the counts tie, the second is the reference, and the typed `a`
      // of the first ends the comparison here.
      if (mine.type && !theirs.type) return std::nullopt;
      if (!mine.type && theirs.type) {
        any_difference = true;
        // One untyped parameter with another name is enough to turn the result from SelfTyped into
        // ParamsTyped.
        if (mine.name != "self") only_self = false;
      }
    }
  }
  // Names, types and `rest` all agree, so whatever sets the texts apart is not parameter typing.
  if (!any_difference) return std::nullopt;
  return only_self ? DisagreementReason::SelfTyped : DisagreementReason::ParamsTyped;
}

}  // namespace

// Tests the reasons from the strongest down and returns the first that fits: untyped texts, then
// function signatures that differ in parameter typing, then a shared union base, and otherwise
// plainly different types. What `count` measures depends on the reason chosen.
std::optional<Classified> classify_path_types(const PathTypes& types) {
  std::uint64_t total = 0;
  std::uint64_t untyped = 0;
  std::uint64_t largest = 0;
  bool all_untyped = true;
  std::vector<std::string> texts;
  texts.reserve(types.size());
  for (const auto& [text, sites] : types) {
    texts.push_back(text);
    total += sites.size();
    largest = std::max<std::uint64_t>(largest, sites.size());
    if (is_untyped_type(text)) {
      untyped += sites.size();
    } else {
      all_untyped = false;
    }
  }
  // An empty map also leaves here, so `texts.front()` below has an element to read.
  if (all_untyped) return std::nullopt;
  if (untyped > 0) return Classified{DisagreementReason::Untyped, untyped};

  if (const auto signatures = parse_fun_signatures(texts)) {
    if (const auto reason = parameter_typing_reason(*signatures)) {
      const std::size_t most = max_typed_param_count(texts);
      std::uint64_t count = 0;
      for (const auto& [text, sites] : types) {
        // Counts the sites whose text types fewer parameters than the best one. With 5 sites at
        // two typed parameters and 3 sites at one, the count is 3.
        if (count_typed_params(text) < most) count += sites.size();
      }
      return Classified{*reason, count};
    }
  }

  const std::string base = union_base(texts.front());
  const bool same_base =
      std::all_of(texts.begin(), texts.end(), [&](const std::string& text) { return union_base(text) == base; });
  // The text with the most sites is taken as the norm and the others stand out: sites of 6, 2 and
  // 1 give 9 - 6 = 3.
  return Classified{same_base ? DisagreementReason::Optional : DisagreementReason::TypedDifferently, total - largest};
}

}  // namespace orvane::cli::crossfile
