// The annotation line grammar: tag matching, argument conventions, continuation lines and every tag.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/secret_meta.hpp"
#include "engine/annotations/tag_parser.hpp"
#include "engine/annotations/type_dump.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dump;

// Each list element stands for one comment line, so the line numbers a block records are
// zero-based indexes into the list. The views are copied into a vector that lives only for the
// call, while the literals behind them last for the whole program.
AnnotationBlock parse(std::initializer_list<std::string_view> lines) {
  std::vector<std::string_view> v(lines);
  return parse_annotation_lines(v);
}

// Comparing with a default block covers every field that the block's equality looks at, so a tag
// that is ignored must leave no trace at all, not merely no parameter or return.
TEST(TagParser, EmptyInputGivesTheEmptyBlock) {
  EXPECT_EQ(parse({}), AnnotationBlock{});
  EXPECT_EQ(parse({"---", "", "---@unknowntag x", "---@vararg x", "---@cast x string"}), AnnotationBlock{});
}

TEST(TagParser, TagMatchingAndPreparation) {
  // `@param` matches as a bare prefix: no space is needed after it, so "@paramx string" leaves "x
  // string" as the argument.
  auto b = parse({"---@paramx string"});
  ASSERT_EQ(b.params.size(), 1u);
  EXPECT_EQ(b.params[0].name, "x");
  EXPECT_EQ(dump(b.params[0].typ), "S(string)");

  // The same prefix rule makes `@return` take "something" as its type.
  b = parse({"---@returnsomething"});
  ASSERT_EQ(b.return_types.size(), 1u);
  EXPECT_EQ(dump(b.return_types[0]), "S(something)");

  // `returns-enum` must match as a whole word. With "returns-enumerated" it fails, the shorter
  // `@return` prefix matches instead, and "s-enumerated" is left over as the type.
  b = parse({"---@returns-enumerated"});
  EXPECT_FALSE(b.returns_enum);
  ASSERT_EQ(b.return_types.size(), 1u);
  EXPECT_EQ(dump(b.return_types[0]), "S(s-enumerated)");
  EXPECT_TRUE(parse({"---@returns-enum"}).returns_enum);
  EXPECT_TRUE(parse({"---@returns-class-name  "}).returns_class_name);

  // A bare `@see` adds no empty entry, and "seealso" is not cut to "see" plus "also x", so this
  // tag needs a word end where `@param` does not.
  EXPECT_TRUE(parse({"---@see"}).see_also.empty());
  EXPECT_TRUE(parse({"---@seealso x"}).see_also.empty());
  EXPECT_EQ(parse({"---@see Other"}).see_also, std::vector<std::string>{"Other"});

  // The trailing directive is removed before the argument is read. Otherwise "---@diagnostic ..."
  // would turn up as the description of `x`.
  b = parse({"---@param x number ---@diagnostic disable-line: undefined-global"});
  ASSERT_EQ(b.params.size(), 1u);
  EXPECT_EQ(dump(b.params[0].typ), "S(number)");
  EXPECT_FALSE(b.params[0].description);
  // Dashes that open no directive stay; the directive may start inside a longer dash run.
  EXPECT_EQ(parse({"---@param x number --- note ----@diagnostic disable-line"}),
            parse({"---@param x number --- note -"}));
  // A description keeps its own leading dashes, and only the space before the directive is trimmed
  // away.
  EXPECT_EQ(parse({"---@param x number --- note - ---@diagnostic disable"}).params[0].description, "--- note -");

  // Whole comment texts and already shortened texts read the same.
  EXPECT_EQ(parse({"---@class A"}), parse({"@class A"}));
  // Outer blanks do not matter, either between the dashes and the tag or around a text that has no
  // dashes.
  EXPECT_EQ(parse({"--- @class A"}), parse({"  @class A  "}));
}

