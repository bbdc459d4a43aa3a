// Finding the renamed, re-signed, revalued, removed or added record and the records that moved
// with it, ruling out every other record that could see its names, and taking the engine's
// patched layer.
#include "server/lsp/main_loop/globals_patch.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "engine/pre_globals/workspace/changed_signature_patch.hpp"
#include "engine/pre_globals/workspace/changed_value_patch.hpp"
#include "engine/pre_globals/workspace/global_name_mentions.hpp"
#include "engine/pre_globals/workspace/layer_copy.hpp"
#include "engine/pre_globals/workspace/moved_records_patch.hpp"
#include "engine/pre_globals/workspace/renamed_function_patch.hpp"
#include "server/lsp/main_loop/globals_basis.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {
namespace {

namespace ann = engine::annotations;
namespace patch_ws = engine::pre_globals::workspace;

// How two equally long lists of a file's records differ: at most one edited record, and the
// records after it in the text (or, with none edited, after the edit) each moved by one delta,
// the file's later class declarations with them. The list is not in text order, so the moved
// records are found wherever they sit in it.
struct PatchDifference {
  std::optional<std::size_t> edited;
  std::vector<ann::ExternalGlobal> moved_before;
  std::vector<ann::ClassDeclaration> moved_classes;
  // The old offset from which the records moved, and by how much.
  syntax::TextSize moved_from = 0;
  std::int64_t delta = 0;
};

// The one record of `others` (records neither equal nor wholly moved) that the edit changed,
// every other one moved from its end on by `delta` (a record whose parts lie on both sides of
// the edit); none when no record or more than one reads so.
std::optional<std::size_t> patch_edited_record(const std::vector<ann::ExternalGlobal>& before,
                                               const std::vector<ann::ExternalGlobal>& after,
                                               const std::vector<std::size_t>& others, std::int64_t delta) {
  std::optional<std::size_t> edited;
  for (std::size_t candidate : others) {
    const syntax::TextSize from = before[candidate].decl_end;
    const bool shifted = std::all_of(others.begin(), others.end(), [&](std::size_t i) {
      return i == candidate || patch_ws::record_shift_is(before[i], after[i], from, delta);
    });
    if (!shifted) continue;
    if (edited) return std::nullopt;
    edited = candidate;
  }
  return edited;
}

struct PatchShift {
  syntax::TextSize from = 0;
  std::int64_t delta = 0;
  // Some record's declaration holds the edit (a function body's line): its end moved alone.
  bool stretched = false;
};

// The offset and delta from which every record of `others` (records neither equal nor wholly
// moved) kept its positions before and moved those after, when all of them read so for one
// offset and one delta, those of the wholly moved records (`first_moved`, `delta`) included;
// none otherwise, and one of them was edited. A record whose declaration holds the edit keeps
// its start and moves its end.
std::optional<PatchShift> patch_unedited_shift(const std::vector<ann::ExternalGlobal>& before,
                                               const std::vector<ann::ExternalGlobal>& after,
                                               const std::vector<std::size_t>& others,
                                               std::optional<syntax::TextSize> first_moved,
                                               std::optional<std::int64_t> delta) {
  if (others.empty()) return std::nullopt;
  for (std::size_t i : others) {
    const auto first = patch_ws::record_first_shift(before[i], after[i]);
    if (!first || (delta && *delta != first->second)) return std::nullopt;
    delta = first->second;
    first_moved = std::min(first_moved.value_or(first->first), first->first);
  }
  PatchShift shift{*first_moved, *delta, false};
  for (std::size_t i : others) {
    if (patch_ws::record_shift_is(before[i], after[i], shift.from, shift.delta)) continue;
    if (!patch_ws::record_stretch_is(before[i], after[i], shift.from, shift.delta)) return std::nullopt;
    shift.stretched = true;
  }
  return shift;
}

std::optional<PatchDifference> patch_difference(const std::vector<ann::ExternalGlobal>& before,
                                                const std::vector<ann::ExternalGlobal>& after,
                                                const std::vector<ann::ClassDeclaration>& classes_before,
                                                const std::vector<ann::ClassDeclaration>& classes_after) {
  if (before.size() != after.size() || classes_before.size() != classes_after.size()) return std::nullopt;
  PatchDifference found;
  std::vector<std::size_t> moved;
  std::vector<std::size_t> others;
  std::optional<std::int64_t> delta;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const std::optional<std::int64_t> by = patch_ws::record_move_delta(before[i], after[i]);
    if (by && (!delta || *delta == *by)) {
      delta = by;
      moved.push_back(i);
    } else {
      // Few records straddle an edit; many changed ones are not one edit.
      if (others.size() == 4) return std::nullopt;
      others.push_back(i);
    }
  }
  // A class declaration is never the edited record: each one is equal, moved, or keeps its
  // positions before the edit and moves those after it (field lines on both sides of it).
  std::vector<std::size_t> moved_classes;
  std::vector<std::size_t> shifted_classes;
  std::optional<syntax::TextSize> first_moved;
  for (std::size_t i = 0; i < classes_before.size(); ++i) {
    if (classes_before[i] == classes_after[i]) continue;
    const std::optional<std::int64_t> by = patch_ws::class_move_delta(classes_before[i], classes_after[i]);
    if (by && (!delta || *delta == *by)) {
      delta = by;
      moved_classes.push_back(i);
      continue;
    }
    const auto first = patch_ws::class_first_shift(classes_before[i], classes_after[i]);
    if (!first || (delta && *delta != first->second) || shifted_classes.size() == 4) return std::nullopt;
    delta = first->second;
    first_moved = std::min(first_moved.value_or(first->first), first->first);
    shifted_classes.push_back(i);
  }
  bool stretched = false;
  for (std::size_t i : moved) first_moved = std::min(first_moved.value_or(before[i].decl_start), before[i].decl_start);
  for (std::size_t i : moved_classes) {
    const syntax::TextSize start = patch_ws::class_position_bounds(classes_before[i])->first;
    first_moved = std::min(first_moved.value_or(start), start);
  }
  if (const std::optional<PatchShift> shift = patch_unedited_shift(before, after, others, first_moved, delta)) {
    // An edit between the parts of records (a line added to a function body between a module
    // table's fields): no record edited, each one moved from the first position that did.
    found.delta = shift->delta;
    found.moved_from = shift->from;
    first_moved = shift->from;
    stretched = shift->stretched;
  } else {
    if (moved.empty() && moved_classes.empty() && shifted_classes.empty()) {
      // Nothing moved wholly: one edited record alone.
      if (others.size() != 1) return std::nullopt;
      found.edited = others.front();
      return found;
    }
    found.delta = *delta;
    if (!others.empty()) {
      found.edited = patch_edited_record(before, after, others, found.delta);
      if (!found.edited) return std::nullopt;
    }
    found.moved_from = found.edited ? before[*found.edited].decl_end : *first_moved;
  }
  if (*first_moved < found.moved_from) return std::nullopt;
  for (std::size_t i : shifted_classes) {
    if (!patch_ws::class_shift_is(classes_before[i], classes_after[i], found.moved_from, found.delta))
      return std::nullopt;
  }
  // A record left in place at or after the edit would not hold one delta for the text after it.
  // One ending where the edit is, beside a declaration holding it, could read as either.
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!(before[i] == after[i])) continue;
    const syntax::TextSize last = patch_ws::record_last_position(before[i]);
    if (last > found.moved_from || (stretched && last == found.moved_from)) return std::nullopt;
  }
  for (std::size_t i = 0; i < classes_before.size(); ++i) {
    if (!(classes_before[i] == classes_after[i])) continue;
    const auto bounds = patch_ws::class_position_bounds(classes_before[i]);
    if (!bounds || bounds->second > found.moved_from || (stretched && bounds->second == found.moved_from))
      return std::nullopt;
  }
  for (std::size_t i : moved) {
    found.moved_before.push_back(before[i]);
  }
  for (std::size_t i : others) {
    if (!found.edited || i != *found.edited) found.moved_before.push_back(before[i]);
  }
  for (std::size_t i : moved_classes) {
    found.moved_classes.push_back(classes_before[i]);
  }
  for (std::size_t i : shifted_classes) {
    found.moved_classes.push_back(classes_before[i]);
  }
  return found;
}

