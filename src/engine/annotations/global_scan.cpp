// The global declaration scan: the entry, its fixed order of phases and the final assembly.
#include "engine/annotations/global_scan.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/text_hash.hpp"
#include "engine/annotations/scan_state.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

namespace {

// Records owned by (or valued from) a class-holding local name the function whose call made it.
void stamp_constructor_names(ScanState& state) {
  if (state.class_constructor_names.empty()) return;
  for (ExternalGlobal& g : state.globals) {
    const core::BoxedOptional<std::string>& label = g.working().owner_label ? g.working().owner_label : g.working().value_source_label;
    if (!label) continue;
    if (const std::string* name = find_name(state.class_constructor_names, *label)) g.edit_working().constructor_name = *name;
  }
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

// Functions of one file often take the same parameters and infer the same guards (handlers of
// one signature on many tables, one getter or check per module): equal values of the member
// come to share one block, as copies do. A value is compared with at most a few earlier ones of
// its digest, so a file of near misses stays linear; the values met first are the ones kept,
// found through a flat table of digests.
template <class Member>
void share_equal_members(std::vector<ExternalGlobal>& globals, Member ExternalGlobal::*member) {
  constexpr std::uint32_t kKept = 4;
  struct Slot {
    std::uint64_t digest = 0;
    std::uint32_t kept[kKept] = {};
    std::uint32_t count = 0;  // 0: a free slot
  };
  std::size_t held = 0;
  for (const ExternalGlobal& g : globals) held += holds_shared_member(g.*member) ? 1 : 0;
  if (held < 2) return;
  std::size_t size = 16;
  while (size < held * 2) size *= 2;
  std::vector<Slot> slots(size);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    Member& value = globals[i].*member;
    if (!holds_shared_member(std::as_const(value))) continue;
    const std::uint64_t digest = shared_member_digest(std::as_const(value));
    std::size_t at = static_cast<std::size_t>(digest ^ (digest >> 29)) & mask;
    while (slots[at].count != 0 && slots[at].digest != digest) at = (at + 1) & mask;
    Slot& slot = slots[at];
    slot.digest = digest;
    bool placed = false;
    for (std::uint32_t r = 0; r < slot.count && !placed; ++r) {
      const Member& kept = globals[slot.kept[r]].*member;
      if (same_shared_block(kept, std::as_const(value))) {
        placed = true;
      } else if (kept == std::as_const(value)) {
        value = kept;
        placed = true;
      }
    }
    if (!placed && slot.count < kKept) slot.kept[slot.count++] = static_cast<std::uint32_t>(i);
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

  stamp_constructor_names(state);
  GlobalScanResult result;
  if (state.addon_ns_var) {
    if (const std::string* cls = find_name(state.local_classes, *state.addon_ns_var)) result.namespace_class = *cls;
  }
  result.globals = std::move(state.globals);
  // The passes assign whole groups of facts, blank ones included; a box left blank goes.
  static const RareGlobalFacts kBlank;
  static const WorkingGlobalFacts kBlankWorking;
  for (ExternalGlobal& g : result.globals) {
    if (g.rare_box.allocated() && g.rare() == kBlank) g.rare_box = core::ColdBox<RareGlobalFacts>{};
    if (g.working_box.allocated() && g.working() == kBlankWorking) g.working_box = core::ColdBox<WorkingGlobalFacts>{};
  }
  share_equal_members(result.globals, &ExternalGlobal::params);
  share_equal_members(result.globals, &ExternalGlobal::inferred_guard);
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
