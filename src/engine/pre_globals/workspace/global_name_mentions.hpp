// Whether a scanned record could name a given global: the test that keeps a rename patch of
// the workspace layer to globals no other declaration reaches.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/self_fields.hpp"

namespace orvane::engine::pre_globals::workspace {

// The names the tests below look for, prepared once for a run over many records: a name that
// holds another one is dropped (a text holding it holds the other), and a text shorter than
// every name is rejected before any search.
class MentionNames {
 public:
  explicit MentionNames(std::span<const std::string_view> names);

  // Whether `text` contains one of the names.
  bool in(std::string_view text) const { return text.size() >= shortest_ && search(text); }

  // The names kept, and the length of the shortest (the largest size_t with none).
  std::span<const std::string_view> names() const noexcept { return names_; }
  std::size_t shortest() const noexcept { return shortest_; }

 private:
  bool search(std::string_view text) const;

  std::vector<std::string_view> names_;
  std::size_t shortest_ = static_cast<std::size_t>(-1);
};

// True when any text of the record (its names, paths, value kinds, type names, documentation
// and working facts) contains one of `names`. Containment rather than equality: a longer text
// that holds a name counts too, so the answer errs only towards "mentions".
bool global_mentions_any(const annotations::ExternalGlobal& global, const MentionNames& names);

// The same for a class declaration (its name, parents, fields and their types) and an alias.
bool class_mentions_any(const annotations::ClassDeclaration& declaration, const MentionNames& names);
bool alias_mentions_any(const annotations::AliasDeclaration& alias, const MentionNames& names);
// And for the event, callback and self-field records the layer's later steps read.
bool event_mentions_any(const annotations::EventDeclaration& event, const MentionNames& names);
bool registration_mentions_any(const annotations::EventRegistration& registration,
                               const MentionNames& names);
bool event_table_mentions_any(const annotations::EventTable& table, const MentionNames& names);
bool self_field_mentions_any(const annotations::DiscoveredSelfField& field, const MentionNames& names);

}  // namespace orvane::engine::pre_globals::workspace