template <class Table, class Test>
bool patch_table_mentions(const Table& table, const Test& mentions, const patch_ws::MentionNames& names) {
  for (const auto& [path, list] : table) {
    for (const auto& record : list) {
      if (mentions(record, names)) return true;
    }
  }
  return false;
}

// Some record of the lists passes `mentions`; the lists are tested on the pool, and the first
// mention found ends the test.
template <class T, class Test>
bool patch_lists_mention(const std::vector<const std::vector<T>*>& lists, const Test& mentions) {
  std::atomic<bool> found{false};
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, lists.size(), 16),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i) {
                        if (found.load(std::memory_order_relaxed)) return;
                        for (const T& record : *lists[i]) {
                          if (mentions(record)) {
                            found.store(true, std::memory_order_relaxed);
                            return;
                          }
                        }
                      }
                    });
  return found.load();
}

// The table's lists a name test must read: those the basis holds too (both in path order)
// whose digest rules every name out are passed over (when `passable` is given, only those it
// marks, and never the list of `kept`). A digest depends on its list alone.
template <class T>
std::vector<const std::vector<T>*> patch_lists_to_test(const workspace::PathTable<workspace::SharedList<T>>& table,
                                                       const BasisEntries<workspace::SharedList<T>>& then,
                                                       const patch_ws::MentionDigestRow& digests,
                                                       const std::vector<std::string>& paths,
                                                       const patch_ws::MentionDigest::Query& query,
                                                       const std::vector<bool>* passable = nullptr,
                                                       std::string_view kept = {}) {
  std::vector<const std::vector<T>*> lists;
  const bool digested = digests.size() == then.size() && (!passable || passable->size() == then.size());
  std::size_t at = 0;
  for (const auto& [path, list] : table) {
    if (digested) {
      // In step with the basis, by path only past the edited file.
      if (at < then.size() && !then[at].second.shares_with(list)) {
        while (at < then.size() && paths[then[at].first] < path) ++at;
      }
      if (at < then.size() && then[at].second.shares_with(list)) {
        const std::size_t entry = at++;
        if (!digests.may_mention(entry, query) && (!passable || ((*passable)[entry] && path != kept))) continue;
      }
    }
    if (!list.empty()) lists.push_back(&list.vector());
  }
  return lists;
}

