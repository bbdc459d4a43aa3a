// Function annotations: parameters and their versions, owner-class generics and `self`,
// return slots in their forms (self, built, tuple, vararg), overloads and the other tags.
#include <gtest/gtest.h>

#include "core/value_type.hpp"
#include "engine/analysis/ir/annotation_alias.hpp"
#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/analysis/names.hpp"
#include "expr_printer.hpp"
#include "function_stand_ins.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using annotations::AnnotationType;

// An unannotated parameter keeps its place and prints as an empty string, so an expected list such
// as {"string", ""} shows both which parameters carry a type and where they stand.
std::vector<std::string> texts(const std::vector<AnnotationType>& types) {
  std::vector<std::string> out;
  for (const AnnotationType& t : types) out.push_back(t.to_text());
  return out;
}

// Each return slot: "position: source".
std::vector<std::string> return_slots(const AnalysisContext& ctx, const Function& f) {
  std::vector<std::string> out;
  // The position is read from the slot's own name and not counted here, so a gap stays visible: a
  // lone "1: Const(Number)" means that nothing was declared for position 0. Only the newest
  // version is shown, and it must have a source because it is dereferenced unchecked.
  for (SymbolIndex r : f.rets) {
    const Symbol& s = ctx.symbol(r);
    out.push_back(std::to_string(s.name.function_ret()->index) + ": " + show(ctx, *s.versions.back().source));
  }
  return out;
}

// The per-parameter lists are filled even without a comment: one empty entry for each parameter,
// so they can be indexed by parameter position without a size check.
TEST(FunctionAnnotations, WithoutCommentOnlyParameterLists) {
  Built b = build_functions("local function f(a, b) end\n");
  const Function& f = b.ctx.functions[0];
  EXPECT_EQ(texts(f.param_annotations), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(f.param_descriptions, (std::vector<std::optional<std::string>>(2)));
  EXPECT_EQ(f.param_optional, (std::vector<bool>{false, false}));
  EXPECT_TRUE(f.rets.empty());
  EXPECT_TRUE(f.generics.empty());
  EXPECT_TRUE(b.ctx.ir.method_owner_names.empty());
}

// Only the run directly above counts: a blank line cuts it, and a documented neighbour
// lends nothing to the undocumented functions around it.
TEST(FunctionAnnotations, UndocumentedFunctionsTakeNothingFromNearbyComments) {
  Built b = build_functions(
      "---@return number\n---@nodiscard\n\nlocal function cut(a) end\n"
      "---@param a string\n---@return number\nlocal function doc(a) end\n"
      "local function after(a) end\n"
      "local t = { function(a) end }\n");
  // Records follow source order here: `cut` is 0, `doc` is 1, `after` is 2 and the function inside
  // the table is 3. Only index 1 has a comment run directly above it, so the loop below covers the
  // other three.
  ASSERT_EQ(b.ctx.functions.size(), 4u);
  EXPECT_EQ(b.ctx.functions[1].rets.size(), 1u);
  EXPECT_EQ(texts(b.ctx.functions[1].param_annotations), (std::vector<std::string>{"string"}));
  for (std::size_t i : {0u, 2u, 3u}) {
    SCOPED_TRACE(i);
    const Function& f = b.ctx.functions[i];
    EXPECT_TRUE(f.rets.empty());
    EXPECT_FALSE(f.nodiscard);
    EXPECT_FALSE(f.doc.has_value());
    EXPECT_EQ(texts(f.param_annotations), (std::vector<std::string>{""}));
  }
}

// Functions without a comment run above share one empty block: it must be the block that
// collecting their (absent) comments gives.
TEST(FunctionAnnotations, UndocumentedBlockIsTheCollectedEmptyBlock) {
  const char* sources[] = {
      "local function f() end\n",
      "x = 1\nfunction g() end\n",
      "-- note\n\nlocal function h() end\n",
      "f(function() end)\n",
      "local t = { m = function() end } ---@type table\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    const syntax::SyntaxTree tree = syntax::parser::parse(source);
    std::size_t functions = 0;
    // Function statements and function expressions share the node kind FunctionDefinition, so this
    // one filter also reaches the call argument and the table field in the sources above.
    for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
      if (node.kind() != syntax::SyntaxKind::FunctionDefinition) continue;
      ++functions;
      ASSERT_FALSE(annotations::has_comment_run_above(node));
      EXPECT_TRUE(annotations::collect_annotation_block(node) == ir::undocumented_block());
    }
    // Without this count, a source in which no function node was found would pass with nothing
    // compared.
    EXPECT_GT(functions, 0u);
  }
}