// These tags share one convention: positions count from 1, so zero, a negative number, a sign
// without digits and a number too large to hold all leave the field unset rather than clamped or
// wrapped.
TEST(TagParser, Positions) {
  EXPECT_FALSE(parse({"---@narrows-arg 0"}).narrows_arg);
  EXPECT_FALSE(parse({"---@narrows-arg -1"}).narrows_arg);
  EXPECT_FALSE(parse({"---@narrows-arg +"}).narrows_arg);
  EXPECT_FALSE(parse({"---@narrows-arg 99999999999999999999999"}).narrows_arg);
  // An explicit plus sign is accepted, unlike the lone "+" above.
  EXPECT_EQ(parse({"---@narrows-arg +2"}).narrows_arg, 2u);
  // Reading stops after the number, so a note behind it is harmless. With the note in first place
  // there is no number, and the field stays unset.
  EXPECT_EQ(parse({"---@creates-global 1 -- the name"}).creates_global_arg, 1u);
  EXPECT_FALSE(parse({"---@creates-global -- x"}).creates_global_arg);
  EXPECT_EQ(parse({"---@stores-into 3 # note"}).stores_into_arg, 3u);
  // "--3" opens a comment here and is not read as a doubled minus sign before 3.
  EXPECT_FALSE(parse({"---@built-name --3"}).built_name_arg);
  EXPECT_EQ(parse({"---@built-name 2"}).built_name_arg, 2u);
  EXPECT_EQ(parse({"---@callback-event-arg 4"}).callback_event_arg, 4u);
}

TEST(TagParser, SimpleFlagsAndLists) {
  // Visibility is a single value and the last tag wins, so repeating `@private` changes nothing
  // and `@protected` then replaces it.
  auto b = parse({"---@private", "---@private", "---@protected"});
  EXPECT_EQ(b.visibility, VISIBILITY_PROTECTED);
  b = parse({"---@deprecated", "---@deprecated use Other"});
  EXPECT_TRUE(b.deprecated);
  EXPECT_EQ(b.deprecated_message, "use Other");
  // Together with the case above this fixes both orders: a bare `@deprecated` neither blocks a
  // later message nor erases an earlier one.
  b = parse({"---@deprecated use Other", "---@deprecated"});
  EXPECT_EQ(b.deprecated_message, "use Other");

  // A bare `@constructor` sets only the flag, a word after it also adds a constructor name, and a
  // "--" comment counts as no word. Three constructor lines therefore yield one name.
  b = parse({"---@meta", "---@nodiscard", "---@noreturn", "---@built-extends", "---@constructor",
             "---@constructor new", "---@constructor -- nothing"});
  EXPECT_TRUE(b.is_meta && b.nodiscard && b.noreturn && b.built_extends && b.is_constructor);
  EXPECT_EQ(b.constructor_names, std::vector<std::string>{"new"});

  // Generics add up over several lines: two from the first and one from the second. "V:" still
  // counts as a generic although nothing follows its colon.
  b = parse({"---@generic T: Frame, K", "---@generic V:"});
  ASSERT_EQ(b.generics.size(), 3u);
  EXPECT_EQ(b.generics[0], (GenericDoc{"T", std::string("Frame")}));
  EXPECT_EQ(b.generics[1], (GenericDoc{"K", std::nullopt}));

  // Entries that say nothing useful are dropped: `B` has no constraint to require, and "lonely"
  // has no partner to be correlated with. One entry of each kind remains.
  b = parse({"---@requires A: Base, B", "---@correlated a, b", "---@correlated lonely"});
  ASSERT_EQ(b.requires_.size(), 1u);
  EXPECT_EQ(b.requires_[0].constraint, "Base");
  ASSERT_EQ(b.correlated.size(), 1u);
  EXPECT_EQ(b.correlated[0], (std::vector<std::string>{"a", "b"}));

  // Overloads are stored as source text, not as parsed types. The signature ends after its return
  // type, so "desc" is cut off, and a line with only a comment adds nothing.
  b = parse({"---@overload fun(a: number): string desc", "---@overload -- none"});
  EXPECT_EQ(b.overloads, std::vector<std::string>{"fun(a: number): string"});
}