// Some record other than the edited one (`skip`) mentions a name.
bool patch_others_mention(const ServerState& state, const GlobalsBasis& basis,
                          std::span<const std::string_view> name_list, const ann::ExternalGlobal* skip) {
  const patch_ws::MentionNames names(name_list);
  auto global = [&](const ann::ExternalGlobal& g) { return &g != skip && patch_ws::global_mentions_any(g, names); };
  auto declared_class = [&](const ann::ClassDeclaration& c) { return patch_ws::class_mentions_any(c, names); };
  const patch_ws::MentionDigest::Query query(names);
  if (patch_lists_mention(
          patch_lists_to_test(state.globals_by_file, basis.globals, basis.global_digests, basis.paths, query),
          global) ||
      patch_lists_mention(
          patch_lists_to_test(state.classes_by_file, basis.classes, basis.class_digests, basis.paths, query),
          declared_class))
    return true;
  using Names = const patch_ws::MentionNames&;
  auto global_in_table = [](const ann::ExternalGlobal& g, Names n) { return patch_ws::global_mentions_any(g, n); };
  auto klass = [](const ann::ClassDeclaration& c, Names n) { return patch_ws::class_mentions_any(c, n); };
  auto alias = [](const ann::AliasDeclaration& a, Names n) { return patch_ws::alias_mentions_any(a, n); };
  auto event = [](const ann::EventDeclaration& e, Names n) { return patch_ws::event_mentions_any(e, n); };
  auto registration = [](const ann::EventRegistration& r, Names n) {
    return patch_ws::registration_mentions_any(r, n);
  };
  auto table = [](const ann::EventTable& t, Names n) { return patch_ws::event_table_mentions_any(t, n); };
  auto field = [](const ann::DiscoveredSelfField& f, Names n) { return patch_ws::self_field_mentions_any(f, n); };
  if (patch_table_mentions(state.self_field_globals_by_file, global_in_table, names) ||
      patch_table_mentions(state.pattern_classes_by_file, klass, names) ||
      patch_table_mentions(state.aliases_by_file, alias, names) ||
      patch_table_mentions(state.events_by_file, event, names) ||
      patch_table_mentions(state.callback_registrations_by_file, registration, names) ||
      patch_table_mentions(state.self_calls_by_file, table, names) ||
      patch_table_mentions(state.self_fields_by_file, field, names))
    return true;
  // The stub index's callback-argument globals join every build's inputs.
  for (const ann::ExternalGlobal& annotated : state.stub_index.annotated) {
    if (annotated.rare().callback_event_arg && patch_ws::global_mentions_any(annotated, names)) return true;
  }
  for (const auto& [path, text] : state.global_scan_texts_by_file) {
    if (names.in(text)) return true;
  }
  return false;
}

