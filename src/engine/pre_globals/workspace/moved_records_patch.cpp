// Moving the layer's positions of a file's later records by one delta.
#include "engine/pre_globals/workspace/moved_records_patch.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include <tbb/parallel_invoke.h>

namespace orvane::engine::pre_globals::workspace {

namespace {

using syntax::TextSize;

// The sum is taken in 64 bits so that neither a negative result nor one past the 32-bit range can
// wrap. Offset 10 with delta -12 gives -2 and so nullopt, while offset 10 with delta 5 gives 15.
// Callers treat nullopt as a refusal, not as a position.
std::optional<TextSize> move_offset(TextSize offset, std::int64_t delta) {
  const std::int64_t moved = static_cast<std::int64_t>(offset) + delta;
  if (moved < 0 || moved > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
  return static_cast<TextSize>(moved);
}

// Every range a class declaration carries: its class line, field ranges, range table and
// constructor arguments.
template <class Visit>
void for_each_class_range(const annotations::ClassDeclaration& declaration, Visit&& visit) {
  // A declaration without a class line still has its other ranges visited. The comparing functions
  // check for the class line themselves before they trust a result.
  if (declaration.class_line) visit(*declaration.class_line);
  for (const auto& [name, range] : declaration.member_ranges) visit(range);
  for (const auto& [key, range] : declaration.range_map) visit(range);
  if (declaration.constructor_call) {
    for (const annotations::CallArgument& argument : declaration.constructor_call->arguments) visit(argument.range);
  }
}

// Such a field has to be told apart before any shifting: with `from` at 0 its 0..0 would count as
// a position to move, and a comparison would then expect it at `delta`.
bool move_synthetic_key(const annotations::ScannedField& field) {
  return field.key_range.start == 0 && field.key_range.end == 0;
}

// `after` is `before` with every position it carries at or after `from` moved by `delta` and
// every one before it kept; a range reaching from before `from` to it or past it is neither,
// but for the declaration's own range when `stretched` (the edit lies inside it): its start
// kept, its end moved.
bool move_record_is(const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after, TextSize from,
                    std::int64_t delta, bool stretched = false) {
  // An offset that cannot be moved becomes nullopt, and nullopt is unequal to any real offset. An
  // overflowing move therefore fails the comparison in `moved` without a test of its own.
  auto shifted = [&](TextSize offset) { return offset >= from ? move_offset(offset, delta) : std::optional(offset); };
  auto moved = [&](TextSize old_offset, TextSize new_offset) { return shifted(old_offset) == new_offset; };
  // The first test refuses a range that `from` cuts, also when its end is exactly at `from`. With
  // `from` at 50, 40..49 must stay and 50..60 must move, but 40..50 is refused whatever the new
  // range is.
  auto moved_pair = [&](TextSize old_start, TextSize old_end, TextSize new_start, TextSize new_end) {
    return !(old_start < from && old_end >= from) && moved(old_start, new_start) && moved(old_end, new_end);
  };
  // In the stretched case the start must be equal on both sides and the end must follow the delta.
  // With `from` 120 and delta 5, a declaration 100..140 must become 100..145; in the plain case
  // that same range would be refused as cut.
  const bool declaration =
      stretched ? before.decl_start < from && before.decl_end >= from && before.decl_start == after.decl_start &&
                      moved(before.decl_end, after.decl_end)
                : moved_pair(before.decl_start, before.decl_end, after.decl_start, after.decl_end);
  // A member's name range may be its whole declaration, stretched with it.
  const bool name_is_declaration = stretched && before.name_start == before.decl_start &&
                                   before.name_end == before.decl_end && after.name_start == after.decl_start &&
                                   after.name_end == after.decl_end;
  // A stretched name passes by being equal to its declaration on both sides, since the
  // declaration's own ends were checked just before. Any other name has to stay or move whole.
  if (!declaration ||
      !(name_is_declaration || moved_pair(before.name_start, before.name_end, after.name_start, after.name_end)))
    return false;
  // Both records must agree on whether the offset is present before either is dereferenced. A call
  // that appeared or vanished is a change of content, not a move.
  const std::optional<TextSize>& old_call = before.working().init_call_offset;
  const std::optional<TextSize>& new_call = after.working().init_call_offset;
  if (old_call.has_value() != new_call.has_value()) return false;
  if (old_call && !moved(*old_call, *new_call)) return false;
  const annotations::WorkingGlobalFacts& old_facts = before.working();
  const annotations::WorkingGlobalFacts& new_facts = after.working();
  // Equal sizes let the loops below pair the entries by index, and also keep the later copying of
  // key ranges within bounds.
  if (old_facts.further_call_offsets.size() != new_facts.further_call_offsets.size() ||
      old_facts.table_fields.size() != new_facts.table_fields.size())
    return false;
  for (std::size_t i = 0; i < old_facts.further_call_offsets.size(); ++i) {
    if (!moved(old_facts.further_call_offsets[i], new_facts.further_call_offsets[i])) return false;
  }
  for (std::size_t i = 0; i < old_facts.table_fields.size(); ++i) {
    const annotations::ScannedField& old_field = old_facts.table_fields[i];
    const annotations::ScannedField& new_field = new_facts.table_fields[i];
    // A synthetic entry has no position; a real key never sits at 0..0.
    if (move_synthetic_key(old_field) != move_synthetic_key(new_field)) return false;
    // Both fields are synthetic here, since the line before refused a mixed pair. Their remaining
    // contents are still compared in the final equality.
    if (move_synthetic_key(old_field)) continue;
    if (!moved_pair(old_field.key_range.start, old_field.key_range.end, new_field.key_range.start,
                    new_field.key_range.end))
      return false;
  }
  // The rest compared with the positions put back.
  annotations::ExternalGlobal aligned = after;
  // Each position overwritten from here on has already been checked against the delta, so the
  // final comparison can fail just on something other than those positions, such as changed
  // contents.
  aligned.decl_start = before.decl_start;
  aligned.decl_end = before.decl_end;
  aligned.name_start = before.name_start;
  aligned.name_end = before.name_end;
  if (aligned.working().init_call_offset != before.working().init_call_offset)
    aligned.edit_working().init_call_offset = before.working().init_call_offset;
  // Records with neither further calls nor table fields skip the editing step, as they have
  // nothing more to put back.
  if (!old_facts.further_call_offsets.empty() || !old_facts.table_fields.empty()) {
    annotations::WorkingGlobalFacts& facts = aligned.edit_working();
    facts.further_call_offsets = old_facts.further_call_offsets;
    for (std::size_t i = 0; i < facts.table_fields.size(); ++i) {
      facts.table_fields[i].key_range = old_facts.table_fields[i].key_range;
    }
  }
  // This equality is what makes the answer complete: the checks above cover positions alone, and a
  // record that moved correctly but also changed in another part is refused here.
  return aligned == before;
}

// The offsets and spans the moved records held before the edit: a position the layer keeps of
// the file at or after the edit must be one of them.
class MovedSpans {
 public:
  // Only a record's positions at or after `from` moved with the edit.
  MovedSpans(std::span<const annotations::ExternalGlobal> records,
             std::span<const annotations::ClassDeclaration> classes, TextSize from) {
    // A pair is chosen by its start alone. One that starts before `from` is left out even if its
    // end lies past it, and for a record's declaration the stretch list below takes that case.
    auto add_moved_pair = [&](TextSize start, TextSize end) {
      if (start >= from) add_pair(start, end);
    };
    auto add_moved_point = [&](TextSize offset) {
      if (offset >= from) points_.push_back(offset);
    };
    for (const annotations::ExternalGlobal& record : records) {
      add_moved_pair(record.decl_start, record.decl_end);
      // The bounds match the stretched test of `move_record_is`: start strictly before `from`, end
      // at or after it. With `from` 100, a declaration 40..100 is a stretch, while 40..99 is not
      // affected by the edit.
      if (record.decl_start < from && record.decl_end >= from) stretches_.emplace_back(record.decl_start, record.decl_end);
      add_moved_pair(record.name_start, record.name_end);
      if (record.working().init_call_offset) add_moved_point(*record.working().init_call_offset);
      for (TextSize offset : record.working().further_call_offsets) add_moved_point(offset);
      for (const annotations::ScannedField& field : record.working().table_fields) {
        // A synthetic key would add the pair 0..0 when `from` is 0, and a location at offset 0
        // could then be taken for a moved record's own.
        if (!move_synthetic_key(field)) add_moved_pair(field.key_range.start, field.key_range.end);
      }
    }
    for (const annotations::ClassDeclaration& declaration : classes)
      for_each_class_range(declaration, [&](syntax::TextRange range) { add_moved_pair(range.start, range.end); });
    // The lookups below are binary searches, so all three lists must be sorted before the
    // constructor ends. Nothing is added afterwards, and duplicates do no harm to a search that
    // just asks for presence.
    std::sort(pairs_.begin(), pairs_.end());
    std::sort(points_.begin(), points_.end());
    std::sort(stretches_.begin(), stretches_.end());
  }

  // A declaration range the edit lies inside: its start stays, its end moves.
  bool has_stretch(TextSize start, TextSize end) const {
    return std::binary_search(stretches_.begin(), stretches_.end(), std::make_pair(start, end));
  }
  bool stretches() const { return !stretches_.empty(); }

  // Both ends must match one recorded pair. Two offsets that are each known but come from
  // different ranges do not count as a span.
  bool has_pair(TextSize start, TextSize end) const {
    return std::binary_search(pairs_.begin(), pairs_.end(), std::make_pair(start, end));
  }
  bool has_point(TextSize offset) const { return std::binary_search(points_.begin(), points_.end(), offset); }

 private:
  // The ends of a pair are also recorded as single points, so that a site which keeps just a
  // start, or a location of zero length, can be matched to the declaration it came from.
  void add_pair(TextSize start, TextSize end) {
    pairs_.emplace_back(start, end);
    points_.push_back(start);
    points_.push_back(end);
  }

  std::vector<std::pair<TextSize, TextSize>> pairs_;
  std::vector<TextSize> points_;
  std::vector<std::pair<TextSize, TextSize>> stretches_;
};

// Stays means the position is left as it is, Moves means it is shifted by the delta, and Doubt
// means that it lies in the affected part of the file but matches no moved record. A single Doubt
// makes the whole plan fail.
enum class Held : std::uint8_t { Stays, Moves, Doubt };

// The last eight bytes of a path (fewer, zero-padded, for a shorter one): paths of one
// workspace share long prefixes, so their ends tell most of them apart at once.
std::uint64_t move_path_tail(std::string_view path) {
  std::uint64_t tail = 0;
  const std::size_t count = std::min<std::size_t>(path.size(), sizeof tail);
  std::memcpy(&tail, path.data() + path.size() - count, count);
  return tail;
}

// The path and the spans are held by reference, so both must outlive the scope. It is not changed
// after construction, which lets the parallel walks of `plan_record_moves` share one.
struct MoveScope {
  MoveScope(const std::string& path_in, TextSize from_in, const MovedSpans& spans_in)
      : path(path_in), from(from_in), spans(spans_in), stretches(spans_in.stretches()),
        path_tail(move_path_tail(path_in)) {}

  // Every location of the layer is tested against the edited file: the length and end of a
  // path reject another file's before its text is compared.
  bool same_path(const std::string& other) const {
    if (other.size() != path.size()) return false;
    // Paths shorter than eight bytes skip the tail test, because reading eight bytes back from
    // their end would start before the text. Their lengths already agree, so the full comparison
    // settles it.
    if (path.size() >= sizeof path_tail) {
      std::uint64_t tail = 0;
      std::memcpy(&tail, other.data() + other.size() - sizeof tail, sizeof tail);
      if (tail != path_tail) return false;
    }
    return std::memcmp(other.data(), path.data(), path.size()) == 0;
  }

  const std::string& path;
  TextSize from;
  const MovedSpans& spans;
  // Some moved record's declaration holds the edit: a range ending at `from` may be its own.
  bool stretches = false;
  std::uint64_t path_tail = 0;
};

// The slow half of `move_held`, for a location of the file not wholly before the edit.
Held move_held_after(const core::ExternalLocation& location, const MoveScope& scope) {
  // A name of 0..0 means that none was recorded. It must not be looked up among the moved pairs,
  // where it would be missing and turn a good location into Doubt.
  const bool named = location.name_start != 0 || location.name_end != 0;
  // With `from` 100 and a stretch 40..100, a location 40..100 named at 50..55 moves. A location
  // 70..100 is no stretch and ends at the edit, so it stays. A location 70..120 that matches no
  // stretch is in doubt.
  if (location.start < scope.from) {
    // A declaration holding the edit moves its end; its name lies before the edit.
    if (scope.spans.has_stretch(location.start, location.end) &&
        (location.name_end < scope.from || (location.name_start == location.start && location.name_end == location.end)))
      return Held::Moves;
    if (location.end <= scope.from && location.name_end <= scope.from) return Held::Stays;
    return Held::Doubt;
  }
  // A location that starts at or after the edit must be a known pair. One of zero length, such as
  // 120..120, may match a single recorded offset instead, as for a call position that has no
  // range.
  const bool span = scope.spans.has_pair(location.start, location.end) ||
                    (location.start == location.end && scope.spans.has_point(location.start));
  if (!span) return Held::Doubt;
  // A recorded name has to move along with its location. If it starts before the edit or is not a
  // known pair, shifting the location would leave the two disagreeing, so the answer is Doubt.
  if (named && (location.name_start < scope.from || !scope.spans.has_pair(location.name_start, location.name_end)))
    return Held::Doubt;
  return Held::Moves;
}

// Whether a location stays (another file's, or wholly before the edit), is a moved record's
// own, or is neither. Most locations end before the edit or lie in another file: those tests
// come first, inline (an unrecorded name's end is 0).
inline Held move_held(const core::ExternalLocation& location, const MoveScope& scope) {
  // A position wholly before the edit stays whichever file it is in, so the path need not be
  // compared. The exception is an end exactly at `from` while some declaration is stretched: that
  // end may have to move, so the location goes on to the slower tests.
  if (location.start < scope.from && location.end <= scope.from && location.name_end <= scope.from &&
      !(scope.stretches && location.end == scope.from))
    return Held::Stays;
  if (!scope.same_path(location.path)) return Held::Stays;
  return move_held_after(location, scope);
}

// Each offset at or after `from` moved: all of a moved record's, the end alone of a
// declaration holding the edit.
bool move_location(core::ExternalLocation& location, TextSize from, std::int64_t delta) {
  // When `from` is 0, an unrecorded name's 0..0 would pass the `offset < from` test and be shifted
  // into a false name range, hence the flag. It is read before any offset changes.
  const bool named = location.name_start != 0 || location.name_end != 0;
  auto move = [&](TextSize& offset) {
    if (offset < from) return true;
    const std::optional<TextSize> moved = move_offset(offset, delta);
    if (moved) offset = *moved;
    return moved.has_value();
  };
  // Offsets are written one after the other, so a failure at the end can leave the start already
  // moved. After false the location must not be used as if it were untouched.
  if (!move(location.start) || !move(location.end)) return false;
  return !named || (move(location.name_start) && move(location.name_end));
}

// The moved entries of one site list, by index; false when one is in doubt, or when a moved
// site would land on the start of one that stays (the build keeps one site per path and start).
template <class Key>
bool move_plan_list(const Key& key, const std::vector<core::ExternalLocation>& list, const MoveScope& scope,
                    std::int64_t delta, std::vector<std::pair<Key, std::size_t>>& out) {
  // The caller passes the same `out` for many lists, so the collision check below must begin with
  // the entries added by this call. Earlier ones hold indexes into other lists.
  const std::size_t first = out.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Held held = move_held(list[i], scope);
    if (held == Held::Doubt) return false;
    if (held == Held::Moves) out.emplace_back(key, i);
  }
  // With a positive delta a moved start lands past `from`, while the sites of this file that stay
  // start before it, so the two cannot meet. Just a shift towards the front needs the check below.
  if (delta > 0 || out.size() == first) return true;
  for (std::size_t m = first; m < out.size(); ++m) {
    // A stretched site keeps its start and can therefore not land on another. For the rest, with
    // `from` 100 and delta -20, a site at 110 lands on 90 and the list is refused if the same file
    // already has a site at 90.
    if (list[out[m].second].start < scope.from) continue;
    const std::optional<TextSize> landed = move_offset(list[out[m].second].start, delta);
    for (const core::ExternalLocation& other : list) {
      if (!landed || (other.start < scope.from && other.start == *landed && scope.same_path(other.path))) return false;
    }
  }
  return true;
}

// Moves is refused here as well as Doubt: the plan has no list for these sites, so one that needed
// shifting would be left at its old position.
template <class Map>
bool move_none_held(const Map& sites, const MoveScope& scope) {
  for (const auto& [key, list] : sites) {
    for (const core::ExternalLocation& site : list) {
      if (move_held(site, scope) != Held::Stays) return false;
    }
  }
  return true;
}

// The places an alias or event declaration keeps a position, and call keys (kept apart from
// any path): none may hold one of the file at or after the edit.
bool move_declarations_clear(const model::PreResolvedGlobals& layer, const MoveScope& scope) {
  // The cheap maps are not planned but merely checked: any entry that is not Stays makes the
  // caller give up the plan, since `apply_record_moves` does not touch these maps.
  for (const auto& [name, location] : layer.alias_locations) {
    if (move_held(location, scope) != Held::Stays) return false;
  }
  for (const auto& [event, located] : layer.event_locations) {
    for (const auto& [name, location] : located) {
      if (move_held(location, scope) != Held::Stays) return false;
    }
  }
  if (!move_none_held(layer.workspace_alias_sites, scope)) return false;
  // Call keys are tested by presence and not by position. One key for this file is enough to
  // refuse the plan, even if its call lies before the edit.
  if (const auto keys = layer.file_call_keys.find(scope.path); keys != layer.file_call_keys.end() && !keys->second.empty())
    return false;
  return true;
}

// The class locations, class sites and class field sites of the file at or after the edit,
// each one a moved declaration's own; false when one is not.
bool move_plan_class_locations(const model::PreResolvedGlobals& layer, const MoveScope& scope, RecordMoves& moves) {
  for (const auto& [name, location] : layer.class_locations) {
    // The name is enough to find the entry again when the plan is applied, because the map holds
    // one location per name. Site lists need an index beside their key.
    const Held held = move_held(location, scope);
    if (held == Held::Doubt) return false;
    if (held == Held::Moves) moves.class_locations.push_back(name);
  }
  return true;
}

bool move_plan_class_sites(const model::PreResolvedGlobals& layer, const MoveScope& scope, std::int64_t delta,
                           RecordMoves& moves) {
  for (const auto& [name, list] : layer.workspace_class_sites) {
    if (!move_plan_list(name, list, scope, delta, moves.class_sites)) return false;
  }
  return true;
}

bool move_plan_class_field_sites(const model::PreResolvedGlobals& layer, const MoveScope& scope, RecordMoves& moves) {
  // A class field's range is packed with its start in the high half.
  for (const auto& [key, site] : layer.class_field_sites) {
    // For example, a range 5..9 is stored as (5 << 32) | 9, so the shift gives 5 back and the mask
    // gives 9. `apply_record_moves` has to unpack and pack in the same order.
    const auto start = static_cast<TextSize>(site.range >> 32);
    const auto end = static_cast<TextSize>(site.range & 0xffffffffU);
    // The offsets are tested before the path because that is cheaper. Past this line the site
    // belongs to the edited file and reaches beyond the edit, so it must be a moved pair or the
    // plan fails.
    if ((start < scope.from && end <= scope.from) || !scope.same_path(site.path)) continue;
    if (start < scope.from || !scope.spans.has_pair(start, end)) return false;
    moves.class_field_sites.push_back(key);
  }
  return true;
}

// No range of the declaration reaches from before `from` to it or past it: each one stays or
// moves whole.
bool move_class_clear_of(const annotations::ClassDeclaration& declaration, TextSize from) {
  // An end exactly at `from` also counts as reaching it, as in `move_class_is`. Unlike a record, a
  // class declaration has no stretched form, so such a range cannot be carried over.
  bool clear = true;
  for_each_class_range(declaration, [&](syntax::TextRange range) {
    if (range.start < from && range.end >= from) clear = false;
  });
  return clear;
}

// `after` is `before` with every position it carries at or after `from` moved by `delta` and
// every one before it kept; a range reaching from before `from` to it or past it is neither.
bool move_class_is(const annotations::ClassDeclaration& before, const annotations::ClassDeclaration& after,
                   TextSize from, std::int64_t delta) {
  auto shifted = [&](TextSize offset) { return offset >= from ? move_offset(offset, delta) : std::optional(offset); };
  auto moved = [&](syntax::TextRange old_range, syntax::TextRange new_range) {
    return !(old_range.start < from && old_range.end >= from) && shifted(old_range.start) == new_range.start &&
           shifted(old_range.end) == new_range.end;
  };
  // The class line is the one range both sides must have. Without it there is no anchor for the
  // move, and the dereferences in this line would have nothing to read.
  if (!before.class_line || !after.class_line || !moved(*before.class_line, *after.class_line)) return false;
  // Declarations with member origins on either side are refused outright, whatever their ranges
  // are.
  if (!before.member_origins.empty() || !after.member_origins.empty()) return false;
  if (before.member_ranges.size() != after.member_ranges.size()) return false;
  // Entries are matched by name and not by iteration order. As the sizes are equal and every old
  // name must be found, the two maps are known to hold the same names once the loop ends.
  for (const auto& [name, range] : before.member_ranges) {
    const auto at = after.member_ranges.find(name);
    if (at == after.member_ranges.end() || !moved(range, at->second)) return false;
  }
  if (before.range_map.size() != after.range_map.size()) return false;
  for (const auto& [key, range] : before.range_map) {
    const auto at = after.range_map.find(key);
    if (at == after.range_map.end() || !moved(range, at->second)) return false;
  }
  if (before.constructor_call.has_value() != after.constructor_call.has_value()) return false;
  if (before.constructor_call) {
    const std::vector<annotations::CallArgument>& old_arguments = before.constructor_call->arguments;
    const std::vector<annotations::CallArgument>& new_arguments = after.constructor_call->arguments;
    if (old_arguments.size() != new_arguments.size()) return false;
    // Arguments have no key and are paired by position. Reordered arguments thus fail either here
    // on their ranges or in the final comparison on their contents.
    for (std::size_t i = 0; i < old_arguments.size(); ++i) {
      if (!moved(old_arguments[i].range, new_arguments[i].range)) return false;
    }
  }
  // The rest compared with the positions put back.
  annotations::ClassDeclaration aligned = after;
  // The ranges just verified are overwritten with the old ones, so that the equality at the end
  // judges everything else in the declaration. A range kind added to the class would need both a
  // check above and a reset here.
  aligned.class_line = before.class_line;
  aligned.member_ranges = before.member_ranges;
  aligned.range_map = before.range_map;
  if (aligned.constructor_call) {
    for (std::size_t i = 0; i < aligned.constructor_call->arguments.size(); ++i) {
      aligned.constructor_call->arguments[i].range = before.constructor_call->arguments[i].range;
    }
  }
  return aligned == before;
}

}  // namespace

// The delta is read from the declaration's start, and with `from` at 0 every real position must
// share it. A declaration 100..140 named at 106..110 that becomes 112..152 named at 118..122 gives
// 12; a name left at 106 gives nullopt.
std::optional<std::int64_t> record_move_delta(const annotations::ExternalGlobal& before,
                                              const annotations::ExternalGlobal& after) {
  const std::int64_t delta =
      static_cast<std::int64_t>(after.decl_start) - static_cast<std::int64_t>(before.decl_start);
  if (delta == 0 || !move_record_is(before, after, 0, delta)) return std::nullopt;
  return delta;
}

// Positions before `from` must be unchanged and later ones must follow the delta. A delta of 0 is
// answered with false, so equal records are not reported as shifted.
bool record_shift_is(const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
                     TextSize from, std::int64_t delta) {
  return delta != 0 && move_record_is(before, after, from, delta);
}

// For a record whose declaration contains the edit. With `from` 120 and delta 5, 100..140 becomes
// 100..145, a name at 106..110 is kept and a table key at 125..128 has to be found at 130..133.
bool record_stretch_is(const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
                       TextSize from, std::int64_t delta) {
  return delta != 0 && move_record_is(before, after, from, delta, true);
}

// The whole declaration must have moved by what its class line's start moved. Nullopt covers three
// cases: a class line is missing, nothing moved, or some part moved differently or changed.
std::optional<std::int64_t> class_move_delta(const annotations::ClassDeclaration& before,
                                             const annotations::ClassDeclaration& after) {
  if (!before.class_line || !after.class_line) return std::nullopt;
  const std::int64_t delta =
      static_cast<std::int64_t>(after.class_line->start) - static_cast<std::int64_t>(before.class_line->start);
  if (delta == 0 || !move_class_is(before, after, 0, delta)) return std::nullopt;
  return delta;
}

bool class_shift_is(const annotations::ClassDeclaration& before, const annotations::ClassDeclaration& after,
                    TextSize from, std::int64_t delta) {
  return delta != 0 && move_class_is(before, after, from, delta);
}

// Gives the smallest old offset that differs and how far it went. It does not prove that the later
// positions follow the same delta; `class_shift_is` makes that check when given this pair.
std::optional<std::pair<TextSize, std::int64_t>> class_first_shift(const annotations::ClassDeclaration& before,
                                                                   const annotations::ClassDeclaration& after) {
  // The shapes must agree first, as the code below dereferences both class lines and reads the
  // arguments of both sides by one index.
  if (!before.class_line || !after.class_line || before.member_ranges.size() != after.member_ranges.size() ||
      before.range_map.size() != after.range_map.size() ||
      before.constructor_call.has_value() != after.constructor_call.has_value() ||
      (before.constructor_call &&
       before.constructor_call->arguments.size() != after.constructor_call->arguments.size()))
    return std::nullopt;
  std::optional<std::pair<TextSize, std::int64_t>> first;
  auto compare_offset = [&](TextSize old_offset, TextSize new_offset) {
    // The visiting order does not follow the offsets, so a later find may replace an earlier one,
    // but just with a smaller old offset. Seeing 60 become 65 and then 40 become 45 leaves (40,
    // 5).
    if (old_offset == new_offset || (first && first->first <= old_offset)) return;
    first.emplace(old_offset, static_cast<std::int64_t>(new_offset) - static_cast<std::int64_t>(old_offset));
  };
  auto compare = [&](syntax::TextRange old_range, syntax::TextRange new_range) {
    compare_offset(old_range.start, new_range.start);
    compare_offset(old_range.end, new_range.end);
  };
  compare(*before.class_line, *after.class_line);
  for (const auto& [name, range] : before.member_ranges) {
    const auto at = after.member_ranges.find(name);
    if (at == after.member_ranges.end()) return std::nullopt;
    compare(range, at->second);
  }
  for (const auto& [key, range] : before.range_map) {
    const auto at = after.range_map.find(key);
    if (at == after.range_map.end()) return std::nullopt;
    compare(range, at->second);
  }
  if (before.constructor_call) {
    for (std::size_t i = 0; i < before.constructor_call->arguments.size(); ++i)
      compare(before.constructor_call->arguments[i].range, after.constructor_call->arguments[i].range);
  }
  // Empty when no position differs, which a caller cannot tell apart from the nullopt for unequal
  // shapes above.
  return first;
}

// The class line seeds both bounds, so there is a real value to compare with even if the
// declaration has no other range. The walk visits it once more without effect.
std::optional<std::pair<TextSize, TextSize>> class_position_bounds(const annotations::ClassDeclaration& declaration) {
  if (!declaration.class_line) return std::nullopt;
  TextSize first = declaration.class_line->start;
  TextSize last = declaration.class_line->end;
  for_each_class_range(declaration, [&](syntax::TextRange range) {
    first = std::min(first, range.start);
    last = std::max(last, range.end);
  });
  return std::make_pair(first, last);
}

std::optional<std::pair<TextSize, std::int64_t>> record_first_shift(const annotations::ExternalGlobal& before,
                                                                    const annotations::ExternalGlobal& after) {
  const annotations::WorkingGlobalFacts& old_facts = before.working();
  const annotations::WorkingGlobalFacts& new_facts = after.working();
  // Equal presence and equal sizes are needed before the paired reads below. A record that gained
  // or lost a call or a field has no first shift to report.
  if (before.working().init_call_offset.has_value() != after.working().init_call_offset.has_value() ||
      old_facts.further_call_offsets.size() != new_facts.further_call_offsets.size() ||
      old_facts.table_fields.size() != new_facts.table_fields.size())
    return std::nullopt;
  std::optional<std::pair<TextSize, std::int64_t>> first;
  auto compare = [&](TextSize old_offset, TextSize new_offset) {
    // Keeps the difference with the smallest old offset, since names, calls and fields are not
    // visited in order of position. Equal offsets are passed over, so synthetic keys that are 0..0
    // on both sides add nothing.
    if (old_offset == new_offset || (first && first->first <= old_offset)) return;
    first.emplace(old_offset, static_cast<std::int64_t>(new_offset) - static_cast<std::int64_t>(old_offset));
  };
  compare(before.decl_start, after.decl_start);
  compare(before.decl_end, after.decl_end);
  compare(before.name_start, after.name_start);
  compare(before.name_end, after.name_end);
  if (before.working().init_call_offset) compare(*before.working().init_call_offset, *after.working().init_call_offset);
  for (std::size_t i = 0; i < old_facts.further_call_offsets.size(); ++i) {
    compare(old_facts.further_call_offsets[i], new_facts.further_call_offsets[i]);
  }
  for (std::size_t i = 0; i < old_facts.table_fields.size(); ++i) {
    compare(old_facts.table_fields[i].key_range.start, new_facts.table_fields[i].key_range.start);
    compare(old_facts.table_fields[i].key_range.end, new_facts.table_fields[i].key_range.end);
  }
  return first;
}

// Unrecorded positions are 0 and cannot raise the maximum, so neither a missing name nor a
// synthetic key needs a test here.
TextSize record_last_position(const annotations::ExternalGlobal& record) {
  TextSize last = std::max({record.decl_start, record.decl_end, record.name_start, record.name_end});
  if (record.working().init_call_offset) last = std::max(last, *record.working().init_call_offset);
  for (TextSize offset : record.working().further_call_offsets) last = std::max(last, offset);
  for (const annotations::ScannedField& field : record.working().table_fields) last = std::max(last, field.key_range.end);
  return last;
}

std::optional<RecordMoves> plan_record_moves(const model::PreResolvedGlobals& layer, const std::string& path,
                                             TextSize moved_from, std::span<const annotations::ExternalGlobal> before,
                                             std::span<const annotations::ClassDeclaration> classes,
                                             std::int64_t delta) {
  // The spans built below hold offsets without a path. A record of another file would put foreign
  // offsets among them, and a location could then be matched by chance, so one such record, or one
  // without a path, refuses the plan.
  for (const annotations::ExternalGlobal& record : before) {
    if (!record.source_path || record.source_path->string() != path) return std::nullopt;
  }
  // Classes get the same test of their file, and in addition no range of theirs may be cut by the
  // edit, because `MovedSpans` keeps stretches for records alone.
  for (const annotations::ClassDeclaration& declaration : classes) {
    if (!declaration.class_line || !move_class_clear_of(declaration, moved_from) || !declaration.origin ||
        declaration.origin->string() != path)
      return std::nullopt;
  }
  const MovedSpans spans(before, classes, moved_from);
  const MoveScope scope(path, moved_from, spans);
  RecordMoves moves;
  // The plan carries the path, the offset and the delta, so that `apply_record_moves` decides with
  // the same `from` which offsets of an entry to shift.
  moves.path = path;
  moves.from = moved_from;
  moves.delta = delta;
  // Each walk reads the layer alone and fills its own list of the plan, so they run side by
  // side; any one in doubt drops the plan.
  auto holds = [&scope](const core::ExternalLocation& location, bool& clear) {
    // The layer's `for_each` walks are not broken off here, so once a walk is in doubt the
    // remaining locations are answered as Stays without being tested.
    const Held held = clear ? move_held(location, scope) : Held::Stays;
    if (held == Held::Doubt) clear = false;
    return held == Held::Moves;
  };
  // Each task writes its own element, and these are separate bools in an array, so no lock is
  // needed. Packing them into shared bits would make the writes race.
  std::array<bool, 10> clear{};
  tbb::parallel_invoke(
      [&] { clear[0] = move_declarations_clear(layer, scope); },
      [&] {
        // These two walks share a task but fill different lists. The second is skipped once the
        // first is in doubt, as the plan is lost by then.
        clear[1] = move_plan_class_locations(layer, scope, moves) && move_plan_class_sites(layer, scope, delta, moves);
      },
      [&] { clear[2] = move_plan_class_field_sites(layer, scope, moves); },
      [&] {
        clear[3] = true;
        layer.symbol_locations.for_each([&](SymbolIndex id, const core::ExternalLocation& location) {
          if (holds(location, clear[3])) moves.symbols.push_back(id);
        });
      },
      [&] {
        clear[4] = true;
        layer.function_locations.for_each([&](FunctionIndex id, const core::ExternalLocation& location) {
          if (holds(location, clear[4])) moves.functions.push_back(id);
        });
      },
      [&] {
        clear[5] = true;
        layer.field_locations.for_each([&](TableIndex table, const model::StringMap<core::ExternalLocation>& fields) {
          for (const auto& [name, location] : fields) {
            if (holds(location, clear[5])) moves.fields.emplace_back(table, name);
          }
        });
      },
      [&] {
        // One output list serves all the keys of the map, and `all_of` stops at the first list in
        // doubt. What has been collected by then goes away with the plan.
        clear[6] = std::all_of(layer.workspace_global_sites.begin(), layer.workspace_global_sites.end(),
                               [&](const auto& entry) {
                                 return move_plan_list(entry.first, entry.second, scope, delta, moves.global_sites);
                               });
      },
      [&] {
        clear[7] = std::all_of(layer.workspace_function_sites.begin(), layer.workspace_function_sites.end(),
                               [&](const auto& entry) {
                                 return move_plan_list(entry.first, entry.second, scope, delta, moves.function_sites);
                               });
      },
      [&] {
        clear[8] = std::all_of(layer.expr_definition_sites.begin(), layer.expr_definition_sites.end(),
                               [&](const auto& entry) {
                                 return move_plan_list(entry.first, entry.second, scope, delta, moves.expr_sites);
                               });
      },
      [&] {
        clear[9] = true;
        for (const auto& [symbol, site] : layer.value_global_sites) {
          // A value site is judged by its start alone, so it is looked up among the points and not
          // the pairs. A start before the edit stays, even if its declaration is stretched.
          if (site.start < moved_from || !scope.same_path(site.path)) continue;
          if (!spans.has_point(site.start)) {
            clear[9] = false;
            return;
          }
          moves.value_sites.push_back(symbol);
        }
      });
  // Read after all tasks have finished. The initial values are false, so a walk has to state its
  // success for the plan to survive.
  if (!std::all_of(clear.begin(), clear.end(), [](bool ok) { return ok; })) return std::nullopt;
  if (const auto calls = layer.file_call_sites.find(path); calls != layer.file_call_sites.end()) {
    const std::vector<model::FileDefinitionSite>& sites = calls->second;
    for (std::size_t i = 0; i < sites.size(); ++i) {
      if (sites[i].offset < moved_from) continue;
      // A call site at or after the edit that no moved record accounts for has an unknown new
      // position, so the whole plan is given up instead of moving the rest without it.
      if (!spans.has_point(sites[i].offset)) return std::nullopt;
      moves.call_sites.push_back(i);
    }
    // The file keeps one site per offset: a moved one landing on a kept one is doubt.
    for (std::size_t i : moves.call_sites) {
      const std::optional<TextSize> landed = move_offset(sites[i].offset, delta);
      if (!landed) return std::nullopt;
      for (const model::FileDefinitionSite& other : sites) {
        if (other.offset < moved_from && other.offset == *landed) return std::nullopt;
      }
    }
  }
  return moves;
}

// The plan holds keys and list indexes, so it must be applied once, to a layer whose lists are as
// they were when it was made. A missing entry or an offset out of range ends the work with false,
// and the entries handled before that stay moved.
bool apply_record_moves(model::PreResolvedGlobals& layer, const RecordMoves& moves) {
  const std::int64_t delta = moves.delta;
  const TextSize from = moves.from;
  for (SymbolIndex id : moves.symbols) {
    // `move_location` tests every offset against `from` again. That is how a stretched declaration
    // keeps its start while its end moves, without the plan having to mark it.
    if (!move_location(layer.symbol_locations.get_mut_copy(id), from, delta)) return false;
  }
  for (FunctionIndex id : moves.functions) {
    if (!move_location(layer.function_locations.get_mut_copy(id), from, delta)) return false;
  }
  for (const auto& [table, name] : moves.fields) {
    model::StringMap<core::ExternalLocation>& fields = layer.field_locations.get_mut_copy(table);
    const auto at = fields.find(name);
    if (at == fields.end() || !move_location(at->second, from, delta)) return false;
  }
  // Both the key and the index are checked before use, so a plan that no longer fits the map is
  // answered with false and not with a read past the end of the list.
  auto move_in = [from, delta](auto& map, const auto& key, std::size_t index) {
    const auto at = map.find(key);
    return at != map.end() && index < at->second.size() && move_location(at->second[index], from, delta);
  };
  // Only the moved entries are copied into the layer's overlay of a shared site map.
  auto move_in_overlaid = [from, delta](auto& field, const auto& key, std::size_t index) {
    auto* list = field.replace(key);
    return list && index < list->size() && move_location((*list)[index], from, delta);
  };
  for (const auto& [name, index] : moves.global_sites) {
    if (!move_in_overlaid(layer.workspace_global_sites, name, index)) return false;
  }
  for (const auto& [function, index] : moves.function_sites) {
    if (!move_in(layer.workspace_function_sites, function, index)) return false;
  }
  for (const auto& [expr, index] : moves.expr_sites) {
    if (!move_in(layer.expr_definition_sites, expr, index)) return false;
  }
  for (SymbolIndex symbol : moves.value_sites) {
    const auto at = layer.value_global_sites.find(symbol);
    if (at == layer.value_global_sites.end()) return false;
    // The plan took just sites that start at or after the edit, so the delta applies without
    // another test against `from`. The same holds for the call offsets below.
    const std::optional<TextSize> start = move_offset(at->second.start, delta);
    if (!start) return false;
    at->second.start = *start;
  }
  if (!moves.call_sites.empty()) {
    const auto calls = layer.file_call_sites.find(moves.path);
    if (calls == layer.file_call_sites.end()) return false;
    for (std::size_t i : moves.call_sites) {
      if (i >= calls->second.size()) return false;
      const std::optional<TextSize> offset = move_offset(calls->second[i].offset, delta);
      if (!offset) return false;
      calls->second[i].offset = *offset;
    }
  }
  for (const std::string& name : moves.class_locations) {
    core::ExternalLocation* location = layer.class_locations.replace(name);
    if (!location || !move_location(*location, from, delta)) return false;
  }
  for (const auto& [name, index] : moves.class_sites) {
    if (!move_in_overlaid(layer.workspace_class_sites, name, index)) return false;
  }
  for (const auto& key : moves.class_field_sites) {
    model::ClassFieldSite* site = layer.class_field_sites.replace(key);
    if (!site) return false;
    // Both halves move, since the plan refused class field ranges that begin before the edit. With
    // delta -8, a range 120..130 becomes 112..122.
    const std::optional<TextSize> start = move_offset(static_cast<TextSize>(site->range >> 32), delta);
    const std::optional<TextSize> end = move_offset(static_cast<TextSize>(site->range & 0xffffffffU), delta);
    if (!start || !end) return false;
    // Both new values are known before the packed range is written, so a failed move leaves this
    // site as it was. The start is widened to 64 bits before the shift, as shifting a 32-bit value
    // by 32 is undefined.
    site->range = (static_cast<std::uint64_t>(*start) << 32) | static_cast<std::uint64_t>(*end);
  }
  return true;
}

}  // namespace orvane::engine::pre_globals::workspace