TEST(TagParser, ClassTag) {
  // The parenthesised modifier is skipped before the name is read; without that, "(partial)" would
  // stand where the name belongs.
  auto b = parse({"---@class (partial) Frame : Region"});
  EXPECT_EQ(b.type_name, "Frame");
  EXPECT_EQ(b.class_parents, std::vector<std::string>{"Region"});

  // Names and constraints are parallel lists, so `U` needs an explicit empty constraint to keep
  // index 1 aligned. The parent keeps its type arguments as text, which makes "Base<T>" one entry.
  b = parse({"---@class Pool<T: Item, U> : Base<T>, Mixin"});
  EXPECT_EQ(b.type_name, "Pool");
  EXPECT_EQ(b.class_generic_names, (std::vector<std::string>{"T", "U"}));
  EXPECT_EQ(b.class_generic_constraints, (std::vector<std::optional<std::string>>{"Item", std::nullopt}));
  EXPECT_EQ(b.class_parents, (std::vector<std::string>{"Base<T>", "Mixin"}));

  // An ampersand separates parents just as a comma does.
  EXPECT_EQ(parse({"---@class Item : Named & Sized"}).class_parents, (std::vector<std::string>{"Named", "Sized"}));
  EXPECT_EQ(parse({"---@class A:B"}).class_parents, std::vector<std::string>{"B"});

  // A table literal is no parent name, so the second line contributes none and the parent from the
  // first line stays.
  b = parse({"---@class A : Base", "---@class A : { x: number }"});
  EXPECT_EQ(b.class_parents, std::vector<std::string>{"Base"});
  // The name is replaced by the later tag, but parents are not cleared with it: `B` ends up with
  // the parent that was declared for `A`.
  b = parse({"---@class A : Base", "---@class B"});
  EXPECT_EQ(b.type_name, "B");
  EXPECT_EQ(b.class_parents, std::vector<std::string>{"Base"});

  // A class needs a name before its colon or angle bracket. Without one the name stays unset,
  // rather than set to an empty string.
  EXPECT_FALSE(parse({"---@class :Foo"}).type_name);
  EXPECT_FALSE(parse({"---@class"}).type_name);
  EXPECT_FALSE(parse({"---@class <T>"}).type_name);
}

TEST(TagParser, EnumAndAlias) {
  auto b = parse({"---@enum (key) Colors"});
  EXPECT_EQ(b.type_name, "Colors");
  EXPECT_TRUE(b.is_enum);
  EXPECT_TRUE(b.enum_is_key);
  // The enum flag depends on a name too; the bare tag does not turn the block into an enum.
  EXPECT_FALSE(parse({"---@enum"}).is_enum);

  b = parse({"---@alias Mode \"a\"|\"b\""});
  ASSERT_TRUE(b.alias);
  EXPECT_EQ(b.alias->first, "Mode");
  EXPECT_EQ(dump(b.alias->second), "U[S(\"a\"), S(\"b\")]");
  // An alias without a type still exists and gets the type `unknown`, so its values can follow on
  // continuation lines.
  EXPECT_EQ(dump(parse({"---@alias Mode"}).alias->second), "S(unknown)");

  // The modifier is recorded even though no name follows, but no alias is made from it.
  b = parse({"---@alias (opaque)"});
  EXPECT_TRUE(b.alias_opaque);
  EXPECT_FALSE(b.alias);

  // The colon between the alias head and its type is optional: this form reads like the ones above
  // that have only a space there.
  b = parse({"---@alias Pair<K, V>: table<K, V>"});
  EXPECT_EQ(b.alias->first, "Pair");
  EXPECT_EQ(b.alias_generic_names, (std::vector<std::string>{"K", "V"}));
  EXPECT_EQ(dump(b.alias->second), "P(table;S(K), S(V))");

  // Modifiers belong to the alias on their own line. The second alias replaces the first and also
  // resets its case flag, so the flag cannot leak to `Other`.
  b = parse({"---@alias (case-insensitive) Key string", "---@alias Other number"});
  EXPECT_FALSE(b.alias_case_insensitive);
  EXPECT_EQ(b.alias->first, "Other");

  // Both "|" and "|>" open a value row, quotes stay part of the value, a "#" note is cut and an
  // empty row is passed over. The `@param` in between does not close the alias, so 'c' is still
  // added.
  b = parse({"---@alias Mode", "---| \"a\" # first", "---|> 'b'", "---|", "---@param x string", "---| 'c'"});
  EXPECT_EQ(testing::dump_list(b.alias_values), "S(\"a\"), S('b'), S('c')");
}