// The table path and name a member, field or member-target record writes below its root.
std::optional<std::pair<std::span<const std::string>, std::string_view>> patch_member_target(
    const ann::ExternalGlobal& record) {
  if (const auto* method = record.kind.as<ann::global_kind::Method>())
    return std::pair{std::span<const std::string>(method->owner_path), std::string_view(method->name)};
  if (const auto* field = record.kind.as<ann::global_kind::Field>())
    return std::pair{std::span<const std::string>(field->owner_path), std::string_view(field->name)};
  if (const auto* member = record.kind.as<ann::global_kind::Member>())
    return std::pair{std::span<const std::string>(member->owner_path), std::string_view(member->name)};
  return std::nullopt;
}

// Some record other than the edited member (`edited`) writes the same member of the same root
// and path (a second declaration overloads or matches the first), or shares its declaration's
// place (one declaration published under several owners). A record of the same name mentions
// it, and one sharing the place comes from the edited file: a list of another file whose
// digest rules the name out and whose records all come from that file is passed over.
bool patch_others_declare_member(const ServerState& state, const GlobalsBasis& basis,
                                 const ann::ExternalGlobal& edited) {
  const auto target = patch_member_target(edited);
  auto declares = [&](const ann::ExternalGlobal& record) {
    if (&record == &edited) return false;
    if (record.decl_start == edited.decl_start && record.decl_end == edited.decl_end && record.source_path &&
        edited.source_path && record.source_path->native() == edited.source_path->native())
      return true;
    if (record.name != edited.name) return false;
    const auto other = patch_member_target(record);
    return other && other->second == target->second &&
           std::equal(other->first.begin(), other->first.end(), target->first.begin(), target->first.end());
  };
  if (!target) return true;
  const std::array<std::string_view, 1> name_list{edited.name};
  const patch_ws::MentionNames names(name_list);
  const patch_ws::MentionDigest::Query query(names);
  // A record sharing the place has the edited record's source path: that file's list is read.
  const std::string_view kept = edited.source_path ? std::string_view(edited.source_path->native()) : std::string_view();
  if (patch_lists_mention(patch_lists_to_test(state.globals_by_file, basis.globals, basis.global_digests, basis.paths,
                                              query, &basis.globals_from_own_path, kept),
                          declares))
    return true;
  for (const auto& [path, list] : state.self_field_globals_by_file) {
    if (std::any_of(list.begin(), list.end(), declares)) return true;
  }
  return std::any_of(state.stub_index.annotated.begin(), state.stub_index.annotated.end(),
                     [&](const ann::ExternalGlobal& annotated) {
                       return annotated.rare().callback_event_arg && declares(annotated);
                     });
}

// The one record the edit took out of the file or put in it, every other record and class
// declaration kept as it was or, when it lies after that record in the text, moved by one
// delta; a record or class with parts on both sides of it (a module table whose fields are set
// before and after it) keeps those before and moves those after. After a removal, one global
// function after it may have another signature too (documentation lines the removed one held go
// back to it). None otherwise.
struct PatchOneRecord {
  // The record's place in the old list (removed) or in the new one (added).
  std::size_t at = 0;
  bool added = false;
  // The re-signed function: its place in the old list and in the new one.
  std::optional<std::pair<std::size_t, std::size_t>> resigned;
  std::vector<ann::ExternalGlobal> moved_before;
  std::vector<ann::ClassDeclaration> moved_classes;
  syntax::TextSize moved_from = 0;
  std::int64_t delta = 0;
};

