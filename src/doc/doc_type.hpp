// Types written as one line of text for the documentation pages and the stub
// listing: function types as fun(a: number):string, tables by name, as T[] or
// as table<K, V>, unions with nil as T?.
#pragma once

#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::doc {

// The type's text; the function and table ids it follows point into `store` (a
// missing one is a broken invariant). A function or table met again inside its
// own text is written "function" or "table".
std::string render_doc_type(const core::ValueType& type, const engine::analysis::model::PreResolvedGlobals& store);

}  // namespace orvane::doc