TEST(TagParser, FieldTag) {
  auto b = parse({"---@field private secret string the secret"});
  ASSERT_EQ(b.fields.size(), 1u);
  EXPECT_EQ(b.fields[0].name, "secret");
  EXPECT_EQ(b.fields[0].visibility, VISIBILITY_PRIVATE);
  EXPECT_EQ(b.field_descriptions.at("secret"), "the secret");

  // The visibility word is consumed first, which makes "string" the field name and leaves no type,
  // so no field is recorded.
  EXPECT_TRUE(parse({"---@field private string"}).fields.empty());
  // Only a whole word counts as visibility. "privately" is therefore an ordinary name, and the
  // field gets the default, public.
  b = parse({"---@field privately string"});
  ASSERT_EQ(b.fields.size(), 1u);
  EXPECT_EQ(b.fields[0].name, "privately");
  EXPECT_EQ(b.fields[0].visibility, VISIBILITY_PUBLIC);

  // The question mark leaves the name and becomes a nil member of the type: "x? number" is stored
  // as `x` with number or nil.
  b = parse({"---@field x? number"});
  EXPECT_EQ(b.fields[0].name, "x");
  EXPECT_EQ(dump(b.fields[0].typ), "U[S(number), S(nil)]");
  // A function type is not a field name, and a name without a type is not a field.
  EXPECT_TRUE(parse({"---@field fun(): number"}).fields.empty());
  EXPECT_TRUE(parse({"---@field x"}).fields.empty());
  // A bracketed key is kept verbatim as the name, with brackets and quotes. Using `at` makes a
  // missing field an exception instead of an out-of-range read.
  EXPECT_EQ(parse({"---@field [\"key\"] string"}).fields.at(0).name, "[\"key\"]");

  // `self` in field types refers to the declared class, with its generic parameters.
  b = parse({"---@class Box<T>", "---@field next self?", "---@field items self[]"});
  EXPECT_EQ(b.fields[0].typ.to_text(), "Box<T>?");
  EXPECT_EQ(b.fields[1].typ.to_text(), "Box<T>[]");
  // With no class in the block there is nothing to refer to, so `self` stays as written.
  EXPECT_EQ(parse({"---@field me self"}).fields[0].typ.to_text(), "self");
}

TEST(TagParser, TypeAccessorDefclass) {
  // The first type of the list goes to `declared_type` and the others to `declared_type_rest`, so
  // two listed types leave one in the rest.
  auto b = parse({"---@type number, string"});
  EXPECT_EQ(dump(*b.declared_type), "S(number)");
  EXPECT_EQ(testing::dump_list(b.declared_type_rest), "S(string)");
  // An empty `@type` is ignored and clears nothing, whereas the next case shows that a `@type`
  // with content replaces both the first type and the rest.
  b = parse({"---@type number, string", "---@type"});
  EXPECT_EQ(testing::dump_list(b.declared_type_rest), "S(string)");
  b = parse({"---@type number, string", "---@type Frame"});
  EXPECT_EQ(dump(*b.declared_type), "S(Frame)");
  EXPECT_TRUE(b.declared_type_rest.empty());

  // The second word must be a visibility; any other word voids the whole line instead of falling
  // back to public.
  EXPECT_TRUE(parse({"---@accessor Name x"}).accessors.empty());
  // Here the second piece is a comment, not a word, so the line is valid and the visibility
  // defaults to public.
  b = parse({"---@accessor Name -- getter", "---@accessor Other protected"});
  ASSERT_EQ(b.accessors.size(), 2u);
  EXPECT_EQ(b.accessors[0], (AccessorDoc{"Name", VISIBILITY_PUBLIC}));
  EXPECT_EQ(b.accessors[1], (AccessorDoc{"Other", VISIBILITY_PROTECTED}));
  EXPECT_TRUE(parse({"---@accessor -- x"}).accessors.empty());

  // The parent is found with or without blanks around the colon, and a "--" comment after it is
  // not taken into the name.
  b = parse({"---@defclass Widget : Frame"});
  EXPECT_EQ(b.defclass_name, "Widget");
  EXPECT_EQ(b.defclass_parent, "Frame");
  b = parse({"---@defclass Widget:Frame -- doc"});
  EXPECT_EQ(b.defclass_parent, "Frame");
  EXPECT_FALSE(parse({"---@defclass -- x"}).defclass_name);
}

