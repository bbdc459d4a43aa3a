// The note lines of secret predicates, shared by a function's documentation and an event's hover.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/secrets.hpp"

namespace orvane::engine::analysis::queries {

// "- " + lead + ": `" + name + "`", then " — " + doc when the predicate has one.
std::string secret_predicate_line(std::string_view lead, const core::SecretPredicate& predicate);

// One "Payload may be secret" line per predicate, in order; no predicate is tested here.
std::vector<std::string> payload_secret_lines(std::span<const core::SecretPredicate> predicates);

}  // namespace orvane::engine::analysis::queries