// The removal of record `at` of the old list, or the addition of record `at` of the new one,
// the lists otherwise in the same order.
std::optional<PatchOneRecord> patch_one_record_at(const GlobalsEdit& edit, std::size_t at, bool added) {
  const auto& before = edit.before;
  const auto& after = edit.after;
  PatchOneRecord found;
  found.at = at;
  found.added = added;
  const ann::ExternalGlobal& one = added ? after[at] : before[at];
  std::optional<std::int64_t> delta;
  std::optional<syntax::TextSize> first_moved;
  auto moved_at = [&](syntax::TextSize offset) { first_moved = std::min(first_moved.value_or(offset), offset); };
  // Where an old offset lies in the new text, with the delta so far.
  auto placed = [&](syntax::TextSize offset, std::int64_t by) {
    return static_cast<std::int64_t>(offset) + (added ? by : 0);
  };
  // A kept record ends before the record; a moved one starts after it (in the text that holds it).
  auto moved = [&](auto by, syntax::TextSize start) {
    if (!by || (delta && *delta != *by) || placed(start, *by) <= one.decl_end) return false;
    delta = by;
    moved_at(start);
    return true;
  };
  // Records and classes with parts on both sides, checked once the first moved offset is known.
  auto straddles = [&](auto first) {
    if (!first || (delta && *delta != first->second)) return false;
    delta = first->second;
    moved_at(first->first);
    return true;
  };
  std::vector<std::pair<std::size_t, std::size_t>> shifted;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!added && i == at) continue;
    const ann::ExternalGlobal& old = before[i];
    const std::size_t now = i < at ? i : added ? i + 1 : i - 1;
    if (old == after[now]) {
      if (patch_ws::record_last_position(old) >= one.decl_start) return std::nullopt;
    } else if (moved(patch_ws::record_move_delta(old, after[now]), old.decl_start)) {
      found.moved_before.push_back(old);
    } else if (!added && !found.resigned && old.kind.as<ann::global_kind::Function>() &&
               after[now].kind.as<ann::global_kind::Function>() && old.name == after[now].name &&
               old.decl_start > one.decl_end) {
      // Its old positions move with the later records; its new ones are the re-sign's.
      found.resigned.emplace(i, now);
      moved_at(old.decl_start);
      found.moved_before.push_back(old);
    } else if (shifted.size() < 4 && straddles(patch_ws::record_first_shift(old, after[now]))) {
      // Few records straddle one edit; many changed ones are not one edit.
      shifted.emplace_back(i, now);
    } else {
      return std::nullopt;
    }
  }
  std::vector<std::size_t> shifted_classes;
  for (std::size_t i = 0; i < edit.classes_before.size(); ++i) {
    const ann::ClassDeclaration& old = edit.classes_before[i];
    const ann::ClassDeclaration& now = edit.classes_after[i];
    const auto bounds = patch_ws::class_position_bounds(old);
    if (!bounds) return std::nullopt;
    if (old == now) {
      if (bounds->second >= one.decl_start) return std::nullopt;
    } else if (moved(patch_ws::class_move_delta(old, now), bounds->first)) {
      found.moved_classes.push_back(old);
    } else if (shifted_classes.size() < 4 && straddles(patch_ws::class_first_shift(old, now))) {
      shifted_classes.push_back(i);
    } else {
      return std::nullopt;
    }
  }
  if (!delta && found.resigned) {
    // Nothing else moved: the re-signed function's name tells the delta.
    const ann::ExternalGlobal& old = before[found.resigned->first];
    const ann::ExternalGlobal& now = after[found.resigned->second];
    const std::int64_t by = static_cast<std::int64_t>(now.name_start) - static_cast<std::int64_t>(old.name_start);
    if (by == 0) return std::nullopt;
    delta = by;
  }
  if (!delta) return found;
  found.delta = *delta;
  found.moved_from = *first_moved;
  if (found.resigned) {
    // Its declaration moved as the other records did: any other place of the layer at its old
    // one moves with it.
    const ann::ExternalGlobal& old = before[found.resigned->first];
    const ann::ExternalGlobal& now = after[found.resigned->second];
    auto moved_by = [&](syntax::TextSize from, syntax::TextSize to) {
      return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from) == found.delta;
    };
    if (!moved_by(old.decl_start, now.decl_start) || !moved_by(old.decl_end, now.decl_end) ||
        !moved_by(old.name_start, now.name_start) || !moved_by(old.name_end, now.name_end))
      return std::nullopt;
  }
  // Every moved position lies after the record, every kept one of a straddling record or class
  // before the first that moved.
  if (placed(found.moved_from, found.delta) <= one.decl_end) return std::nullopt;
  for (const auto& [old, now] : shifted) {
    if (!patch_ws::record_shift_is(before[old], after[now], found.moved_from, found.delta)) return std::nullopt;
    found.moved_before.push_back(before[old]);
  }
  for (std::size_t i : shifted_classes) {
    if (!patch_ws::class_shift_is(edit.classes_before[i], edit.classes_after[i], found.moved_from, found.delta))
      return std::nullopt;
    found.moved_classes.push_back(edit.classes_before[i]);
  }
  return found;
}

