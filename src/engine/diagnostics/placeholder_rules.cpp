// Do-nothing stand-ins for the rules whose checks are not written yet; each slot keeps
// its place in the tables, and a rule that lands replaces its stand-in here.
#include "engine/diagnostics/rule_registry.hpp"

namespace orvane::engine::diagnostics {

namespace {

class PlaceholderRule final : public DiagnosticRule {};

class PlaceholderAnnotationRule final : public DiagnosticRule {
 public:
  bool is_annotation_rule() const override { return true; }
};

}  // namespace

const DiagnosticRule& rule_missing_fields() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_generic_constraint_mismatch() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_param_constraint_mismatch() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_cannot_call() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_invalid_op() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_access_modifier() {
  static const PlaceholderRule rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