// A block that leaves the signature alone takes a shorter way: its record must be the one
// the full parameter walk gives (a `---@param` entry naming no parameter goes that way),
// with or without a comment run above.
TEST(FunctionAnnotations, BlocksWithoutSignatureGiveTheFullWalksRecord) {
  // The lists cover no parameter, distinct names, a repeated name, a vararg after a name and a
  // vararg alone.
  for (const char* params : {"()", "(a, b)", "(a, a)", "(a, ...)", "(...)"}) {
    SCOPED_TRACE(params);
    const std::string function = std::string("local function f") + params + " end\n";
    // `zz` matches no parameter in the lists, so this build goes through the full walk yet gives
    // no parameter a type. That makes its record a fair reference for the shorter way.
    Built full = build_functions("---@param zz string\n" + function);
    Function expected = full.ctx.functions[0];
    for (const std::string& source : {function, "-- note\n" + function, "--- Plain words.\n" + function}) {
      SCOPED_TRACE(source);
      Built b = build_functions(source);
      Function got = b.ctx.functions[0];
      // The definition node holds source offsets, and the text placed before the function differs
      // between the builds, so the offsets differ as well. It is copied over to keep the
      // whole-record comparison about the other fields.
      got.def_node = expected.def_node;
      // Only the source with the three-dash comment yields a doc text. That text is checked on its
      // own and then levelled with the reference, since the full-walk source has no such words.
      // The two-dash note does not start with "---" and must leave the record unchanged.
      if (source.starts_with("---")) {
        EXPECT_EQ(got.doc, "Plain words.");
        got.doc = expected.doc;
      }
      EXPECT_TRUE(got == expected);
      // The equality above would also hold if both ways left the list too short, so the length is
      // checked against the arguments themselves. For "(a, a)" that is two entries, for "(...)"
      // none.
      EXPECT_EQ(got.param_annotations.size(), got.args.size());
    }
  }
}

TEST(FunctionAnnotations, Parameters) {
  Built b = build_functions(
      "---@param x? string the name\n---@param y number\n---@param a string\n"
      "local function f(x, a, a) end\n");
  const Function& f = b.ctx.functions[0];
  // The only `a` annotation goes to the first of the two `a` positions, and the second one stays
  // empty.
  EXPECT_EQ(texts(f.param_annotations), (std::vector<std::string>{"string", "string", ""}));
  EXPECT_EQ(f.param_descriptions[0], "the name");
  EXPECT_EQ(f.param_optional, (std::vector<bool>{true, false, false}));
  // The question mark on `x?` does not change the annotation text, which stays "string". It sets
  // the optional flag, and it adds Nil to the source of the parameter's first version.
  EXPECT_EQ(show(b.ctx, *b.ctx.symbol(f.args[0]).versions[0].source), "Const(Union([String(None), Nil]))");
  // A repeated name: the annotation reaches the first position's version 0 only.
  const Symbol& a = b.ctx.symbol(f.args[1]);
  // Both positions name one symbol, which has one version for each position: version 0 carries the
  // annotated type and version 1 has no source.
  EXPECT_EQ(f.args[1], f.args[2]);
  EXPECT_EQ(show(b.ctx, *a.versions[0].source), "Const(String(None))");
  EXPECT_FALSE(a.versions[1].source);
}

TEST(FunctionAnnotations, VarargParameter) {
  Built b = build_functions("---@param ... string extra\nlocal function f(...) end\n");
  const Function& f = b.ctx.functions[0];
  // The vararg's type and description have fields of their own, and `...` takes no entry in the
  // per-parameter list, which therefore stays empty for "(...)".
  ASSERT_TRUE(f.vararg_annotation);
  EXPECT_EQ(f.vararg_annotation->to_text(), "string");
  EXPECT_EQ(f.vararg_description, "extra");
  EXPECT_TRUE(b.ctx.ir.annotated_vararg_functions.contains(FunctionIndex(0)));
  EXPECT_TRUE(f.param_annotations.empty());
}

TEST(FunctionAnnotations, OwnerClassGenericsAndSelf) {
  Built b = build_functions("---@class Pool<T>\nlocal Pool = {}\nfunction Pool:take(n) end\n");
  const FunctionIndex id = function_named(b.ctx, "function Pool:take");
  const Function& f = b.ctx.function(id);
  EXPECT_EQ(b.ctx.ir.method_owner_names.at(id), "Pool");
  ASSERT_EQ(f.generics.size(), 1u);
  EXPECT_EQ(f.generics[0].name, "T");
  EXPECT_EQ(f.generic_constraints_raw.size(), 1u);
  // The colon form puts an implicit `self` at position 0, typed as the owner class with its
  // generics, so the written `n` comes second and is unannotated.
  EXPECT_EQ(texts(f.param_annotations), (std::vector<std::string>{"Pool<T>", ""}));

  // The block's generics come first; a written `self` annotation is kept.
  Built written = build_functions(
      "---@class Pool<T>\nlocal Pool = {}\n---@generic U\n---@param self table\nfunction Pool:put(self2) end\n");
  const Function& g = written.ctx.function(function_named(written.ctx, "function Pool:put"));
  ASSERT_EQ(g.generics.size(), 2u);
  EXPECT_EQ(g.generics[0].name, "U");
  EXPECT_EQ(g.generics[1].name, "T");
  EXPECT_EQ(g.param_annotations[0].to_text(), "table");
}

