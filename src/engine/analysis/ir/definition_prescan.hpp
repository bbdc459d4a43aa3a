// The second prescan of a file: classes that the file creates at run time by calling
// class-creating (defclass) functions exist, with their fields and parents, before
// any statement is lowered. Only the root block's own statements are looked at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::ir {

struct CaptureResult;

// Runs once on the context after the annotation prescan; reports nothing.
void prescan_definitions(AnalysisContext& ctx);
// The same, running the capture pre-pass over each top-level statement as the prescan
// reads it (one pass over the tree instead of two); the walk takes the result.
CaptureResult prescan_definitions_with_captures(AnalysisContext& ctx);

// One class-creating function as the prescan needs it.
struct DefclassSignature {
  // The generic parameter that stands for the created class.
  std::string defclass;
  // The class its constraint names.
  std::optional<TableIndex> parent;
  // The constraint as written (a class name, maybe with generic arguments).
  std::optional<std::string> constraint_text;
  // The generic parameter whose argument supplies a further parent.
  std::optional<std::string> defclass_parent;
  std::optional<std::uint64_t> parent_param;
  // Argument positions that may carry the class name, ascending.
  std::vector<std::uint64_t> name_positions;
  std::optional<std::vector<annotations::AnnotationType>> param_annotations;
};

// A recognised class-creating call.
struct ClassCall {
  enum class Form : std::uint8_t { Plain, Path };
  DefclassSignature signature;
  std::vector<syntax::AstExpr> arguments;
  std::string class_name;
  std::optional<TableIndex> class_argument;
  // The variable that receives the call's value.
  std::optional<std::string> target;
  // The call is the base of a longer chain, so the statement's value is not the class.
  bool chained = false;
  Form form = Form::Plain;
  bool library_pattern = false;
};

// Makes the class exist: new, re-created (plain form) or bound (path form).
void create_defclass_class(AnalysisContext& ctx, const ClassCall& call);

// The table a class argument designates: a class name literal, or a name bound to a class.
std::optional<TableIndex> resolve_class_argument(const AnalysisContext& ctx, const syntax::AstExpr& argument);

}  // namespace orvane::engine::analysis::ir
