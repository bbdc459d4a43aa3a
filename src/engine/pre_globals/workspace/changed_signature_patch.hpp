// The workspace layer after one global function's or table member's parameters or results
// change under the same name, one global function is removed (the next one re-signed with
// it or not) or one is added, derived from the layer before it rather than rebuilt: equal to what
// `build_on_stubs` gives for the changed inputs.
#pragma once

#include <functional>
#include <optional>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::engine::pre_globals::workspace {

struct FunctionIdIndex;
struct RecordMoves;

// `previous` with the function record `before` replaced by `after`, or none when the change is
// not one the layer alone can tell the outcome of. The records must be plain global functions
// of the same name that differ only in their parameters, their result types, labels and
// descriptions (and the flags, guard and declaration place that follow from them), whose types
// are built-in (or names the old record's types also write whole): the function then keeps its
// scope and function ids and its first symbol id; when it needs another number of parameter
// and return-slot symbols, its global's symbol id and every later one move by the difference
// (`shift_layer_symbol_ids`). The layer's records of the old
// function must be exactly those the old record makes, and its locations and site the old
// record's. `others_mention` is the caller's test that some other workspace record mentions
// the name; it runs on the pool beside the layer's copy, and true ends the patch. `previous`
// is only read. `moves` (the file's moves planned on `previous`, or null) has its symbol keys
// follow a shift of the ids. `index` (of some layer before, or null) spares the shift's walks
// the records it still reads.
std::optional<analysis::model::PreResolvedGlobals> resign_workspace_function(
    const analysis::model::PreResolvedGlobals& stub_store, const analysis::model::PreResolvedGlobals& previous,
    const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
    const std::function<bool()>& others_mention, RecordMoves* moves = nullptr,
    const FunctionIdIndex* index = nullptr);

// The same for a member function of a workspace table (`T.p:m`, `T.m`) whose documentation or
// parameters changed: `before` and `after` are member records of one root, path and name that
// differ only as above, both annotated, neither a meta-file declaration, a redefinition nor
// one with an explicit `self`. The layer must hold one function at the old declaration's
// place, owned by the member's field of a table without generics, whose records are exactly
// those the old record makes there (but for the constructor mark and the implicit `self`'s
// type, which follow from the owner) and whose location only the field shares. Another number
// of symbols moves every later symbol id, as above, when the old function has one.
// `others_declare` is the caller's test that some other workspace record declares or sets the
// same member or shares the declaration's place; true ends the patch. `index` is as there.
std::optional<analysis::model::PreResolvedGlobals> resign_workspace_method(
    const analysis::model::PreResolvedGlobals& stub_store, const analysis::model::PreResolvedGlobals& previous,
    const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
    const std::function<bool()>& others_declare, RecordMoves* moves = nullptr,
    const FunctionIdIndex* index = nullptr);

// `previous` without the global function `removed` made: its symbols, function and scope go,
// every later symbol, function and scope id moves down to fill their places. Only for a plain
// function as `resign_workspace_function` takes one, whose records the layer holds exactly as
// the record makes them; `others_mention` and `moves` (whose keys follow the moved ids) are as
// there. `index` (of some layer before, or null) spares the renumbering walks the records it
// still reads.
std::optional<analysis::model::PreResolvedGlobals> remove_workspace_function(
    const analysis::model::PreResolvedGlobals& stub_store, const analysis::model::PreResolvedGlobals& previous,
    const annotations::ExternalGlobal& removed, const std::function<bool()>& others_mention,
    RecordMoves* moves = nullptr, const FunctionIdIndex* index = nullptr);

// `previous` without the global function `removed` made, and with the later function `before`
// of the same file re-signed as `after` (a removal whose documentation lines go back to the
// function after it): the removal as `remove_workspace_function` takes it, then, with the
// file's moves (planned on `previous` for the records after the removal, `before` among them,
// or null) applied, the re-sign as `resign_workspace_function` takes it against `before` at
// its moved place. None when either refuses. `others_mention` tests both names.
std::optional<analysis::model::PreResolvedGlobals> remove_and_resign_workspace_functions(
    const analysis::model::PreResolvedGlobals& stub_store, const analysis::model::PreResolvedGlobals& previous,
    const annotations::ExternalGlobal& removed, const annotations::ExternalGlobal& before,
    const annotations::ExternalGlobal& after, const std::function<bool()>& others_mention,
    RecordMoves* moves = nullptr, const FunctionIdIndex* index = nullptr);

// `previous` with the global function `added` made: its symbols, function, scope and literal
// come in beside those of `neighbour`, the nearest global function record to it in its file's
// list (before it when `neighbour_first`, else after it, `neighbour` as `previous` was built
// from), every later symbol, function, scope and expression id moving up to make room. Only for
// a plain function as `remove_workspace_function` takes one, whose types are built-in, with a
// name nothing in the stubs or the layer knows, beside a neighbour the layer holds exactly as
// its record makes it; `others_mention` and `moves` are as there.
std::optional<analysis::model::PreResolvedGlobals> add_workspace_function(
    const analysis::model::PreResolvedGlobals& stub_store, const analysis::model::PreResolvedGlobals& previous,
    const annotations::ExternalGlobal& added, const annotations::ExternalGlobal& neighbour, bool neighbour_first,
    const std::function<bool()>& others_mention, RecordMoves* moves = nullptr,
    const FunctionIdIndex* index = nullptr);

}  // namespace orvane::engine::pre_globals::workspace