TEST(TagParser, ParamTag) {
  // Six lines give five parameters, because "z" has no type and is dropped. "...string" wraps its
  // type as variadic while "... string" keeps the plain type. `x` is optional through its question
  // mark, and `y` through the nil in its union.
  auto b = parse({"---@param ...string", "---@param ... string", "---@param x? number", "---@param y number|nil why",
                  "---@param z", "---@param ? number"});
  ASSERT_EQ(b.params.size(), 5u);
  EXPECT_EQ(b.params[0].name, "...");
  EXPECT_EQ(dump(b.params[0].typ), "VA(S(string))");
  EXPECT_EQ(b.params[1].name, "...");
  EXPECT_EQ(dump(b.params[1].typ), "S(string)");
  EXPECT_TRUE(b.params[2].optional);
  EXPECT_EQ(b.params[2].name, "x");
  EXPECT_TRUE(b.params[3].optional);
  EXPECT_EQ(b.params[3].description, "why");
  EXPECT_EQ(b.params[4].name, "");  // a lone "?" keeps an empty name
}

TEST(TagParser, ReturnTagAndContinuations) {
  // `built` is a special return word only when it stands whole: with a colon it carries a name, a
  // further word does not alter the type, and "builtin" is an ordinary type.
  auto b = parse({"---@return built", "---@return built: Frame more", "---@return built foo", "---@return builtin"});
  EXPECT_EQ(testing::dump_list(b.return_types), "S(built), S(built:Frame), S(built), S(builtin)");

  // One line can declare several returns, each with its own name, and "@" starts the description
  // of the second one.
  b = parse({"---@return boolean ok, string? err @ reason"});
  ASSERT_EQ(b.return_types.size(), 2u);
  EXPECT_EQ(b.return_names[1], "err");
  EXPECT_EQ(b.return_descriptions[1], "reason");

  // Each row adds its tuple to the union of the return above. The empty row neither adds a member
  // nor ends the run, so the third tuple still joins.
  b = parse({"---@return (true, string)", "---| (false, nil)", "---|", "---| (nil, nil) # third"});
  ASSERT_EQ(b.return_types.size(), 1u);
  EXPECT_EQ(dump(b.return_types[0]), "U[Tup(S(true), S(string)), Tup(S(false), S(nil)), Tup(S(nil), S(nil))]");

  // Unlike an alias, a return stops taking rows as soon as another tag comes between, so the tuple
  // stays alone.
  b = parse({"---@return (true, string)", "---@param x any", "---| (false, nil)"});
  EXPECT_EQ(dump(b.return_types[0]), "Tup(S(true), S(string))");

  // After a plain `string` return the row goes to the alias that is still open, and the return
  // type stays as it was.
  b = parse({"---@alias A string", "---@return string", "---| 'x'"});
  EXPECT_EQ(dump(b.return_types[0]), "S(string)");
  EXPECT_EQ(testing::dump_list(b.alias_values), "S('x')");
  // Types, names and descriptions are read by a shared index, so the three lists must keep equal
  // lengths even when a return has no name or description.
  EXPECT_EQ(b.return_types.size(), b.return_names.size());
  EXPECT_EQ(b.return_types.size(), b.return_descriptions.size());
}

