// Internal: the running state of one parse_annotation_lines call and the tag handlers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/annotations/annotation_block.hpp"

namespace orvane::engine::annotations::tags {

struct LineParser {
  AnnotationBlock& block;  // the caller's result, filled in place
  std::size_t line_index = 0;
  bool return_continuation = false;
  std::size_t continued_return = 0;
};

// Declaration tags.
void tag_class(LineParser& p, std::string_view arg);
void tag_enum(LineParser& p, std::string_view arg);
void tag_alias(LineParser& p, std::string_view arg);
void tag_field(LineParser& p, std::string_view arg);
void tag_type(LineParser& p, std::string_view arg);
void tag_accessor(LineParser& p, std::string_view arg);
void tag_defclass(LineParser& p, std::string_view arg);
// The types of a `@type` argument into `first` and `rest`, unless it names none (then both
// are left alone).
bool read_declared_types(std::string_view arg, std::optional<AnnotationType>& first, std::vector<AnnotationType>& rest);
// `read_declared_types` of an annotation line that `parse_annotation_lines` hands to the
// `@type` handler; false for any other line.
bool declared_types_of_line(std::string_view line, DeclaredTypes& out);

// Function tags.
void tag_param(LineParser& p, std::string_view arg);
void tag_return(LineParser& p, std::string_view arg);
void tag_event(LineParser& p, std::string_view arg);
void tag_generates_events(LineParser& p, std::string_view arg);
void tag_type_narrows(LineParser& p, std::string_view arg);
void tag_builds_field(LineParser& p, std::string_view arg);
void tag_flavor_narrows(LineParser& p, std::string_view arg);
void tag_secret_when(LineParser& p, std::string_view arg);
void tag_secret_args(LineParser& p, std::string_view arg);
void tag_secret_aspect(LineParser& p, std::string_view arg);
void tag_secret_guard(LineParser& p, std::string_view arg);
void tag_secret_unless(LineParser& p, std::string_view arg);
void tag_secret_clears(LineParser& p, std::string_view arg);
void tag_secret_restriction_guard(LineParser& p, std::string_view arg);
void tag_secret_satisfies(LineParser& p, std::string_view arg);
void tag_secret_precondition(LineParser& p, std::string_view arg);

// `@param` and `@return` lines. The plain readers take the common forms, a plain ASCII type name
// with an ASCII parameter or return name around it, in one pass, and return false, adding
// nothing, for any other line; the general readers take every line, with the same result on
// those forms. The add steps are the tails both share.
bool read_plain_param(AnnotationBlock& b, std::string_view arg);
bool read_plain_return(LineParser& p, std::string_view arg);
void read_param(AnnotationBlock& b, std::string_view arg);
void read_return(LineParser& p, std::string_view arg);
void add_param(AnnotationBlock& b, std::string_view name, bool optional, AnnotationType typ, std::string_view after_type);
void add_return(AnnotationBlock& b, AnnotationType typ, std::optional<std::string> name,
                std::optional<std::string> description);

// A quoted event payload: `"key" -> name: type, ...`.
std::optional<EventPayload> read_quoted_payload(std::string_view text, std::size_t line_index);

// Shared argument readers.
std::string_view cut_comment(std::string_view arg);
// A position word; `positive` refuses 0.
std::optional<ArgPosition> read_position(std::string_view word, bool positive);

}  // namespace orvane::engine::annotations::tags
