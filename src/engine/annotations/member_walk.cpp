// The table member walk: fields of table constructors as member records, alias registrations of
// table locals, and the owner-label stamping of one statement's records.
#include "engine/annotations/member_walk.hpp"

#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void walk_table_members(ScanState&, std::vector<ExternalGlobal>&, MemberWalkMode, std::string_view,
                        std::span<const std::string>, syntax::SyntaxNode) {}

void register_member_alias(ScanState&, std::vector<ExternalGlobal>&, std::string_view, std::string_view,
                           std::span<const std::string>, MemberWalkMode) {}

ExternalGlobal new_member_record(const ScanState&, std::string_view, std::span<const std::string>, std::string,
                                 FieldValueKind, std::vector<AnnotationType>, syntax::TextRange) {
  return {};
}

void push_function_member(bool, std::vector<ExternalGlobal>&, MemberWalkMode, std::string_view,
                          std::span<const std::string>, std::string_view, const ExternalGlobal&) {}

void push_member_record(std::vector<ExternalGlobal>&, std::string, ExternalGlobal, std::string_view,
                        std::vector<std::string>, bool, StringKeySet*) {}

void stamp_owner_label(std::vector<ExternalGlobal>&, std::size_t, std::optional<std::string>) {}

}  // namespace orvane::engine::annotations