// The one-pass readers of `@param` and `@return` give what the general readers give on the
// common forms, and leave every other line (marked false) untouched for them.
TEST(TagParser, PlainParamAndReturnFormsReadAsTheGeneralReaders) {
  struct Case {
    std::string_view arg;  // the text after the tag
    // True when the one-pass reader must accept the text; false when it must refuse and leave the
    // work to the general reader.
    bool plain;
  };
  // Plain means a name and one simple type word, then free text. Anything that could make the type
  // longer is refused: a comma, bracket, quote, `keyof` or a union sign after spaces. Once a
  // separate word has followed the type, the same signs are mere description, as in "number desc,
  // with | and &". Non-ASCII letters pass there too, but a no-break space next to the type does
  // not.
  const Case params[] = {
      {" x number", true},
      {"x number", true},
      {" x? string", true},
      {" x?? string", true},
      {" x nil", true},  // optional through the nil type
      {" ... string", true},
      {" x Foo.Bar", true},
      {" x 123", true},
      {" x number the count", true},
      {" x number # count", true},
      {" x number -- count", true},
      {" x number @ count", true},
      {" x number  ", true},
      {"\tx\tnumber\t", true},
      {" x number\tdesc", true},
      {" x string\t| nil", true},  // only spaces let a union go on
      {" x number, desc with | and &", false},
      {" x number desc, with | and &", true},
      {" x number d\u00e9j\u00e0 vu", true},
      {"", false},
      {"   ", false},
      {" x", false},
      {" x  ", false},
      {" ...string", false},
      {" x string|nil", false},
      {" x string | nil", false},
      {" x string  & other", false},
      {" x string?", false},
      {" x string[]", false},
      {" x table<string, number>", false},
      {" x fun(a: number): string", false},
      {" x \"literal\"", false},
      {" x `T`", false},
      {" x .5", false},
      {" x keyof T", false},
      {" x async fun()", false},
      {" x mykeyof y", false},
      {" x (string)", false},
      {" x\u00a0string", false},
      {" x string\u00a0", false},
      {" \u00e9 string", false},
  };
  for (const Case& c : params) {
    SCOPED_TRACE(c.arg);
    AnnotationBlock general, plain;
    // The general reader sets the reference for this text, so the table needs no expected blocks
    // of its own.
    tags::read_param(general, c.arg);
    EXPECT_EQ(tags::read_plain_param(plain, c.arg), c.plain);
    // A refusal must come before any write: a half-filled block would give the general reader a
    // second, duplicate entry.
    EXPECT_EQ(plain, c.plain ? general : AnnotationBlock{});
  }

  // Here a name may follow the type. A comma or "@" behind it needs the general reader, and so
  // does every type starting with `built`, even the ordinary "builtin", while "ok|nil" and "ok..."
  // pass.
  const Case returns[] = {
      {" boolean", true},
      {"boolean", true},
      {" boolean ok", true},
      {" boolean ok the flag", true},
      {" boolean # the flag", true},
      {" boolean -- the flag", true},
      {" boolean 1st flag", true},  // no name: the word is no identifier
      {" boolean _ok", true},
      {" boolean ok|nil", true},
      {" boolean ok...", true},
      {" string...", true},
      {" Foo.Bar obj", true},
      {" nil", true},
      {"\tboolean\tok\t", true},
      {" boolean ok  ", true},
      {" boolean ok d\u00e9j\u00e0 vu", true},
      {"", false},
      {" ", false},
      {" boolean, string", false},
      {" boolean ok, string err", false},
      {" (boolean, string)", false},
      {" boolean|nil", false},
      {" boolean | nil", false},
      {" boolean?", false},
      {" boolean ok @ desc", false},
      {" built", false},
      {" built:Name", false},
      {" builtin", false},
      {" string ...", false},
      {" T[]", false},
      {" fun(): number", false},
      {" keyof T", false},
      {" ...", false},
      {" boolean \u00e9t\u00e9", false},
      {" boolean\u00a0ok", false},
      {" boolean ok\u00a0", false},
  };
  for (const Case& c : returns) {
    SCOPED_TRACE(c.arg);
    AnnotationBlock general_block, plain_block;
    // A continuation left from an earlier line must end in both readings.
    tags::LineParser general{general_block, 0, true, 7};
    // Both parsers start from the same leftover state, so a difference afterwards can only come
    // from the reader that ran.
    tags::LineParser plain{plain_block, 0, true, 7};
    tags::read_return(general, c.arg);
    EXPECT_EQ(tags::read_plain_return(plain, c.arg), c.plain);
    if (c.plain) {
      EXPECT_EQ(plain_block, general_block);
      EXPECT_EQ(plain.return_continuation, general.return_continuation);
      EXPECT_EQ(plain.continued_return, general.continued_return);
    } else {
      EXPECT_EQ(plain_block, AnnotationBlock{});
      // After a refusal the parser state must be as it was too, not only the block, because the
      // general reader goes on from it.
      EXPECT_TRUE(plain.return_continuation);
    }
  }
}

