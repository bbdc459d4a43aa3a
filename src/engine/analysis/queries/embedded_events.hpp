// Game event names written as string literals: passed for an event-typed parameter, or
// compared with a handler's event parameter; and the hover that describes the event.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct EmbeddedEvent {
  // The key of the store's event_types the event was found under.
  std::string_view event_type;
  // Into the source text: the literal with its quote characters trimmed.
  std::string_view event_name;
  const StoreEventPayload* payload = nullptr;
};

// The String token at the offset (between two tokens, the one that ends there) passed for
// a parameter whose declared type (or its generic's constraint) is an event type name.
std::optional<EmbeddedEvent> event_argument_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               TextSize offset);

// The String token at the offset compared with `==` or `~=` against a name that is the
// event parameter of one of the file's functions.
std::optional<EmbeddedEvent> embedded_event_name_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                    TextSize offset);

// "(event) NAME → params", with the payload's description and, where secret values apply,
// its "**Secrecy**" notes as the documentation.
std::optional<HoverResult> event_hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset);

}  // namespace orvane::engine::analysis::queries
