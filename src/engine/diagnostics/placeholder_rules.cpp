// Do-nothing stand-ins for the rules whose checks are not written yet; each slot keeps
// its place in the tables, and a rule that lands replaces its stand-in here.
#include "engine/diagnostics/rule_registry.hpp"

namespace orvane::engine::diagnostics {

namespace {

// Supplies rule objects with no checks of their own, so that the accessors below have something to
// return. One class adds nothing to DiagnosticRule, the other only marks itself as an annotation
// rule, and each accessor picks one of the two. No state is shared between accessors: each holds
// its own static object, made on its first call and kept to the end of the program.
class PlaceholderRule final : public DiagnosticRule {};

// Kept apart from the plain class because a caller can ask a rule whether it is an annotation
// rule, and that answer has to be right even while the rule checks nothing.
class PlaceholderAnnotationRule final : public DiagnosticRule {
 public:
  bool is_annotation_rule() const override { return true; }
};

}  // namespace

const DiagnosticRule& rule_unknown_field_type() {
  // The static sits inside the function, so two accessors return different objects even when both
  // use the same class, and the returned reference stays valid after the call.
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_undefined_field() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_need_check_nil() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_nil_index() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_redundant_logical() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_redundant_condition() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_discard_returns() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_wrong_flavor_api() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_unknown_callback_event() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_unknown_local_type() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_unknown_return_type() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_undefined_global() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_create_global() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_unused_local() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_grouped_return_mismatch() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_missing_return() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_redefined_local() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_shadowed_local() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_undefined_doc_class() {
  // The annotation class is chosen here, so is_annotation_rule() gives true for this rule, unlike
  // for its neighbours that use the plain class.
  static const PlaceholderAnnotationRule rule;
  return rule;
}
const DiagnosticRule& rule_doc_type_references() {
  static const PlaceholderAnnotationRule rule;
  return rule;
}
const DiagnosticRule& rule_unknown_cast_variable() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_missing_return_value() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_doc_field_no_class() {
  static const PlaceholderAnnotationRule rule;
  return rule;
}
const DiagnosticRule& rule_trailing_space() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_nil_table_key() {
  // This one answers as an annotation rule too, although its name does not mention docs. The class
  // used here alone decides that answer, so changing it to the plain class would change how the
  // rule describes itself.
  static const PlaceholderAnnotationRule rule;
  return rule;
}
const DiagnosticRule& rule_undefined_field_expression() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_mixed_enum_values() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_class_shadows_builtin() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_return_mismatch() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_field_type_mismatch() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_assign_type_mismatch() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_type_mismatch() {
  static const PlaceholderRule rule;
  return rule;
}
const DiagnosticRule& rule_inject_field() {
  static const PlaceholderRule rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