TEST(TagParser, EventTags) {
  EXPECT_EQ(parse({"---@event ADDON_LOADED"}).event_name, "ADDON_LOADED");
  EXPECT_FALSE(parse({"---@event ADDON_LOADED"}).event_detail);

  // A later line for the same event may add the detail that the first one lacked; the quotes are
  // not part of it.
  auto b = parse({"---@event E", "---@event E \"word\""});
  EXPECT_EQ(b.event_detail, "word");

  // The quoted key and the typed list after the arrow form one payload. `b?` marks the parameter
  // as nilable instead of changing its name.
  b = parse({"---@event X \"k\" -> a: string, b?: number"});
  ASSERT_EQ(b.event_payloads.size(), 1u);
  EXPECT_EQ(b.event_payloads[0].key, "k");
  ASSERT_EQ(b.event_payloads[0].params.size(), 2u);
  EXPECT_TRUE(b.event_payloads[0].params[1].nilable);
  // A payload parameter without a type voids the payload.
  EXPECT_TRUE(parse({"---@event X \"k\" -> a"}).event_payloads.empty());

  // The detail may be a bare word, but a "--" comment in its place is not taken for one.
  EXPECT_EQ(parse({"---@event X Y -- note"}).event_detail, "Y");
  b = parse({"---@event X -- note"});
  EXPECT_EQ(b.event_name, "X");
  EXPECT_FALSE(b.event_detail);

  b = parse({"---@event UNIT", "---| \"UNIT_HEALTH\" -> unit: string", "---| 'UNIT_POWER' -> unit: string, type: string",
             "---| not quoted"});
  ASSERT_EQ(b.event_payloads.size(), 2u);
  EXPECT_EQ(b.event_payloads[1].key, "UNIT_POWER");
  EXPECT_EQ(b.event_payloads[1].line, 2u);

  // The event type falls back to "Event" when only a position is given. Position 0 is refused, as
  // for the other position tags.
  EXPECT_EQ(parse({"---@generates-events 2"}).generates_events, std::make_pair(std::string("Event"), ArgPosition{2}));
  EXPECT_EQ(parse({"---@generates-events 2 Message"}).generates_events,
            std::make_pair(std::string("Message"), ArgPosition{2}));
  EXPECT_FALSE(parse({"---@generates-events 0"}).generates_events);
}

