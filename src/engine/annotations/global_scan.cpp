// The global declaration scan: the entry, its fixed order of phases and the final assembly.
#include "engine/annotations/global_scan.hpp"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/text_hash.hpp"
#include "engine/annotations/scan_state.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

namespace {

// Records owned by (or valued from) a class-holding local name the function whose call made it.
// Only a record with working facts holds a label: most have none and are passed at once.
inline void stamp_constructor_name(ExternalGlobal& g, const NameMap<std::string>& constructor_names) {
  if (!g.working_box.allocated()) return;
  const core::BoxedOptional<std::string>& label = g.working().owner_label ? g.working().owner_label : g.working().value_source_label;
  if (!label) return;
  if (const std::string* name = find_name(constructor_names, *label)) g.edit_working().constructor_name = *name;
}

// Mixes one word into a digest.
inline void mix_digest(std::uint64_t& h, std::uint64_t v) { h = (h ^ v) * 0x100000001B3ULL + 0x9E3779B97F4A7C15ULL; }

// A digest of a parameter list that equal lists share: names, flags, descriptions and plain
// type texts (a structured type counts by its variant alone, and equality decides).
std::uint64_t shared_member_digest(const core::SharedList<ParamInfo>& params) {
  std::uint64_t h = params.size();
  for (const ParamInfo& p : params) {
    mix_digest(h, core::text_hash(p.name));
    mix_digest(h, p.optional ? 1 : 2);
    mix_digest(h, p.description ? core::text_hash(*p.description) : 3);
    const std::string* text = p.typ.simple_text();
    mix_digest(h, text ? core::text_hash(*text) : 4 + static_cast<std::uint64_t>(p.typ.kind()));
  }
  return h;
}
bool holds_shared_member(const core::SharedList<ParamInfo>& params) { return !params.empty(); }
bool same_shared_block(const core::SharedList<ParamInfo>& a, const core::SharedList<ParamInfo>& b) {
  return a.data() == b.data();
}

// The same for an inferred guard: its facts' parameters, condition kinds and chain lengths.
std::uint64_t shared_member_digest(const core::SharedOptional<core::InferredGuard>& guard) {
  std::uint64_t h = guard->when_true.size() * 64 + guard->when_false.size();
  for (const auto* facts : {&guard->when_true, &guard->when_false}) {
    for (const core::GuardFact& fact : *facts) {
      mix_digest(h, core::text_hash(fact.param));
      mix_digest(h, static_cast<std::uint64_t>(fact.kind.kind()) * 64 + fact.chain.size());
    }
  }
  return h;
}
bool holds_shared_member(const core::SharedOptional<core::InferredGuard>& guard) { return guard.has_value(); }
bool same_shared_block(const core::SharedOptional<core::InferredGuard>& a,
                       const core::SharedOptional<core::InferredGuard>& b) {
  return a.shares_with(b);
}

// The same for an owner path: its segments.
std::uint64_t shared_member_digest(const core::SharedList<std::string>& path) {
  std::uint64_t h = path.size();
  for (const std::string& segment : path) mix_digest(h, core::text_hash(segment));
  return h;
}
bool holds_shared_member(const core::SharedList<std::string>& path) { return !path.empty(); }
bool same_shared_block(const core::SharedList<std::string>& a, const core::SharedList<std::string>& b) {
  return a.data() == b.data();
}

// The same for a value given by a call (other kinds are left alone): the callee, the first
// string argument and the argument counts.
std::uint64_t shared_member_digest(const FieldValueKind& value) {
  const auto& call = *value.as<value_kind::FunctionCall>();
  std::uint64_t h = call.callee.size();
  for (const std::string& segment : call.callee) mix_digest(h, core::text_hash(segment));
  mix_digest(h, call.first_string_arg ? core::text_hash(*call.first_string_arg) : 1);
  mix_digest(h, call.string_args.size() * 64 + call.arg_paths.size());
  return h;
}
bool holds_shared_member(const FieldValueKind& value) { return value.kind() == FieldValueKindIndex::FunctionCall; }
bool same_shared_block(const FieldValueKind& a, const FieldValueKind& b) {
  return a.as<value_kind::FunctionCall>() == b.as<value_kind::FunctionCall>();
}

// The same for the documentation facts: the counts of their lists (whether there are return
// labels), the first return type's text and the doc text; equality decides the rest.
std::uint64_t shared_member_digest(const core::SharedColdBox<RareGlobalFacts>& box) {
  const RareGlobalFacts& r = box.get();
  std::uint64_t h = r.types.size() * 64 + (r.return_labels.empty() ? 0 : 1);
  mix_digest(h, r.overloads.size() * 64 + r.generics.size());
  const std::string* text = r.types.empty() ? nullptr : r.types.data()->simple_text();
  mix_digest(h, text ? core::text_hash(*text) : 1);
  mix_digest(h, r.doc ? core::text_hash(*r.doc) : 2);
  return h;
}
bool holds_shared_member(const core::SharedColdBox<RareGlobalFacts>& box) { return box.allocated(); }
bool same_shared_block(const core::SharedColdBox<RareGlobalFacts>& a, const core::SharedColdBox<RareGlobalFacts>& b) {
  return a.shares_with(b);
}

// Makes `value` hold the block of the equal `kept`: the shared members do so when assigned; the
// facts box, whose copies are deep, is told to.
template <class Member>
void take_block(Member& value, const Member& kept) {
  value = kept;
}
void take_block(core::SharedColdBox<RareGlobalFacts>& value, const core::SharedColdBox<RareGlobalFacts>& kept) {
  value.share(kept);
}

// The owner path and the value of a record's kind, when it has them (the kind's alternatives
// that hold them are in line, so taking them to write copies nothing).
core::SharedList<std::string>* record_owner_path(ExternalGlobal& g) {
  if (auto* m = g.kind.as<global_kind::Method>()) return &m->owner_path;
  if (auto* f = g.kind.as<global_kind::Field>()) return &f->owner_path;
  if (auto* w = g.kind.as<global_kind::Member>()) return &w->owner_path;
  return nullptr;
}
FieldValueKind* record_value(ExternalGlobal& g) {
  if (auto* f = g.kind.as<global_kind::Field>()) return &f->value;
  if (auto* v = g.kind.as<global_kind::Value>()) return &v->value;
  return nullptr;
}

// Equal values of one member, offered in record order, come to share the block of the first
// met: a value is compared with at most a few earlier ones of its digest, so a file of near
// misses stays linear, and those are found through a flat table of digests sized for `held`.
template <class Member>
class EqualMemberTable {
 public:
  explicit EqualMemberTable(std::size_t held) {
    if (held < 2) return;
    std::size_t size = 16;
    while (size < held * 2) size *= 2;
    // All zero is every slot free: the block is cleared in one go, not slot by slot.
    slots_ = std::make_unique<Slot[]>(size);
    mask_ = size - 1;
  }

