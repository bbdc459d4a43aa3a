// Member templates: the key rule, the final copy of a record, and the expansion under receivers.
#include "engine/annotations/template_expansion.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/path_key.hpp"
#include "engine/annotations/deep_call.hpp"

namespace orvane::engine::annotations {

TemplateKey TemplateKey::of(TemplateKeyView view) {
  TemplateKey key;
  if (view.source_path) key.source_path.emplace(*view.source_path);
  key.label.assign(view.label);
  return key;
}

TemplateKeyView TemplateKey::view() const {
  TemplateKeyView v;
  if (source_path) v.source_path = std::string_view(*source_path);
  v.label = label;
  return v;
}

TemplateKeyView template_key(const SharedPath& source_path, std::string_view label) {
  TemplateKeyView key;
  if (source_path) key.source_path = std::string_view(source_path->native());
  key.label = label;
  return key;
}

bool template_keys_equal(TemplateKeyView a, TemplateKeyView b) noexcept {
  if (a.label != b.label || a.source_path.has_value() != b.source_path.has_value()) return false;
  return !a.source_path || core::path_key_equal(*a.source_path, *b.source_path);
}

namespace {

// A scan hashes the keys of one file over and over: the last path hashed is kept per thread
// (by its text, so a path that changes is hashed again), unless it is too long to keep.
std::size_t source_path_hash(std::string_view path) noexcept {
  struct Last {
    std::array<char, 256> text;
    std::size_t size = SIZE_MAX;
    std::size_t hash = 0;
  };
  thread_local Last last;
  if (last.size == path.size() && std::string_view(last.text.data(), last.size) == path) return last.hash;
  const std::size_t hash = core::path_key_hash(path);
  if (path.size() <= last.text.size()) {
    std::copy(path.begin(), path.end(), last.text.begin());
    last.size = path.size();
    last.hash = hash;
  }
  return hash;
}

}  // namespace

std::size_t TemplateKeyHash::operator()(TemplateKeyView key) const {
  // An absent path hashes apart from every present one, the empty path included.
  const std::size_t path = key.source_path ? source_path_hash(*key.source_path) : 0x51ed'270b'2a6f'd1c3ull;
  const std::size_t label = std::hash<std::string_view>{}(key.label);
  return path ^ (label + 0x9e37'79b9'7f4a'7c15ull + (path << 6) + (path >> 2));
}

bool finalize_drops_type(const ExternalGlobal& record, const DropDeclaredType& drop) {
  if (!drop || !record.working().value_source_label || record.rare().types.size() != 1) return false;
  if (record.kind.kind() != GlobalKindIndex::Field) return false;
  const std::string* type_name = record.rare().types.front().simple_text();
  if (!type_name) return false;
  std::optional<std::string_view> creator;
  if (record.working().constructor_name) creator = *record.working().constructor_name;
  return drop(*type_name, creator);
}

void finalize_record(ExternalGlobal& record, const DropDeclaredType& drop) {
  if (finalize_drops_type(record, drop)) record.edit_rare().types.clear();
}

ExternalGlobal finalize_record_copy(const ExternalGlobal& record, const DropDeclaredType& drop) {
  ExternalGlobal copy = record;
  finalize_record(copy, drop);
  return copy;
}

namespace {

// The member path of a receiving `Field` record: its name, its owner path and the member's name.
// Only a cycle reads it, so it is made then.
std::vector<std::string> member_path_of(const ExternalGlobal& receiver) {
  const auto& field = *receiver.kind.as<global_kind::Field>();
  std::vector<std::string> path;
  path.reserve(field.owner_path.size() + 2);
  path.push_back(receiver.name);
  path.insert(path.end(), field.owner_path.begin(), field.owner_path.end());
  path.push_back(field.name);
  return path;
}

// The first expansion in progress under `key`, if any.
const ExpansionFrame* template_active_frame(const TemplateExpansion& expansion, TemplateKeyView key) {
  for (const ExpansionFrame& frame : expansion.active) {
    if (template_keys_equal(frame.key, key)) return &frame;
  }
  return nullptr;
}

// Takes one expansion of the key of `group` from its budget; false when the budget is spent.
bool template_take_count(TemplateExpansion& expansion, const TemplateGroups::mapped_type& group) {
  std::uint32_t& count = expansion.expansion_counts[&group];
  if (count >= TemplateExpansion::kMaxExpansionsPerKey) return false;
  ++count;
  return true;
}

// Whether copies of `t` are placed: only members are.
bool template_is_member(const ExternalGlobal& t) {
  return t.kind.kind() == GlobalKindIndex::Method || t.kind.kind() == GlobalKindIndex::Field;
}

// A member copy's kind placed under the receiving member (its owner path, then its name), in
// place: the copy's own owner path is moved behind the receiving one, so its kind (a call's value
// with it) is copied only once.
void place_kind_under(const global_kind::Field& receiving, GlobalKind& kind) {
  // Built in a block of its exact size, as a list made aside and then converted would be.
  auto prefix = [&](core::SharedList<std::string>& owner_path) {
    core::SharedList<std::string> path;
    path.reserve(receiving.owner_path.size() + 1 + owner_path.size());
    for (const std::string& segment : receiving.owner_path) path.push_back(segment);
    path.push_back(std::string(receiving.name));
    // A path the copy still shares with its template is read, not taken.
    if (owner_path.shared()) {
      for (const std::string& segment : std::as_const(owner_path)) path.push_back(segment);
    } else {
      for (std::string& segment : owner_path) path.push_back(std::move(segment));
    }
    owner_path = std::move(path);
  };
  if (auto* m = kind.as<global_kind::Method>()) {
    prefix(m->owner_path);
  } else if (auto* f = kind.as<global_kind::Field>()) {
    prefix(f->owner_path);
  }
}

// The receiver's owner label onto a copy. A box opens only for a label to set or one to clear:
// the scan drops a blank box at its end.
void set_owner_label(ExternalGlobal& copy, const ExternalGlobal& receiver) {
  const core::BoxedOptional<std::string>& label = receiver.working().owner_label;
  if (label || copy.working_box.allocated()) copy.edit_working().owner_label = label;
}

}  // namespace

void expand_member_templates(TemplateExpansion& expansion, const ExternalGlobal& receiver, TemplateKeyView key,
                             std::vector<ExternalGlobal>& out) {
  const auto* field = receiver.kind.as<global_kind::Field>();
  if (!field || expansion.templates.empty()) return;
  const auto group = expansion.templates.find(key);
  if (group == expansion.templates.end()) return;
  if (expansion.active.size() >= TemplateExpansion::kMaxFrames) return;
  if (!template_take_count(expansion, group->second)) return;

  expansion.active.push_back(ExpansionFrame{key, &receiver});

  // The map is not changed while the pass runs, so the group stays valid across the recursion.
  for (const ExternalGlobal* t : group->second) {
    if (!template_is_member(*t)) continue;
    // A copy that takes no templates of its own is made in the list itself: a record is large,
    // and moving one in costs nearly a copy.
    const bool nests = t->working().value_source_label.has_value();
    std::optional<TemplateKeyView> nested;
    if (nests) nested = template_key(t->source_path, *t->working().value_source_label);
    const ExpansionFrame* cycle = nests ? template_active_frame(expansion, *nested) : nullptr;
    if (!nests || cycle) {
      ExternalGlobal& placed = out.emplace_back(*t);
      placed.name = receiver.name;
      place_kind_under(*field, placed.kind);
      set_owner_label(placed, receiver);
      if (cycle) {
        if (auto* f = placed.kind.as<global_kind::Field>()) {
          f->value = value_kind::FieldRef{member_path_of(*cycle->receiver)};
        }
        placed.edit_working().value_source_label.reset();
        placed.edit_rare().types.clear();
        if (placed.working_box.allocated()) placed.edit_working().init_call_offset.reset();
      }
      continue;
    }
    ExternalGlobal copy = *t;
    copy.name = receiver.name;
    place_kind_under(*field, copy.kind);
    set_owner_label(copy, receiver);
    // The copy's place comes first; it is filled once its own templates have been placed after it.
    const std::size_t slot = out.size();
    out.emplace_back();
    detail::deep_call([&] { expand_member_templates(expansion, copy, *nested, out); });
    finalize_record(copy, expansion.drop_declared_type);
    out[slot] = std::move(copy);
  }
  expansion.active.pop_back();
}

}  // namespace orvane::engine::annotations
