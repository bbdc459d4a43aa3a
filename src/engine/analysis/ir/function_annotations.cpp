// Doc annotations bound to function records.
#include "engine/analysis/ir/function_annotations.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/generic_arguments.hpp"
#include "engine/analysis/ir/annotation_alias.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/lowering_forms.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/description.hpp"
#include "engine/annotations/secret_meta.hpp"
#include "engine/annotations/type_queries.hpp"
#include "platform/log.hpp"

namespace orvane::engine::analysis::ir {

namespace ann = annotations;
using ann::AnnotationKind;
using ann::AnnotationType;
using core::ValueType;

namespace {

// Turns the doc comments above a statement into types, flags and lists on a function record that
// already exists with its arguments and scope. apply_function_annotations drives it: it fetches
// the block, or a shared empty one, and takes a short path when there is neither an owner class
// nor anything about the signature. Otherwise it merges the generics once and hands that list to
// the steps for generics, parameters, returns and tags, so a generic name means the same in all of
// them. Declared parameter and return types become constant expressions set as version sources,
// which is how they reach type resolution. Tags come last and may replace overloads that the
// returns added.
constexpr std::string_view LOG_TARGET = "orvane_analysis::analysis::build_ir";

// Gives nothing when the type cannot be lowered, and the callers differ in what they do then: a
// parameter keeps its raw annotation, an ordinary return usually becomes `any`, and an overload's
// return is dropped.
std::optional<ValueType> lower_declared(AnalysisContext& ctx, const AnnotationType& type, GenericScope generics) {
  return lower_with_declared_shape(ctx, type, generics, true);
}

// The block's generics, then the owner class's not already named.
std::vector<ann::GenericDecl> merged_generics(const ann::AnnotationBlock& block, const TableInfo* owner) {
  std::vector<ann::GenericDecl> merged;
  for (const ann::GenericDoc& g : block.generics) merged.push_back(ann::GenericDecl{g.name, g.constraint});
  if (!owner) return merged;
  for (std::size_t i = 0; i < owner->generic_params.size(); ++i) {
    const std::string& name = owner->generic_params[i];
    // A generic of the block hides the class's generic of the same name, constraint included. With
    // `T` on the block and `T, K` on the class the result is the block's `T` followed by the
    // class's `K`.
    if (ann::is_generic_name(merged, name)) continue;
    std::optional<std::string> constraint;
    // The constraint list may be shorter than the list of names; a name past its end gets no
    // constraint.
    if (i < owner->generic_constraints_raw.size()) constraint = owner->generic_constraints_raw[i];
    merged.push_back(ann::GenericDecl{name, std::move(constraint)});
  }
  return merged;
}

void apply_generics(AnalysisContext& ctx, Function& f, const std::vector<ann::GenericDecl>& merged) {
  // An empty list leaves the record's generics as they were, while a non-empty one replaces them.
  if (merged.empty()) return;
  f.generics.clear();
  f.generic_constraints_raw.clear();
  for (const ann::GenericDecl& g : merged) {
    std::optional<ValueType> constraint;
    if (g.constraint)
      constraint = resolve_annotation_type(ann::parse_annotation_type(*g.constraint), {}, ctx.classes, ctx.aliases);
    // Both lists grow together, so they stay parallel. A constraint that does not resolve still
    // leaves the generic in place, with the raw text beside it.
    f.generics.push_back(GenericParam{g.name, std::move(constraint)});
    f.generic_constraints_raw.push_back(GenericConstraintText{g.name, g.constraint});
  }
}

std::vector<ann::ParamInfo> param_infos(const ann::AnnotationBlock& block) {
  std::vector<ann::ParamInfo> out;
  out.reserve(block.params.size());
  for (const ann::ParamDoc& p : block.params) out.push_back(ann::ParamInfo{p.name, p.typ, p.optional, p.description});
  return out;
}

// Null when the argument's symbol has no text name, so callers test the pointer before comparing.
const std::string* arg_name(const AnalysisContext& ctx, SymbolIndex arg) { return ctx.symbol(arg).name.text(); }

void apply_vararg_param(AnalysisContext& ctx, FunctionIndex function, const ann::ParamDoc& entry,
                        const std::vector<ann::GenericDecl>& merged, std::span<const std::string> names,
                        std::span<const ann::ParamInfo> infos) {
  Function& f = ctx.function_mut(function);
  // A utility type over one of the function's generics is stored as a projection, and a parameter
  // utility also looks for the generic's binding among the parameters. Without a binding the
  // projection is still stored and `event_params` stays as it was. Types that name no such utility
  // get the direct expansion instead.
  if (std::optional<ann::UtilityReference> projection = ann::find_utility_reference(entry.typ, names)) {
    if (const auto* params = std::get_if<ann::UtilityParams>(&*projection)) {
      if (auto binding = ann::lookup_generic_binding(AnnotationType::simple(params->generic), merged, infos,
                                                     event_type_names(ctx.store())))
        f.event_params = EventParams{std::move(binding->first), binding->second};
    }
    // Moved only now, because `params` above points into the projection.
    f.vararg_projection = std::move(*projection);
  } else if (auto binding = ann::expand_params_utility(entry.typ, infos, names)) {
    f.event_params = EventParams{std::move(binding->first), binding->second};
  }
  // The raw annotation and description are kept whether or not a projection or expansion was
  // found.
  f.vararg_annotation = entry.typ;
  f.vararg_description = entry.description;
  ctx.ir.annotated_vararg_functions.insert(function);
}

// `---@param` entries: types on the parameters' versions, the per-parameter lists.
void apply_params(AnalysisContext& ctx, FunctionIndex function, const ann::AnnotationBlock& block,
                  const std::vector<ann::GenericDecl>& merged, std::span<const std::string> names,
                  const std::optional<std::string_view>& owner_class, const TableInfo* owner) {
  // Nothing below changes the list, and function records never move.
  const std::vector<SymbolIndex>& args = ctx.function(function).args;
  const std::size_t n = args.size();
  // One slot per parameter, in order. `simple("")` means that nothing was written, and the owner
  // class step below tests for exactly that value.
  std::vector<AnnotationType> annotations(n, AnnotationType::simple(""));
  std::vector<std::optional<std::string>> descriptions(n);
  // Copies of every entry: made only for a `...` entry, the one reader.
  std::optional<std::vector<ann::ParamInfo>> infos;

  for (const ann::ParamDoc& entry : block.params) {
    if (entry.name == "...") {
      if (!infos) infos = param_infos(block);
      apply_vararg_param(ctx, function, entry, merged, names, *infos);
      continue;
    }
    std::optional<ValueType> type = lower_declared(ctx, entry.typ, merged);
    std::size_t j = 0;
    while (j < n && !(arg_name(ctx, args[j]) && *arg_name(ctx, args[j]) == entry.name)) ++j;
    // An entry that names no parameter is dropped. Two entries with the same name both land on the
    // first parameter so named, and the later annotation and description win.
    if (j == n) continue;
    if (type) {
      // An optional `string` parameter is resolved as `string` or nil. The raw annotation stored
      // below stays plain, with the optional flag kept in its own list.
      if (entry.optional) type = ValueType::union_of({std::move(*type), ValueType::nil()});
      const ExprId constant = ctx.push_expr(Expr::Constant{std::move(*type)});
      const SymbolIndex param = args[j];
      // Counts the earlier arguments that share this symbol to pick the version belonging to this
      // slot; it is 0 when no earlier argument shares it.
      const auto k = static_cast<std::size_t>(std::count(args.begin(), args.begin() + static_cast<long>(j), param));
      // Global symbols are left alone, and so is a symbol without that version, which would
      // otherwise be indexed past its end.
      if (!param.is_global() && ctx.symbol(param).versions.size() > k) {
        set_version_source(ctx.symbols, param, k, constant);
        if (auto arguments = generic_type_arguments(ctx, entry.typ, ctx.prefer_stub_types)) {
          std::vector<ValueType> lowered;
          // Arguments that cannot be lowered are left out, so a position in `alt_types` need not
          // match the position in the written argument list. If none is left, the old list stays.
          for (const AnnotationType& argument : *arguments)
            if (auto t = lower_declared(ctx, argument, merged)) lowered.push_back(std::move(*t));
          if (!lowered.empty()) ctx.symbol_mut(param).versions[k].alt_types = std::move(lowered);
        }
      }
    }
    // Stored even when the type could not be lowered, so readers of the raw annotation still see
    // what was written.
    annotations[j] = entry.typ;
    descriptions[j] = entry.description;
  }

  // In a method of a generic class, a first parameter without an annotation gets the class applied
  // to its own generics: for class `Box` with `T` it becomes `Box<T>`. The parameter's name is not
  // checked, and a written annotation takes precedence.
  if (owner_class && owner && !owner->generic_params.empty() && n > 0 && annotations[0].is_simple("")) {
    std::vector<AnnotationType> type_args;
    for (const std::string& g : owner->generic_params) type_args.push_back(AnnotationType::simple(g));
    annotations[0] = AnnotationType::parameterized(std::string(*owner_class), std::move(type_args));
  }

  std::vector<bool> optional(n, false);
  for (std::size_t j = 0; j < n; ++j) {
    const std::string* name = arg_name(ctx, args[j]);
    if (!name) continue;
    // Only the first of several parameters with one name can be optional, matching the search
    // above, which also stops at the first.
    bool earlier = false;
    for (std::size_t i = 0; i < j && !earlier; ++i) earlier = arg_name(ctx, args[i]) && *arg_name(ctx, args[i]) == *name;
    if (earlier) continue;
    // One optional entry is enough, even if another entry for the same name is not optional.
    optional[j] = std::any_of(block.params.begin(), block.params.end(),
                              [&](const ann::ParamDoc& p) { return p.optional && p.name == *name; });
  }
  Function& f = ctx.function_mut(function);
  // The three lists replace the old ones together and have one element per argument, so one index
  // reads them all.
  f.param_annotations = std::move(annotations);
  f.param_descriptions = std::move(descriptions);
  f.param_optional = std::move(optional);
}

// A return slot: the declared type as its constant source.
void add_return_symbol(AnalysisContext& ctx, FunctionIndex function, std::uint64_t position, const ValueType& type,
                       const DefNode& def) {
  const ExprId constant = ctx.push_expr(Expr::Constant{type});
  const ScopeIndex scope = ctx.function(function).scope;
  // The slot is named by function and position, which keeps the returns of different functions
  // apart. `rets` is appended to, so callers add slots in the order of the returns.
  const SymbolIndex slot = declare_symbol(ctx, SymbolName::function_ret(function, position), scope, def).first;
  set_last_version_def(ctx.symbols, slot, constant);
  ctx.function_mut(function).rets.push_back(slot);
}

// Covers the returns that describe the receiver or a built value instead of naming a type: `self`,
// `self<...>`, `built` and `built:` with a parent. apply_returns uses it to see whether a list
// holds nothing else.
bool is_self_form(const AnnotationType& t) {
  if (const std::string* name = t.simple_text()) return *name == "self" || *name == "built" || name->starts_with("built:");
  const ann::ty::Parameterized* p = t.as<ann::ty::Parameterized>();
  return p && p->name == "self";
}

// Handles a return written as groups of alternative tuples. The groups are summarised by position
// for the return slots, and the overloads that come out of the summary go to the record as well.
void apply_tuple_returns(AnalysisContext& ctx, FunctionIndex function, const AnnotationType& type,
                         const std::vector<ann::GenericDecl>& merged, std::span<const std::string> names,
                         const DefNode& def) {
  const std::vector<ann::ty::Tuple> groups = ann::collect_members(type);
  ann::ReturnGroupSummary summary = ann::convert_annotation_signatures(groups, in_file_signature_lowering(ctx, merged));
  // One group ending in varargs is enough to mark the function. An empty group is skipped because
  // it has no last position.
  const bool vararg = std::any_of(groups.begin(), groups.end(), [](const ann::ty::Tuple& g) {
    return !g.positions.empty() && g.positions.back().typ.kind() == AnnotationKind::VarArgs;
  });
  // The slots and the projections are made first, since the lists they read are moved out of the
  // summary further down.
  for (std::size_t p = 0; p < summary.position_types.size(); ++p)
    add_return_symbol(ctx, function, p, summary.position_types[p], def);
  Function& f = ctx.function_mut(function);
  f.has_vararg_return = vararg;
  for (std::size_t p = 0; p < summary.position_annotations.size(); ++p) {
    std::optional<ann::UtilityReference> projection = ann::find_utility_reference(summary.position_annotations[p], names);
    // Other utility kinds at a return position are ignored; the map is keyed by the position, so
    // it can have gaps.
    if (projection && std::holds_alternative<ann::UtilityReturns>(*projection))
      f.return_projections.insert_or_assign(p, std::move(*projection));
  }
  f.return_annotations = std::move(summary.position_types);
  f.return_labels = std::move(summary.position_names);
  f.return_annotations_raw = std::move(summary.position_annotations);
  for (core::ResolvedOverload& o : summary.group_overloads) f.overloads.push_back(std::move(o));
}

void apply_returns(AnalysisContext& ctx, FunctionIndex function, const ann::AnnotationBlock& block,
                   const std::vector<ann::GenericDecl>& merged, std::span<const std::string> names,
                   const std::optional<std::string_view>& owner_class, const DefNode& def) {
  // A block without returns leaves the record's return lists and slots untouched.
  if (block.return_types.empty()) return;
  std::vector<AnnotationType> returns;
  returns.reserve(block.return_types.size());
  // Aliases are resolved before the form is checked, so an alias that stands for a tuple form
  // takes the tuple route too.
  for (const AnnotationType& r : block.return_types) returns.push_back(resolve_annotation_alias(ctx, r));
  if (returns.size() == 1 && ann::is_tuple_form(returns[0])) {
    apply_tuple_returns(ctx, function, returns[0], merged, names, def);
    return;
  }
  // Decides what `self` means below. If the list is just `self`, the function is flagged as
  // returning its receiver and gets no slot. With `self, string` the flag stays off and `self`
  // becomes a slot holding the owner class.
  const bool all_self = std::all_of(returns.begin(), returns.end(), is_self_form);
  std::vector<ValueType> types;
  std::vector<AnnotationType> raw;
  std::vector<std::optional<std::string>> labels;
  std::vector<std::optional<std::string>> descriptions;
  for (std::size_t k = 0; k < returns.size(); ++k) {
    const AnnotationType& r = returns[k];
    std::optional<ValueType> type;
    const std::string* name = r.simple_text();
    const ann::ty::Parameterized* parameterized = r.as<ann::ty::Parameterized>();
    // The built forms only set flags. They add no slot, even beside ordinary returns.
    if (name && *name == "built") {
      ctx.function_mut(function).returns_built = true;
      continue;
    }
    if (name && name->starts_with("built:")) {
      Function& f = ctx.function_mut(function);
      f.returns_built = true;
      // Skips the six characters of `built:`, so `built:Frame` stores `Frame`.
      f.returns_built_parent = name->substr(6);
      continue;
    }
    const bool self_parameterized = parameterized && parameterized->name == "self";
    if ((name && *name == "self") || self_parameterized) {
      if (all_self) {
        Function& f = ctx.function_mut(function);
        f.returns_self = true;
        if (self_parameterized) f.returns_self_type_args = parameterized->args;
        continue;
      }
      // Among other returns `self` needs a class to stand for. Without one the entry is logged and
      // skipped, and the remaining returns are still handled.
      if (!owner_class) {
        if (self_parameterized)
          platform::log_warn(LOG_TARGET, "@return self<X> in multi-return but no owner class available");
        else
          platform::log_warn(LOG_TARGET, "@return self in multi-return but no owner class available");
        continue;
      }
      // Lowers the bare class name; type arguments written on `self` survive only in the raw
      // annotation.
      type = lower_declared(ctx, AnnotationType::simple(std::string(*owner_class)), merged);
      if (!type) continue;
    } else {
      // Varargs mark the function only in the last place.
      if (k + 1 == returns.size() && r.kind() == AnnotationKind::VarArgs)
        ctx.function_mut(function).has_vararg_return = true;
      std::optional<ann::UtilityReference> projection = ann::find_utility_reference(r, names);
      // Remembered separately because the projection may be moved into the map before the failure
      // check below reads it.
      const bool projected = projection.has_value();
      if (projection && std::holds_alternative<ann::UtilityReturns>(*projection))
        ctx.function_mut(function).return_projections.insert_or_assign(k, std::move(*projection));
      type = lower_declared(ctx, r, merged);
      if (!type) {
        // A utility type or tuple form that cannot be lowered adds no slot, while another type
        // falls back to `any` so that its position still has one.
        if (projected || ann::is_tuple_form(r)) continue;
        type = ValueType::any();
      }
    }
    // The slot keeps the written position k, whereas the lists hold only the returns that got this
    // far. For `built, string` the string has slot position 1 but index 0 in the lists. The slot
    // is also made before the type is moved away on the next line.
    add_return_symbol(ctx, function, k, *type, def);
    types.push_back(std::move(*type));
    raw.push_back(r);
    // Names and descriptions may be fewer than the types; a missing one becomes an empty optional,
    // which keeps the four lists the same length.
    labels.push_back(k < block.return_names.size() ? block.return_names[k] : std::nullopt);
    descriptions.push_back(k < block.return_descriptions.size() ? block.return_descriptions[k] : std::nullopt);
  }
  // Also reached when only flags were set, in which case the lists become empty.
  Function& f = ctx.function_mut(function);
  f.return_annotations = std::move(types);
  f.return_annotations_raw = std::move(raw);
  f.return_labels = std::move(labels);
  f.return_descriptions = std::move(descriptions);
}

// `---@overload fun(...)` lowered in the file, with the function's generics in scope.
core::ResolvedOverload lower_overload(AnalysisContext& ctx, const ann::OverloadSig& signature,
                                      const std::vector<ann::GenericDecl>& merged) {
  core::ResolvedOverload out;
  out.is_vararg = signature.is_vararg;
  out.is_return_only = signature.is_return_only;
  for (const ann::ParamInfo& p : signature.params) {
    // A `...` parameter shows up only as the vararg flag, so it does not count among the
    // overload's parameters.
    if (p.name == "...") {
      out.is_vararg = true;
      continue;
    }
    std::optional<ValueType> type = lower_declared(ctx, p.typ, merged);
    if (type && p.optional) type = ValueType::union_of({std::move(*type), ValueType::nil()});
    // A parameter whose type fails stays in the list with no type, because dropping it would shift
    // the ones after it.
    out.params.push_back(core::ResolvedOverloadParam{p.name, std::move(type), p.optional});
  }
  for (const AnnotationType& r : signature.returns) {
    std::optional<ValueType> type = lower_declared(ctx, r, merged);
    // A return that cannot be lowered is left out of both lists, so the lowered and raw entries
    // still pair up by index.
    if (!type) continue;
    out.returns.push_back(std::move(*type));
    out.returns_raw.emplace_back(r);
  }
  return out;
}

// The builder, narrowing, secret and plain tags.
void apply_tags(AnalysisContext& ctx, FunctionIndex function, const ann::AnnotationBlock& block,
                const std::vector<ann::GenericDecl>& merged) {
  // The type has to lower for the record to change. The last value tells whether the annotation
  // was written in its non-nil form.
  if (block.builds_field) {
    const AnnotationType& typ = block.builds_field->second;
    if (std::optional<ValueType> type = lower_declared(ctx, typ, merged))
      ctx.function_mut(function).builds_field =
          BuildsField{block.builds_field->first, std::move(*type), typ.kind() == AnnotationKind::NonNil};
  }
  std::vector<core::ResolvedOverload> overloads;
  if (!block.overloads.empty())
    for (const ann::OverloadSig& s : ann::parse_overload_signatures(block.overloads))
      overloads.push_back(lower_overload(ctx, s, merged));

  Function& f = ctx.function_mut(function);
  // From here on a tag that is missing leaves the record's earlier value in place; these lines set
  // and do not clear.
  if (block.built_name_arg) f.built_name = block.built_name_arg;
  if (block.built_extends) f.built_extends = true;
  if (block.type_narrows_args) f.type_narrows = TypeNarrows{block.type_narrows_args->first, block.type_narrows_args->second};
  if (block.type_narrows_name) f.type_narrows_class = block.type_narrows_name;
  if (block.returns_class_name) f.returns_class_name = true;
  if (block.returns_enum) f.returns_enum = true;

  if (core::SecretMetaBox meta = ann::build_secret_meta(block)) {
    // New metadata without a guard takes over the guard already on the record. This has to happen
    // before the assignment below, which discards the old metadata.
    if (!meta->guard && f.secret && f.secret->guard) meta.get()->guard = f.secret->guard;
    f.secret = std::move(meta);
  }
  if (block.narrows_arg) f.narrows_arg = block.narrows_arg;
  if (block.stores_into_arg) f.stores_into = block.stores_into_arg;
  if (!block.requires_.empty()) {
    // The block's constraints replace the earlier list as a whole, so they do not pile up.
    f.requires_constraints.clear();
    for (const ann::RequiresDoc& r : block.requires_) f.requires_constraints.push_back({r.name, r.constraint});
  }
  // Written overloads replace the whole list, including those a tuple return appended earlier;
  // without any, that list is kept.
  if (!block.overloads.empty()) f.overloads = std::move(overloads);
  if (block.description) f.doc = block.description;
  if (!block.see_also.empty()) f.see = block.see_also;
  if (block.deprecated) {
    f.deprecated = true;
    // Set together with the flag, so a tag without a message also removes an older message.
    f.deprecated_message = block.deprecated_message;
  }
  if (block.nodiscard) f.nodiscard = true;
  if (block.noreturn) f.noreturn = true;
  if (block.is_constructor) f.constructor = true;
  // Added to the guards already present, not put in their place.
  f.flavor_guard |= block.flavor_narrows;
  if (block.defclass_name) {
    f.defclass = block.defclass_name;
    // The parent follows the class name even when it is empty, so a parent from an earlier class
    // is not left behind.
    f.defclass_parent = block.defclass_parent;
  }
}

// Whether the block leaves the signature alone: no generics, parameters, overloads or
// returns. Without an owner class, generics, parameter types and returns then have
// nothing to read.
bool names_no_signature(const ann::AnnotationBlock& block) {
  // Plain tags such as a deprecation do not count, so a block holding only those still takes the
  // short path and has its tags applied there. A new part of the signature read by the full path
  // would have to be tested here too.
  return block.generics.empty() && block.params.empty() && block.overloads.empty() && block.return_types.empty();
}

// What apply_params leaves for a block without `---@param` entries and no owner class:
// a blank annotation (the type's default, `simple("")`), no description and not optional
// per parameter, made in the record's own lists.
void set_blank_params(Function& f) {
  const std::size_t n = f.args.size();
  f.param_annotations.clear();
  f.param_annotations.resize(n);
  f.param_descriptions = ann::OptionalTextList::blanks_of(n);
  f.param_optional = model::FlagList(n, false);
}

}  // namespace

// Null means there is no comment run above the node, and nothing is stored for it. Otherwise the
// block is collected on the first request and cached by node index, so later calls return the same
// object. The shared pointer lets a caller hold on to the block independently of the cache.
std::shared_ptr<const ann::AnnotationBlock> function_doc_block(AnalysisContext& ctx, const syntax::SyntaxNode& documenting) {
  if (!ann::has_comment_run_above(documenting)) return nullptr;
  // A block with comments is kept for the diagnostics, which read the same one.
  std::shared_ptr<const ann::AnnotationBlock>& slot = ctx.function_doc_blocks[documenting.index()];
  if (!slot) slot = std::make_shared<const ann::AnnotationBlock>(ann::collect_annotation_block(documenting));
  return slot;
}

const ann::AnnotationBlock& undocumented_block() {
  // Built on the first call, once even with several threads, as the language guarantees for local
  // statics. It is shared from then on, hence const.
  static const ann::AnnotationBlock block = [] {
    ann::AnnotationBlock empty = ann::parse_annotation_lines(std::span<const std::string_view>{});
    empty.description = ann::description_from_doc_lines(std::span<const std::string_view>{});
    return empty;
  }();
  return block;
}

void apply_function_annotations(AnalysisContext& ctx, FunctionIndex function, const syntax::SyntaxNode& documenting,
                                std::optional<std::string_view> owner_class) {
  // Done before the short path can return, so the owner name is recorded for undocumented methods
  // as well.
  if (owner_class) ctx.ir.method_owner_names.insert_or_assign(function, std::string(*owner_class));
  // Callbacks mostly have no comments: they share one empty block instead of parsing none.
  const std::shared_ptr<const ann::AnnotationBlock> kept = function_doc_block(ctx, documenting);
  // `block` may refer into `kept`, which therefore has to live until the end of the function.
  const ann::AnnotationBlock& block = kept ? *kept : undocumented_block();
  // With an owner class even an empty block needs the full path, because the class can supply
  // generics and the type of the first parameter.
  if (!owner_class && names_no_signature(block)) {
    set_blank_params(ctx.function_mut(function));
    // The shared empty block carries no tags either.
    if (kept) apply_tags(ctx, function, block, {});
    return;
  }
  const TableInfo* owner = nullptr;
  // The owner stays null for a class that is not registered. The class name is still passed on, so
  // a `self` return can try to lower it.
  if (owner_class)
    if (const TableIndex* table = ctx.classes.get(*owner_class)) owner = &ctx.table(*table);
  const std::vector<ann::GenericDecl> merged = merged_generics(block, owner);
  // The names alone, in the same order as `merged`, for the searches for utility types over a
  // generic.
  std::vector<std::string> names;
  names.reserve(merged.size());
  for (const ann::GenericDecl& g : merged) names.push_back(g.name);

  apply_generics(ctx, ctx.function_mut(function), merged);
  apply_params(ctx, function, block, merged, names, owner_class, owner);
  for (const std::string& text : block.overloads) {
    ann::TypeParseState state;
    const std::optional<ann::OverloadSig> signature = ann::parse_fun_signature(text, state);
    // One vararg overload makes the function itself vararg, so the loop stops at the first. A text
    // that does not parse is passed over.
    if (signature && signature->is_vararg) {
      ctx.function_mut(function).is_vararg = true;
      break;
    }
  }
  apply_returns(ctx, function, block, merged, names, owner_class, def_node_of(documenting));
  // Has to follow the returns, since the overload tags are meant to replace what a tuple return
  // put in the list.
  apply_tags(ctx, function, block, merged);
}

}  // namespace orvane::engine::analysis::ir