TEST(FunctionAnnotations, ReturnForms) {
  struct Case {
    const char* source;
    std::vector<std::string> slots;
    bool returns_self;
    bool returns_built;
    bool vararg;
  };
  // A lone `self` on a method sets the flag and makes no slot. With a second return, the method's
  // `self` becomes the owner's table in slot 0 and the flag stays off. A function without an owner
  // has no table to put there, so slot 0 is left out while the number keeps position 1.
  // `...number` makes an ordinary Number slot and also sets the vararg flag. An unknown type name
  // still makes a slot, of type Any.
  const Case cases[] = {
      {"---@return self\nfunction Pool:m() end\n", {}, true, false, false},
      {"---@return self\n---@return number\nfunction Pool:m() end\n", {"0: Const(Table(Some(TableIndex(0))))", "1: Const(Number)"}, false,
       false, false},
      {"---@return self\n---@return number\nlocal function m() end\n", {"1: Const(Number)"}, false, false, false},
      {"---@return self<string>\n---@return number\nlocal function m() end\n", {"1: Const(Number)"}, false, false,
       false},
      {"---@return built:Base\nlocal function m() end\n", {}, false, true, false},
      {"---@return string\n---@return ...number\nlocal function m() end\n",
       {"0: Const(String(None))", "1: Const(Number)"}, false, false, true},
      {"---@return NoSuchType\nlocal function m() end\n", {"0: Const(Any)"}, false, false, false},
  };
  for (const Case& c : cases) {
    // The class lines come first in each source so that `Pool:m` finds its owner. They define no
    // function, so the last record is the one under test.
    const std::string source = std::string("---@class Pool\nlocal Pool = {}\n") + c.source;
    Built b = build_functions(source);
    const Function& f = b.ctx.functions[b.ctx.functions.size() - 1];
    EXPECT_EQ(return_slots(b.ctx, f), c.slots) << c.source;
    // The annotation lists have one entry for each slot that was made, not for each `---@return`
    // line. For `self` and `number` without an owner, that is one entry at index 0, although its
    // slot is named position 1.
    EXPECT_EQ(f.return_annotations.size(), c.slots.size()) << c.source;
    EXPECT_EQ(f.return_annotations_raw.size(), c.slots.size()) << c.source;
    EXPECT_EQ(f.returns_self, c.returns_self) << c.source;
    EXPECT_EQ(f.returns_built, c.returns_built) << c.source;
    EXPECT_EQ(f.has_vararg_return, c.vararg) << c.source;
  }
  Built built = build_functions("---@return built:Base\nlocal function m() end\n");
  EXPECT_EQ(built.ctx.functions[0].returns_built_parent, "Base");
  // The type arguments of a lone `self<...>` are kept in a list of their own, in the order
  // written.
  Built self_args = build_functions("---@return self<string, number>\nlocal function m() end\n");
  ASSERT_TRUE(self_args.ctx.functions[0].returns_self_type_args);
  EXPECT_EQ(texts(*self_args.ctx.functions[0].returns_self_type_args), (std::vector<std::string>{"string", "number"}));
}

TEST(FunctionAnnotations, LabelsAndDescriptionsFollowTheSlots) {
  Built b = build_functions("---@return self\n---@return number count the size\nlocal function m() end\n");
  const Function& f = b.ctx.functions[0];
  // The `self` line makes no slot here, so the label and the description of the second line move
  // up to index 0. They have to be dropped together with the slot to stay aligned with it.
  ASSERT_EQ(f.return_labels.size(), 1u);
  EXPECT_EQ(f.return_labels[0], "count");
  EXPECT_EQ(f.return_descriptions[0], "the size");
}

