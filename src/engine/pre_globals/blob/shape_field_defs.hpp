// The field definitions of the table shapes inside the store's types: their
// locations name files, so the writer visits and rewrites their paths like the
// store's own location maps. Only the parts of a type that are stored are walked.
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::pre_globals::blob {

using PathVisitor = std::function<void(const std::string& path)>;
using PathRewriter = std::function<void(std::string& path)>;

// Calls `visit` with the path of every field definition of every table shape
// within the stored types of the store: symbol versions, functions (returns,
// overloads, generic constraints, built fields), expressions, table fields,
// table key and value types and aliases.
void for_each_shape_def_path(const analysis::model::PreResolvedGlobals& store, const PathVisitor& visit);

// The same paths, rewritten in place. A type is copied only along the way to a
// path that changes, so untouched types keep sharing their nodes.
void rewrite_shape_def_paths(analysis::model::PreResolvedGlobals& store, const PathRewriter& rewrite);

}  // namespace orvane::engine::pre_globals::blob
