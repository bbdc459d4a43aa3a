// Whether one request of a group member gets the same answer from two fixpoint iterations.
#pragma once

#include "engine/analysis/deferred/deferred_records.hpp"

namespace orvane::engine::analysis::deferred {

// Reads the request's answer from both results (either may be null) and compares them the
// way the query reads them: nothing equals only nothing; a query reading a file harvest finds
// nothing in merged fields and the reverse.
bool request_answers_equal(const DeferredKey& key, const DeferredQuery& query, const IterationResults* a,
                           const IterationResults* b);

}  // namespace orvane::engine::analysis::deferred