TEST(FunctionAnnotations, TupleReturns) {
  Built b = build_functions("---@return (string, number) | (nil, string)\nlocal function m() end\n");
  const Function& f = b.ctx.functions[0];
  // Each tuple of the union becomes one return-only overload, while the slots count positions: two
  // tuples of two values give two overloads and two slots.
  EXPECT_EQ(f.rets.size(), 2u);
  EXPECT_EQ(f.overloads.size(), 2u);
  EXPECT_TRUE(f.overloads[0].is_return_only);
  EXPECT_FALSE(f.has_vararg_return);

  // An `---@overload` line replaces the whole list.
  Built replaced = build_functions(
      "---@return (string, number) | (nil, string)\n---@overload fun(a: string): number\nlocal function m() end\n");
  const Function& g = replaced.ctx.functions[0];
  // Replacing the overloads does not touch the return slots, which still come from the two-value
  // tuples.
  EXPECT_EQ(g.rets.size(), 2u);
  ASSERT_EQ(g.overloads.size(), 1u);
  EXPECT_EQ(g.overloads[0].params.size(), 1u);
  EXPECT_EQ(g.overloads[0].returns.size(), 1u);
}

// A return type naming a tuple-form alias is read in the alias's tuple form: the file's
// alias before the store's.
TEST(FunctionAnnotations, TupleFormAliasThroughTheAliasMaps) {
  Built b = build_functions("---@alias Res (string, number) | (nil, string)\n---@return Res\nlocal function m() end\n");
  // The result matches the one for the tuple union written directly in the `---@return` line.
  const Function& f = b.ctx.functions[0];
  EXPECT_EQ(f.rets.size(), 2u);
  EXPECT_EQ(f.overloads.size(), 2u);

  // The alias is put straight into the context's map, which lets the lookup be tested without a
  // function that uses it.
  b.ctx.tuple_form_aliases.insert_or_assign("Pair", annotations::parse_annotation_type("(string, number)"));
  EXPECT_EQ(ir::resolve_annotation_alias(b.ctx, AnnotationType::simple("Pair")).to_text(), "(string, number)");
  // A name without an alias comes back unchanged. The next check shows that an array of an alias
  // is not expanded either: only the bare name is replaced.
  EXPECT_EQ(ir::resolve_annotation_alias(b.ctx, AnnotationType::simple("Other")).to_text(), "Other");
  EXPECT_EQ(ir::resolve_annotation_alias(b.ctx, annotations::parse_annotation_type("Pair[]")).to_text(), "Pair[]");

  // The store's alias answers when the file has none of that name.
  PreResolvedGlobals store = PreResolvedGlobals::empty();
  store.tuple_form_aliases.insert_or_assign("Pair", annotations::parse_annotation_type("(nil, string)"));
  // `Res` is in the store and in the file with different forms, so the last check below can tell
  // which one answered: "(boolean)" would mean the store had won.
  store.tuple_form_aliases.insert_or_assign("Res", annotations::parse_annotation_type("(boolean)"));
  Built layered = build("---@alias Res (string, number) | (nil, string)\nlocal x\n",
                        std::make_shared<const PreResolvedGlobals>(std::move(store)));
  EXPECT_EQ(ir::resolve_annotation_alias(layered.ctx, AnnotationType::simple("Pair")).to_text(), "(nil, string)");
  EXPECT_EQ(ir::resolve_annotation_alias(layered.ctx, AnnotationType::simple("Res")).to_text(),
            "(string, number) | (nil, string)");
}

TEST(FunctionAnnotations, Tags) {
  Built b = build_functions(
      "--- Makes a frame.\n---@nodiscard\n---@noreturn\n---@deprecated use g\n---@see g\n---@narrows-arg 1\n"
      "---@stores-into 2\n---@requires T: Frame\n---@constructor\n---@defclass Foo : Base\n---@overload fun(...)\n"
      "local function f(a) end\n");
  const Function& f = b.ctx.functions[0];
  EXPECT_TRUE(f.nodiscard);
  EXPECT_TRUE(f.noreturn);
  EXPECT_TRUE(f.deprecated);
  EXPECT_EQ(f.deprecated_message, "use g");
  EXPECT_EQ(f.see, (std::vector<std::string>{"g"}));
  // Both argument numbers are stored as written, with no shift to a count from zero:
  // `---@narrows-arg 1` gives 1.
  EXPECT_EQ(f.narrows_arg, 1u);
  EXPECT_EQ(f.stores_into, 2u);
  ASSERT_EQ(f.requires_constraints.size(), 1u);
  EXPECT_EQ(f.requires_constraints[0].type_param, "T");
  EXPECT_TRUE(f.constructor);
  // The text of `---@defclass Foo : Base` is split at the colon into the class name and its
  // parent.
  EXPECT_EQ(f.defclass, "Foo");
  EXPECT_EQ(f.defclass_parent, "Base");
  // A vararg overload makes the function vararg.
  EXPECT_TRUE(f.is_vararg);
  EXPECT_TRUE(f.doc.has_value());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