  // `value` is held (see holds_shared_member); it lives as long as the table is used.
  void offer(Member& value) {
    if (!slots_) return;
    const std::uint64_t digest = shared_member_digest(std::as_const(value));
    const std::size_t mask = mask_;
    std::size_t at = static_cast<std::size_t>(digest ^ (digest >> 29)) & mask;
    while (slots_[at].count != 0 && slots_[at].digest != digest) at = (at + 1) & mask;
    Slot& slot = slots_[at];
    slot.digest = digest;
    for (std::uint32_t r = 0; r < slot.count; ++r) {
      const Member& kept = *slot.kept[r];
      if (same_shared_block(kept, std::as_const(value))) return;
      if (kept == std::as_const(value)) {
        take_block(value, kept);
        return;
      }
    }
    if (slot.count < kKept) slot.kept[slot.count++] = &value;
  }

 private:
  static constexpr std::uint32_t kKept = 4;
  // Trivial, so that a value-initialised block of them is one clear.
  struct Slot {
    std::uint64_t digest;
    Member* kept[kKept];
    std::uint32_t count;  // 0: a free slot
  };
  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = 0;
};

// Functions of one file often take the same parameters, infer the same guards and carry the
// same documentation facts (handlers of one signature on many tables, one getter or check per
// module), members sit below the same tables and values come from the same calls: equal values
// come to share one block, as copies do. One walk counts them, one offers them to a table per
// member. The counting walk first finishes each record: its constructor name, then its boxes
// dropped when the passes left them blank (they assign whole groups of facts, blank ones included).
// Out of line: taken into the scan's entry, it had the compiler call the digests out of line instead.
[[gnu::noinline]] void finish_records(std::vector<ExternalGlobal>& globals, const NameMap<std::string>& constructor_names) {
  static const RareGlobalFacts kBlank;
  static const WorkingGlobalFacts kBlankWorking;
  std::size_t params = 0, guards = 0, facts = 0, paths = 0, calls = 0;
  for (ExternalGlobal& g : globals) {
    if (!constructor_names.empty()) stamp_constructor_name(g, constructor_names);
    if (g.rare_box.allocated() && g.rare() == kBlank) g.rare_box = core::SharedColdBox<RareGlobalFacts>{};
    if (g.working_box.allocated() && g.working() == kBlankWorking) g.working_box = core::ColdBox<WorkingGlobalFacts>{};
    params += holds_shared_member(g.params) ? 1 : 0;
    guards += holds_shared_member(g.inferred_guard) ? 1 : 0;
    facts += holds_shared_member(g.rare_box) ? 1 : 0;
    const core::SharedList<std::string>* path = record_owner_path(g);
    paths += path && holds_shared_member(*path) ? 1 : 0;
    const FieldValueKind* value = record_value(g);
    calls += value && holds_shared_member(*value) ? 1 : 0;
  }
  EqualMemberTable<core::SharedList<ParamInfo>> param_table(params);
  EqualMemberTable<core::SharedOptional<core::InferredGuard>> guard_table(guards);
  EqualMemberTable<core::SharedColdBox<RareGlobalFacts>> facts_table(facts);
  EqualMemberTable<core::SharedList<std::string>> path_table(paths);
  EqualMemberTable<FieldValueKind> call_table(calls);
  for (ExternalGlobal& g : globals) {
    if (holds_shared_member(g.params)) param_table.offer(g.params);
    if (holds_shared_member(g.inferred_guard)) guard_table.offer(g.inferred_guard);
    if (holds_shared_member(g.rare_box)) facts_table.offer(g.rare_box);
    if (core::SharedList<std::string>* path = record_owner_path(g); path && holds_shared_member(std::as_const(*path)))
      path_table.offer(*path);
    if (FieldValueKind* value = record_value(g); value && holds_shared_member(std::as_const(*value)))
      call_table.offer(*value);
  }
}

}  // namespace

