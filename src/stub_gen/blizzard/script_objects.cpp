// The map from documented script objects to widget classes, and the vendor stubs' widget methods.
#include "stub_gen/blizzard/script_objects.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "platform/regex.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"

namespace orvane::stub_gen {

namespace {

// Links documented script objects to widget classes through a fixed table and works out which
// widget methods are new. Harvesting scans the stub folders once into a set of (class, method)
// pairs, and is_new_widget_method then answers lookups against that set. Objects are found by an
// exact, case-sensitive scan of the rows, so a newly documented object is ignored until it gets a
// row here. The array size must grow with the rows: too many rows do not compile, while too few
// would leave empty ones at the end.
constexpr std::array<ScriptObjectClass, 74> script_object_class_rows{{
    {"SimpleObjectAPI", "Object"},
    {"SimpleFrameScriptObjectAPI", "FrameScriptObject"},
    {"SimpleRegionAPI", "Region"},
    {"SimpleScriptRegionAPI", "ScriptRegion"},
    {"SimpleScriptRegionResizingAPI", "ScriptRegionResizing"},
    {"SimpleAnimatableObjectAPI", "AnimatableObject"},
    {"SimpleTextureBaseAPI", "TextureBase"},
    {"FrameAPIBlob", "Blob"},
    {"FrameAPICharacterModelBase", "CharacterModelBase"},
    {"FrameAPIModelSceneFrameActorBase", "ModelSceneActorBase"},
    {"FrameAPITabardModelBase", "TabardModelBase"},
    {"SimpleFontAPI", "Font"},
    {"SimpleFontStringAPI", "FontString"},
    {"SimpleTextureAPI", "Texture"},
    {"SimpleMaskTextureAPI", "MaskTexture"},
    {"SimpleLineAPI", "Line"},
    {"SimpleAnimAPI", "Animation"},
    {"SimpleAnimGroupAPI", "AnimationGroup"},
    {"SimpleAnimAlphaAPI", "Alpha"},
    {"SimpleAnimFlipBookAPI", "FlipBook"},
    {"SimpleAnimPathAPI", "Path"},
    {"SimpleAnimRotationAPI", "Rotation"},
    {"SimpleAnimScaleAPI", "Scale"},
    {"SimpleAnimScaleLineAPI", "LineScale"},
    {"SimpleAnimTextureCoordTranslationAPI", "TextureCoordTranslation"},
    {"SimpleAnimTranslationAPI", "Translation"},
    {"SimpleAnimTranslationLineAPI", "LineTranslation"},
    {"SimpleAnimVertexColorAPI", "VertexColor"},
    {"SimpleControlPointAPI", "ControlPoint"},
    {"SimpleFrameAPI", "Frame"},
    {"SimpleButtonAPI", "Button"},
    {"SimpleCheckboxAPI", "CheckButton"},
    {"SimpleEditBoxAPI", "EditBox"},
    {"SimpleHTMLAPI", "SimpleHTML"},
    {"SimpleMessageFrameAPI", "MessageFrame"},
    {"SimpleModelAPI", "Model"},
    {"SimpleMovieAPI", "MovieFrame"},
    {"SimpleScrollFrameAPI", "ScrollFrame"},
    {"SimpleSliderAPI", "Slider"},
    {"SimpleStatusBarAPI", "StatusBar"},
    {"SimpleColorSelectAPI", "ColorSelect"},
    {"FrameAPICooldown", "Cooldown"},
    {"FrameAPITooltip", "GameTooltip"},
    {"FrameAPINamePlate", "NamePlateFrame"},
    {"FrameAPIModelSceneFrame", "ModelScene"},
    {"FrameAPIModelSceneFrameActor", "ModelSceneActor"},
    {"FrameAPICinematicModel", "CinematicModel"},
    {"FrameAPIDressUpModel", "DressUpModel"},
    {"FrameAPITabardModel", "TabardModel"},
    {"FrameAPIFogOfWarFrame", "FogOfWarFrame"},
    {"FrameAPIUnitPositionFrame", "UnitPositionFrame"},
    {"FrameAPIArchaeologyDigSiteFrame", "ArchaeologyDigSiteFrame"},
    {"FrameAPIQuestPOI", "QuestPOIFrame"},
    {"FrameAPIScenarioPOI", "ScenarioPOIFrame"},
    {"MinimapFrameAPI", "Minimap"},
    {"LuaCurveObjectBaseAPI", "CurveObjectBase"},
    {"LuaCurveObjectAPI", "CurveObject"},
    {"LuaColorCurveObjectAPI", "ColorCurveObject"},
    {"LuaDurationObjectAPI", "DurationObject"},
    {"HousingCatalogSearcherAPI", "HousingCatalogSearcher"},
    {"HousingFixturePointFrameAPI", "HousingFixturePointFrame"},
    {"HousingLayoutPinFrameAPI", "HousingLayoutPinFrame"},
    {"UnitHealPredictionCalculatorAPI", "UnitHealPredictionCalculator"},
    {"AbbreviateConfigAPI", "AbbreviateConfig"},
    {"AbbreviatedNumberFormatterAPI", "AbbreviatedNumberFormatter"},
    {"NumericFormatterAPI", "NumericFormatter"},
    {"NumericRuleFormatterAPI", "NumericRuleFormatter"},
    {"SecondsFormatterAPI", "SecondsFormatter"},
    {"SimpleBrowserAPI", "Browser"},
    {"SimpleMapSceneAPI", "MapScene"},
    {"SimpleModelFFXAPI", "ModelFFX"},
    {"SimpleOffScreenFrameAPI", "OffScreenFrame"},
    {"FrameAPISimpleCheckout", "Checkout"},
    {"PingPinFrameAPI", "PingPinFrame"},
}};

}  // namespace

// The span refers to an array with static storage, so it stays valid for the whole run. Its
// initializer is a constant expression, so it is also ready before any dynamic initialization in
// other source files. The extern declaration in the header gives this const object external
// linkage.
const std::span<const ScriptObjectClass> SCRIPT_OBJECT_CLASSES{script_object_class_rows};

// The method names returned are views into `object`, which must therefore outlive the result; the
// class name points into the static table.
std::optional<std::pair<std::string_view, std::vector<std::string_view>>> script_object_widget_methods(
    const ApiScriptObject& object) {
  auto row = std::find_if(SCRIPT_OBJECT_CLASSES.begin(), SCRIPT_OBJECT_CLASSES.end(),
                          [&](const ScriptObjectClass& c) { return c.api_name == object.Name; });
  // Nothing means that the object has no row, which differs from a mapped object without methods:
  // that one gives its class and an empty list.
  if (row == SCRIPT_OBJECT_CLASSES.end()) return std::nullopt;
  std::vector<std::string_view> methods;
  methods.reserve(object.methods.size());
  for (const ApiFunction& method : object.methods) methods.emplace_back(method.Name);
  return std::pair{row->widget_class, std::move(methods)};
}

// Only the exact pair counts and inheritance is not followed. A method defined for Frame alone is
// still new for Button.
bool is_new_widget_method(const MethodDefinitions& existing_methods, std::string_view widget_class,
                          const ApiFunction& method) {
  return !existing_methods.contains({std::string(widget_class), method.Name});
}

MethodDefinitions harvest_method_definitions(const std::vector<std::filesystem::path>& folders) {
  // The colon is required, so "function Frame:Show() end" gives (Frame, Show), while a function
  // declared with a dot is not collected.
  static const platform::Regex definition(R"re(^function (\w+):(\w+)\()re");
  MethodDefinitions methods;
  // Declared outside the loops so that its buffer can be reused from file to file.
  std::string text;
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    // A missing folder is passed over without an exception, and the others are still read.
    if (!std::filesystem::is_directory(folder, error)) continue;
    std::vector<std::filesystem::path> files;
    collect_lua_files(folder, files);
    for (const std::filesystem::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      if (!in) continue;
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // The text is checked as a whole before it is split, so a file with invalid UTF-8 adds none
      // of its methods.
      if (in.bad() || !platform::is_valid_utf8(text)) continue;
      for (std::string_view line : split_text_lines(text)) {
        // A cheap prefix test spares most lines the regular expression. It cannot lose a match,
        // because the pattern is anchored to the same prefix; indented and local functions fail
        // both.
        if (!line.starts_with("function ")) continue;
        if (auto match = definition.find(line)) {
          // Both groups take part in every match and so hold a value. They are copied into strings
          // because `text` is overwritten by the next file, and a repeated definition leaves the
          // set unchanged.
          methods.emplace(std::string(*match->group(1)), std::string(*match->group(2)));
        }
      }
    }
  }
  return methods;
}

}  // namespace orvane::stub_gen
