// Member templates: records defined on a labelled local, copied under every member that received it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/external_global.hpp"

namespace orvane::engine::annotations {

// A source path and a label. Paths compare as file-system paths (component by component, so
// "a//b.lua" equals "a/b.lua"); an absent path equals only an absent one; labels compare byte
// for byte. A view: the texts belong to the records the key was taken from.
struct TemplateKeyView {
  std::optional<std::string_view> source_path;
  std::string_view label;
};

// The owned form, kept where a key must outlive the record it came from.
struct TemplateKey {
  std::optional<std::string> source_path;
  std::string label;

  static TemplateKey of(TemplateKeyView view);
  TemplateKeyView view() const;
};

// The key of a record's source path and one of its labels.
TemplateKeyView template_key(const SharedPath& source_path, std::string_view label);
// The view would outlive a temporary path.
TemplateKeyView template_key(SharedPath&& source_path, std::string_view label) = delete;

bool template_keys_equal(TemplateKeyView a, TemplateKeyView b) noexcept;

// Not noexcept, on purpose: for a hash that may throw the standard maps keep each entry's hash
// beside it, so a lookup compares those instead of hashing again every key it passes.
struct TemplateKeyHash {
  using is_transparent = void;
  std::size_t operator()(TemplateKeyView key) const;
  std::size_t operator()(const TemplateKey& key) const { return (*this)(key.view()); }
};
struct TemplateKeyEq {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return template_keys_equal(view_of(a), view_of(b));
  }

 private:
  static TemplateKeyView view_of(TemplateKeyView key) { return key; }
  static TemplateKeyView view_of(const TemplateKey& key) { return key.view(); }
};

template <class V>
using TemplateKeyMap = std::unordered_map<TemplateKey, V, TemplateKeyHash, TemplateKeyEq>;

// Template records by key, each list in output order. The records are borrowed: they must stay
// where they are for the whole pass, and so the keys are views into their own path and label.
using TemplateGroups =
    std::unordered_map<TemplateKeyView, std::vector<const ExternalGlobal*>, TemplateKeyHash, TemplateKeyEq>;

// Decides, for a record that received a local's value and declares one simple type, whether its
// copy drops that type: (type name, the creating function's name when known).
using DropDeclaredType = std::function<bool(std::string_view, std::optional<std::string_view>)>;

// One expansion in progress: its key and the receiving `Field` record, whose member path (record
// name, owner path, member name) a cycle back to it reads. The key's texts belong to that record,
// which outlives the frame.
struct ExpansionFrame {
  TemplateKeyView key;
  const ExternalGlobal* receiver = nullptr;
};

// The state of one pass of expansions. `active` is empty between the caller's calls; the counts
// add up over the whole pass.
struct TemplateExpansion {
  static constexpr std::size_t kMaxFrames = 8;
  static constexpr std::uint32_t kMaxExpansionsPerKey = 64;

  TemplateGroups templates;
  std::vector<ExpansionFrame> active;
  // Expansions taken per key, by its group in `templates` (whose nodes stay put while the pass
  // runs): a key is only counted once its group is found, so its group stands for it.
  std::unordered_map<const TemplateGroups::mapped_type*, std::uint32_t> expansion_counts;
  DropDeclaredType drop_declared_type;  // empty: never drops
};

// Applies the final copy's rule to a record in place: a record that received a local's value
// and declares exactly one simple type loses it when `drop` says so.
void finalize_record(ExternalGlobal& record, const DropDeclaredType& drop);

// Whether `finalize_record` would change `record`.
bool finalize_drops_type(const ExternalGlobal& record, const DropDeclaredType& drop);

// A full copy of `record` with the rule above applied.
ExternalGlobal finalize_record_copy(const ExternalGlobal& record, const DropDeclaredType& drop);

// Appends to `out` the copies of the templates under `key` placed under the `Field` record
// `receiver`, nested templates after the copy that received them. A label that leads back to an
// expansion in progress ends as a reference to that member's path; at most 8 expansions nest and
// each key is expanded at most 64 times per pass. `receiver` must not live in `out`.
void expand_member_templates(TemplateExpansion& expansion, const ExternalGlobal& receiver, TemplateKeyView key,
                             std::vector<ExternalGlobal>& out);

}  // namespace orvane::engine::annotations