// The list is not in text order: the removed (or added) record is one from the first that
// differs on, a global function, whose removal (or addition) reads so.
std::optional<PatchOneRecord> patch_one_record(const GlobalsEdit& edit) {
  const bool added = edit.after.size() == edit.before.size() + 1;
  if ((!added && edit.before.size() != edit.after.size() + 1) ||
      edit.classes_before.size() != edit.classes_after.size())
    return std::nullopt;
  const auto& longer = added ? edit.after : edit.before;
  const auto& shorter = added ? edit.before : edit.after;
  std::size_t at = 0;
  while (at < shorter.size() && longer[at] == shorter[at]) ++at;
  for (std::size_t r = at; r < longer.size(); ++r) {
    if (!longer[r].kind.as<ann::global_kind::Function>()) continue;
    if (std::optional<PatchOneRecord> found = patch_one_record_at(edit, r, added)) return found;
  }
  return std::nullopt;
}

// The global function record nearest to the added one in the file's new list, before it when
// there is one, as the old list holds it, and whether it comes first.
std::optional<std::pair<const ann::ExternalGlobal*, bool>> patch_added_neighbour(const GlobalsEdit& edit,
                                                                                 std::size_t at) {
  for (std::size_t j = at; j-- > 0;) {
    if (edit.after[j].kind.as<ann::global_kind::Function>()) return std::make_pair(&edit.before[j], true);
  }
  for (std::size_t j = at + 1; j < edit.after.size(); ++j) {
    if (edit.after[j].kind.as<ann::global_kind::Function>()) return std::make_pair(&edit.before[j - 1], false);
  }
  return std::nullopt;
}

// The patched layer as the server installs it, with the state's open texts and settings; null
// without one.
std::shared_ptr<const workspace::PreResolvedGlobals> installed_layer(const ServerState& state,
                                                          std::optional<workspace::PreResolvedGlobals>&& patched) {
  if (!patched) return nullptr;
  auto layer = std::make_shared<workspace::PreResolvedGlobals>(std::move(*patched));
  layer->open_texts = state.open_texts;
  layer->config = state.shared_config_set();
  return layer;
}

}  // namespace

