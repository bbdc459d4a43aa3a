// The callback scan: one file's calls of event-generating methods on registries, and the
// table assignments that could serve as their event lists.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Method name -> its `---@generates-events` declaration.
using EventGenerators = std::unordered_map<std::string, GeneratedEvents>;

struct EventRegistration {
  std::string registry;  // normalised dotted path of the receiver
  std::vector<std::string> events;
  std::optional<std::string> events_table;
  bool complete = false;
  friend bool operator==(const EventRegistration&, const EventRegistration&) = default;
};

struct EventTable {
  std::string path;
  std::vector<std::string> events;
  bool complete = false;
  friend bool operator==(const EventTable&, const EventTable&) = default;
};

struct CallbackScan {
  std::vector<EventRegistration> registrations;  // in pre-order of the calls
  std::vector<EventTable> event_tables;          // in statement order
  friend bool operator==(const CallbackScan&, const CallbackScan&) = default;
};

// The stub generators first, then the relevant workspace globals; a later one of a method
// name replaces an earlier one.
EventGenerators collect_event_generators(const StubScanIndex& stub_index, GlobalRefs globals);

// Scans the file whose root block is the node `root` (callers pass 0). Registries reached
// through `self` are not recorded. `calls`, when given, is `calls_in_preorder(root, false)`,
// and `statements` is `flatten_block_statements` of the root, which a caller running several
// scans of the file computes once.
CallbackScan scan_callback_receivers(const syntax::SyntaxTree& tree, std::uint32_t root,
                                     const EventGenerators& event_generators,
                                     std::optional<std::string_view> addon_name,
                                     const std::vector<std::uint32_t>* calls = nullptr,
                                     const std::vector<syntax::Statement>* statements = nullptr);

// The names a table constructor lists, and whether every field gave one.
std::pair<std::vector<std::string>, bool> table_field_names(const syntax::SyntaxNode& table);

}  // namespace orvane::engine::annotations