GlobalScanResult scan_globals(const syntax::SyntaxTree& tree, std::uint32_t node,
                              const std::optional<std::filesystem::path>& path, bool /*ignored*/,
                              bool no_implicit_protected, const GlobalCreators& global_creators) {
  platform::invariant(node < tree.nodes().size(), "index out of bounds");
  const syntax::SyntaxNode root(&tree, node);
  if (root.kind() != syntax::SyntaxKind::Block) return {};

  ScanState state(tree, root, path, no_implicit_protected, global_creators);
  run_prepass(state);
  run_local_declaration_pass(state);
  run_alias_pass(state);
  run_file_level_facts(state);
  run_top_level_pass(state);
  copy_table_local_members(state);
  build_function_body_locals(state);
  run_nested_walk(state);
  run_template_records_pass(state);

  GlobalScanResult result;
  if (state.addon_ns_var) {
    if (const std::string* cls = find_name(state.local_classes, *state.addon_ns_var)) result.namespace_class = *cls;
  }
  result.globals = std::move(state.globals);
  finish_records(result.globals, state.class_constructor_names);
  // The list is kept while the workspace is open; its growth slack would be a third of what it holds.
  result.globals.shrink_to_fit();
  return result;
}

std::vector<ExternalGlobal> run_scan_globals_default(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                     const std::optional<std::filesystem::path>& path) {
  static const GlobalCreators kNoCreators;
  return scan_globals(tree, node, path, false, true, kNoCreators).globals;
}

}  // namespace orvane::engine::annotations