std::shared_ptr<const workspace::PreResolvedGlobals> patch_workspace_globals(const ServerState& state) {
  if (!state.globals_basis || !state.stub_store) return nullptr;
  const std::optional<GlobalsEdit> edit = single_globals_edit(state, *state.globals_basis);
  if (!edit) return nullptr;
  if (edit->path.empty()) {
    // No input changed since the layer was built: a full build makes the same layer again.
    auto layer = std::make_shared<workspace::PreResolvedGlobals>(patch_ws::copy_layer_on_pool(*state.workspace_globals));
    layer->open_texts = state.open_texts;
    layer->config = state.shared_config_set();
    return layer;
  }
  if (std::optional<PatchOneRecord> one = patch_one_record(*edit)) {
    const ann::ExternalGlobal& record = one->added ? edit->after[one->at] : edit->before[one->at];
    // The later records of the file moved: planned first, the patch renumbers the plan's keys.
    std::optional<patch_ws::RecordMoves> moves;
    if (one->delta != 0) {
      moves = patch_ws::plan_record_moves(*state.workspace_globals, edit->path, one->moved_from, one->moved_before,
                                          one->moved_classes, one->delta);
      if (!moves) return nullptr;
    }
    const std::array<std::string_view, 1> names{record.name};
    std::optional<workspace::PreResolvedGlobals> patched;
    if (one->added) {
      const auto neighbour = patch_added_neighbour(*edit, one->at);
      if (!neighbour) return nullptr;
      patched = patch_ws::add_workspace_function(
          *state.stub_store, *state.workspace_globals, record, *neighbour->first, neighbour->second,
          [&] { return patch_others_mention(state, *state.globals_basis, names, &record); },
          moves ? &*moves : nullptr, state.globals_basis->function_ids.get());
    } else if (one->resigned) {
      // The re-signed function is passed over for its own name alone: it may not name the
      // removed one.
      const ann::ExternalGlobal& before = edit->before[one->resigned->first];
      const ann::ExternalGlobal& after = edit->after[one->resigned->second];
      if (patch_ws::global_mentions_any(after, patch_ws::MentionNames(names))) return nullptr;
      const std::array<std::string_view, 2> both{record.name, after.name};
      // The moves are applied between the removal and the re-sign.
      return installed_layer(state, patch_ws::remove_and_resign_workspace_functions(
                                        *state.stub_store, *state.workspace_globals, record, before, after,
                                        [&] { return patch_others_mention(state, *state.globals_basis, both, &after); },
                                        moves ? &*moves : nullptr, state.globals_basis->function_ids.get()));
    } else {
      patched = patch_ws::remove_workspace_function(
          *state.stub_store, *state.workspace_globals, record,
          [&] { return patch_others_mention(state, *state.globals_basis, names, nullptr); },
          moves ? &*moves : nullptr, state.globals_basis->function_ids.get());
    }
    if (patched && moves && !patch_ws::apply_record_moves(*patched, *moves)) return nullptr;
    return installed_layer(state, std::move(patched));
  }
  const std::optional<PatchDifference> difference =
      patch_difference(edit->before, edit->after, edit->classes_before, edit->classes_after);
  if (!difference) return nullptr;
  const bool moving = !difference->moved_before.empty() || !difference->moved_classes.empty();
  std::optional<patch_ws::RecordMoves> moves;
  auto plan_moves = [&] {
    moves = patch_ws::plan_record_moves(*state.workspace_globals, edit->path, difference->moved_from,
                                        difference->moved_before, difference->moved_classes, difference->delta);
  };
  // The plan reads the layer alone: it runs beside a patch that does not take it, whose work is
  // dropped when the plan finds a position in doubt.
  auto beside_plan = [&](const auto& patch) {
    if (moving) {
      tbb::parallel_invoke(plan_moves, patch);
    } else {
      patch();
    }
  };
  std::optional<workspace::PreResolvedGlobals> patched;
  const GlobalsBasis& basis = *state.globals_basis;
  if (!difference->edited) {
    // Only moved: no name or signature changed, so nothing another record reads did.
    beside_plan([&] { patched.emplace(patch_ws::copy_layer_on_pool(*state.workspace_globals)); });
    if (!moves || !patch_ws::apply_record_moves(*patched, *moves)) return nullptr;
  } else {
    const ann::ExternalGlobal& before = edit->before[*difference->edited];
    const ann::ExternalGlobal& after = edit->after[*difference->edited];
    if (before.kind.as<ann::global_kind::Value>()) {
      // A value's literal or name: the one or two names no other record may see.
      const std::array<std::string_view, 2> names{before.name, after.name};
      const std::span<const std::string_view> seen(names.data(), before.name == after.name ? 1 : 2);
      beside_plan([&] {
        patched = patch_ws::revalue_workspace_global(*state.stub_store, *state.workspace_globals, before, after,
                                                     [&] { return patch_others_mention(state, basis, seen, &after); });
      });
    } else if (before.kind.as<ann::global_kind::Method>() || before.name == after.name) {
      // A re-signed record's patch renumbers the planned moves with the ids it shifts: planned first.
      if (moving) {
        plan_moves();
        if (!moves) return nullptr;
      }
      if (before.kind.as<ann::global_kind::Method>()) {
        // A member's signature: only another declaration of the same member reads it.
        patched = patch_ws::resign_workspace_method(*state.stub_store, *state.workspace_globals, before, after,
                                                    [&] { return patch_others_declare_member(state, basis, after); },
                                                    moves ? &*moves : nullptr, basis.function_ids.get());
      } else {
        const std::array<std::string_view, 1> names{after.name};
        patched = patch_ws::resign_workspace_function(
            *state.stub_store, *state.workspace_globals, before, after,
            [&] { return patch_others_mention(state, basis, names, &after); }, moves ? &*moves : nullptr,
            basis.function_ids.get());
      }
    } else {
      const std::array<std::string_view, 2> names{before.name, after.name};
      beside_plan([&] {
        patched = patch_ws::rename_workspace_function(*state.stub_store, *state.workspace_globals, before, after,
                                                      [&] { return patch_others_mention(state, basis, names, &after); });
      });
    }
    if (!patched || (moving && !moves)) return nullptr;
    // The records after the edit in the file moved with it: so do the layer's positions of them.
    if (moves && !patch_ws::apply_record_moves(*patched, *moves)) return nullptr;
  }
  auto layer = std::make_shared<workspace::PreResolvedGlobals>(std::move(*patched));
  layer->open_texts = state.open_texts;
  layer->config = state.shared_config_set();
  return layer;
}

}  // namespace orvane::server::lsp