TEST(TagParser, NarrowingTags) {
  EXPECT_EQ(parse({"---@type-narrows Frame"}).type_narrows_name, "Frame");
  // Names may hold bytes outside ASCII; these are the UTF-8 bytes of an accented word.
  EXPECT_EQ(parse({"---@type-narrows \xC3\xA9l\xC3\xA9ment"}).type_narrows_name, "\xC3\xA9l\xC3\xA9ment");
  // Two numbers select the argument form instead of the name form. Unlike the position tags, this
  // one accepts zero.
  EXPECT_EQ(parse({"---@type-narrows 1 2"}).type_narrows_args, std::make_pair(std::uint64_t{1}, std::uint64_t{2}));
  EXPECT_EQ(parse({"---@type-narrows 0 0"}).type_narrows_args, std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
  // The form needs both numbers: one alone gives no pair, and "--2" is a comment rather than a
  // second number.
  EXPECT_FALSE(parse({"---@type-narrows 1"}).type_narrows_args);
  EXPECT_FALSE(parse({"---@type-narrows 1 --2"}).type_narrows_args);

  // Each flavor is one bit: retail is 1 and classic is 2, giving 3 together. Names match without
  // regard to case.
  EXPECT_EQ(parse({"---@flavor-narrows retail, classic"}).flavor_narrows.bits(), 3);
  EXPECT_EQ(parse({"---@flavor-narrows Retail"}).flavor_narrows.bits(), 1);
  // Names must be separated by commas, and a single unknown name voids its whole line, so "retail,
  // wrath" gives 0 and not 1.
  EXPECT_EQ(parse({"---@flavor-narrows retail classic"}).flavor_narrows.bits(), 0);
  EXPECT_EQ(parse({"---@flavor-narrows retail, wrath"}).flavor_narrows.bits(), 0);
  // Separate lines are combined: retail gives 1 and forever gives 8, which makes 9.
  EXPECT_EQ(parse({"---@flavor-narrows retail", "---@flavor-narrows forever -- x"}).flavor_narrows.bits(), 9);

  auto b = parse({"---@builds-field 2 string"});
  ASSERT_TRUE(b.builds_field);
  EXPECT_EQ(b.builds_field->first, 2u);
  EXPECT_EQ(dump(b.builds_field->second), "S(string)");
  // Position and type are both required; neither half is stored alone.
  EXPECT_FALSE(parse({"---@builds-field 2"}).builds_field);
  EXPECT_FALSE(parse({"---@builds-field x string"}).builds_field);
}

TEST(TagParser, SecretTagsAndRecord) {
  auto b = parse({"---@secret-guard value accessible"});
  ASSERT_TRUE(b.secret_guard);
  EXPECT_EQ(b.secret_guard->kind, core::SecretGuardKind::Accessible);
  // The guard needs a parameter and a known kind. A missing or unknown kind leaves it unset rather
  // than defaulting.
  EXPECT_FALSE(parse({"---@secret-guard value"}).secret_guard);
  EXPECT_FALSE(parse({"---@secret-guard value sometimes"}).secret_guard);

  // `@secret-unless` needs at least one value after its first word, so the second line is dropped
  // without disturbing the first. The `@secret-when` detail keeps its blanks, and aspects add up
  // over lines.
  b = parse({"---@secret-unless unit player target", "---@secret-unless lonely", "---@secret-when InCombat detail text",
             "---@secret-aspect a b", "---@secret-aspect c"});
  ASSERT_TRUE(b.secret_unless);
  EXPECT_EQ(b.secret_unless->values, (std::vector<std::string>{"player", "target"}));
  ASSERT_EQ(b.secret_when.size(), 1u);
  EXPECT_EQ(b.secret_when[0].detail, "detail text");
  EXPECT_EQ(b.secret_aspects, (std::vector<std::string>{"a", "b", "c"}));

  // No secret tag: no record, whatever else the block says.
  EXPECT_FALSE(build_secret_meta(parse({"---@param x string", "---@return number"})));
  auto meta = build_secret_meta(parse({"---@secret-aspect Cooldown"}));
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->aspects, std::vector<std::string>{"Cooldown"});
  EXPECT_FALSE(meta->guard);
  EXPECT_TRUE(meta->when.empty());
  // A block holds one guard, so the second tag replaces both the parameter and the kind of the
  // first.
  auto guarded = build_secret_meta(parse({"---@secret-guard a is-secret", "---@secret-guard b any-secret"}));
  ASSERT_TRUE(guarded);
  EXPECT_EQ(guarded->guard->param, "b");
  EXPECT_EQ(guarded->guard->kind, core::SecretGuardKind::AnySecret);
}

TEST(TagParser, MalformedLinesNeverCrash) {
  // The lines stop in the middle of brackets, quotes and lists, and some hold broken UTF-8.
  const char* lines[] = {
      "---@param", "---@param ?", "---@return (", "---@return ((((", "---@return | (", "---@class <", "---@class A<",
      "---@class A : ,", "---@alias <>", "---@alias A<", "---@field [", "---@type ,,,", "---@event \"", "---@event E \"",
      "---@event E ''", "---@generic :", "---@builds-field 1 --", "---@flavor-narrows ,", "---@secret-args",
      "---@secret-clears ((", "---@secret-satisfies", "---@secret-precondition", "---@secret-restriction-guard ==",
      "---|", "---| (", "---@return (a) | ( ", "\xff\xfe@class \xc3", "---@class A\xe2\x80",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    // The row in the middle meets whatever continuation state the bad line left behind, and the
    // repeated line then meets the state after that row.
    std::vector<std::string_view> v{line, "---| (x)", line};
    AnnotationBlock b = parse_annotation_lines(v);
    // What the bad text should mean is left open; only the rules that users of a block rely on are
    // checked: parallel return lists, and names that are either unset or not empty.
    EXPECT_EQ(b.return_types.size(), b.return_names.size());
    if (b.type_name) {
      EXPECT_FALSE(b.type_name->empty());
    }
    if (b.alias) {
      EXPECT_FALSE(b.alias->first.empty());
    }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
