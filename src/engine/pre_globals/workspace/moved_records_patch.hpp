// Moving the layer's positions of a file's records after an edit that changed the length of the
// text before them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::workspace {

// Every place the layer holds a position of the file at or after the edit, by its key: each one
// a position of a moved record, to be moved by the delta in a copy of the layer.
struct RecordMoves {
  std::string path;
  // The offsets at or after it move (a declaration holding the edit moves its end alone).
  syntax::TextSize from = 0;
  std::int64_t delta = 0;
  std::vector<SymbolIndex> symbols;
  std::vector<FunctionIndex> functions;
  std::vector<std::pair<TableIndex, std::string>> fields;
  std::vector<std::pair<std::string, std::size_t>> global_sites;
  std::vector<std::pair<FunctionIndex, std::size_t>> function_sites;
  std::vector<std::pair<ExprId, std::size_t>> expr_sites;
  std::vector<SymbolIndex> value_sites;
  std::vector<std::size_t> call_sites;
  std::vector<std::string> class_locations;
  std::vector<std::pair<std::string, std::size_t>> class_sites;
  std::vector<std::pair<std::string, std::string>> class_field_sites;
};

// The moves of the layer (the layer before the edit) for the records `before` (wholly or from
// `moved_from` on) and class declarations `classes` (likewise; no range of one may reach across
// `moved_from`) of a file moved by `delta`, or none when some position of the file at or after
// `moved_from` (the old end of the edited declaration, or the first position that moved) is not
// one of theirs, or sits where an alias, event or call key keeps it.
std::optional<RecordMoves> plan_record_moves(const model::PreResolvedGlobals& layer, const std::string& path,
                                             syntax::TextSize moved_from,
                                             std::span<const annotations::ExternalGlobal> before,
                                             std::span<const annotations::ClassDeclaration> classes,
                                             std::int64_t delta);

// The planned positions moved in a copy of the layer; false leaves the copy partly moved, to be
// dropped.
bool apply_record_moves(model::PreResolvedGlobals& layer, const RecordMoves& moves);

// The nonzero delta by which `after` is `before` moved: every position the record carries (its
// declaration offsets, call offsets and table field keys) differs by it and nothing else
// differs; none otherwise.
std::optional<std::int64_t> record_move_delta(const annotations::ExternalGlobal& before,
                                              const annotations::ExternalGlobal& after);

// Whether `after` is `before` with its positions at or after `from` moved by the nonzero
// `delta` and those before it kept (a record the edit's text lies among the parts of, such as
// a table whose fields are set before and after it), nothing else differing; a range reaching
// across `from` is neither.
bool record_shift_is(const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
                     syntax::TextSize from, std::int64_t delta);

// The old offset of the first position that differs between the record's two forms and the
// delta it moved by; none when no position differs or the forms carry unlike lists of them.
std::optional<std::pair<syntax::TextSize, std::int64_t>> record_first_shift(const annotations::ExternalGlobal& before,
                                                                            const annotations::ExternalGlobal& after);

// Whether `after` is `before` with the edit inside its declaration: the declaration's start
// kept and its end moved, every other position as `record_shift_is` has it.
bool record_stretch_is(const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
                       syntax::TextSize from, std::int64_t delta);

// The last offset the record carries (its declaration's end, or a later one it keeps).
syntax::TextSize record_last_position(const annotations::ExternalGlobal& record);

// The nonzero delta by which class declaration `after` is `before` moved: its class line, field
// ranges, range table and constructor arguments all differ by it and nothing else differs; none
// otherwise, and for a declaration without a class line or with fields from other files.
std::optional<std::int64_t> class_move_delta(const annotations::ClassDeclaration& before,
                                             const annotations::ClassDeclaration& after);

// Whether class declaration `after` is `before` with its positions at or after `from` moved by
// the nonzero `delta` and those before it kept (a class whose field lines lie on both sides of
// the edit), nothing else differing; a range reaching across `from` is neither.
bool class_shift_is(const annotations::ClassDeclaration& before, const annotations::ClassDeclaration& after,
                    syntax::TextSize from, std::int64_t delta);

// The old offset of the first position that differs between the declaration's two forms and
// the delta it moved by; none when no position differs, either form lacks a class line or the
// forms carry unlike lists of positions.
std::optional<std::pair<syntax::TextSize, std::int64_t>> class_first_shift(
    const annotations::ClassDeclaration& before, const annotations::ClassDeclaration& after);

// The first and last offsets the declaration carries; none without a class line.
std::optional<std::pair<syntax::TextSize, syntax::TextSize>> class_position_bounds(
    const annotations::ClassDeclaration& declaration);

}  // namespace orvane::engine::pre_globals::workspace
