// The element-name table of UI XML widgets: every key, its widget type, and near misses.
#include "engine/xml_scan/frames/widget_types.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvane::engine::xml_scan {
namespace {

// Checks the lookup from a UI XML element name to its widget type against a hand-written table of
// pairs. One test walks the table and asks widget_type_for_element for each key; the other feeds
// it names that resemble keys and expects no value. The rows are the expected data for the first
// test alone, so the near misses have to be kept out of them by hand.
struct WidgetRow {
  const char* element;
  const char* widget;
};

// The first 57 rows map an element to a type of the same name, ordered by name length. The other
// 28, from AuraButton on, are aliases grouped by the type they resolve to, such as ButtonText to
// FontString.
constexpr WidgetRow kWidgetRows[] = {
    {"Line", "Line"},
    {"Path", "Path"},
    {"Alpha", "Alpha"},
    {"Frame", "Frame"},
    {"Model", "Model"},
    {"Scale", "Scale"},
    {"Button", "Button"},
    {"Slider", "Slider"},
    {"Browser", "Browser"},
    {"EditBox", "EditBox"},
    {"Minimap", "Minimap"},
    {"Texture", "Texture"},
    {"Checkout", "Checkout"},
    {"Cooldown", "Cooldown"},
    {"FlipBook", "FlipBook"},
    {"MapScene", "MapScene"},
    {"ModelFFX", "ModelFFX"},
    {"Rotation", "Rotation"},
    {"Animation", "Animation"},
    {"LineScale", "LineScale"},
    {"StatusBar", "StatusBar"},
    {"EventFrame", "EventFrame"},
    {"FontString", "FontString"},
    {"ItemButton", "ItemButton"},
    {"ModelScene", "ModelScene"},
    {"MovieFrame", "MovieFrame"},
    {"SimpleHTML", "SimpleHTML"},
    {"WorldFrame", "WorldFrame"},
    {"CheckButton", "CheckButton"},
    {"ColorSelect", "ColorSelect"},
    {"EventButton", "EventButton"},
    {"GameTooltip", "GameTooltip"},
    {"MaskTexture", "MaskTexture"},
    {"PlayerModel", "PlayerModel"},
    {"ScrollFrame", "ScrollFrame"},
    {"TabardModel", "TabardModel"},
    {"Translation", "Translation"},
    {"VertexColor", "VertexColor"},
    {"DressUpModel", "DressUpModel"},
    {"EventEditBox", "EventEditBox"},
    {"MessageFrame", "MessageFrame"},
    {"FogOfWarFrame", "FogOfWarFrame"},
    {"QuestPOIFrame", "QuestPOIFrame"},
    {"AnimationGroup", "AnimationGroup"},
    {"CinematicModel", "CinematicModel"},
    {"DropdownButton", "DropdownButton"},
    {"OffScreenFrame", "OffScreenFrame"},
    {"LineTranslation", "LineTranslation"},
    {"EventScrollFrame", "EventScrollFrame"},
    {"ScenarioPOIFrame", "ScenarioPOIFrame"},
    {"UnitPositionFrame", "UnitPositionFrame"},
    {"ContainedAlertFrame", "ContainedAlertFrame"},
    {"DropDownToggleButton", "DropDownToggleButton"},
    {"ScrollingMessageFrame", "ScrollingMessageFrame"},
    {"UIThemeContainerFrame", "UIThemeContainerFrame"},
    {"ArchaeologyDigSiteFrame", "ArchaeologyDigSiteFrame"},
    {"TextureCoordTranslation", "TextureCoordTranslation"},
    {"AuraButton", "Button"},
    {"FontFamily", "Font"},
    {"ButtonText", "FontString"},
    {"FontStringHeader1", "FontString"},
    {"FontStringHeader2", "FontString"},
    {"FontStringHeader3", "FontString"},
    {"POIFrame", "Frame"},
    {"TestFrame", "Frame"},
    {"AuraContainer", "Frame"},
    {"TaxiRouteFrame", "Frame"},
    {"UiCamera", "Model"},
    {"BarTexture", "Texture"},
    {"EdgeTexture", "Texture"},
    {"BlingTexture", "Texture"},
    {"SwipeTexture", "Texture"},
    {"ThumbTexture", "Texture"},
    {"NormalTexture", "Texture"},
    {"PushedTexture", "Texture"},
    {"CheckedTexture", "Texture"},
    {"DisabledTexture", "Texture"},
    {"HighlightTexture", "Texture"},
    {"ColorAlphaTexture", "Texture"},
    {"ColorValueTexture", "Texture"},
    {"ColorWheelTexture", "Texture"},
    {"ColorAlphaThumbTexture", "Texture"},
    {"ColorValueThumbTexture", "Texture"},
    {"ColorWheelThumbTexture", "Texture"},
    {"DisabledCheckedTexture", "Texture"},
};

TEST(WidgetTypes, EveryKeyAndItsType) {
  std::set<std::string> keys;
  for (const auto& row : kWidgetRows) {
    // The set exists for the count below: a row pasted twice would pass its lookup both times, but
    // adds one key.
    keys.insert(row.element);
    // The expected side is wrapped in an optional so that an unknown element compares unequal and
    // is reported by name, with no dereference of an empty result.
    EXPECT_EQ(widget_type_for_element(row.element), std::optional<std::string_view>(row.widget)) << row.element;
  }
  // Adding or removing a row means changing this number too; with 85 rows, one duplicate would
  // leave 84 keys.
  EXPECT_EQ(keys.size(), 85u);
}

TEST(WidgetTypes, NearMissesAreNoWidgets) {
  // Matching is exact in case, length and last letter. Font is the type FontFamily maps to but no
  // key itself, and the Dropdown and DropDown spellings each belong to one key only.
  const char* misses[] = {"frame", "FRAME", "Font", "Frame ", " Frame", "ui:Frame", "Frames", "Fram", "", "Lin",
                          "DropDownButton", "DropdownToggleButton", "TextureCoordTranslationX", "KeyValue", "OnLoad",
                          "Scripts", "Layers", "Texturf"};
  for (const char* name : misses) EXPECT_EQ(widget_type_for_element(name), std::nullopt) << name;
  // The explicit length 6 keeps the NUL in the view; built from a plain char pointer, it would end
  // at five characters and match Frame.
  EXPECT_EQ(widget_type_for_element(std::string_view("Frame\0", 6)), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::xml_scan
