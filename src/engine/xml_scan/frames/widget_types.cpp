// The element-name table: a dispatch on length, then fixed comparisons.
#include "engine/xml_scan/frames/widget_types.hpp"

namespace orvane::engine::xml_scan {
namespace {

// One table row: the tag name as written in the XML, and the widget type the scanner uses as the
// frame's kind. The two differ where a tag is only a role or variant of another widget.
struct WidgetKey {
  std::string_view element;
  std::string_view widget;
};

// Per length, the keys of that length; the string data are constants of the program.
constexpr WidgetKey kWidgetKeys4[] = {
    {"Line", "Line"},
    {"Path", "Path"},
};
// Each key must be exactly as long as its table's number says. The lookup picks the table by the
// length of the name, so a key in the wrong table would never match.
constexpr WidgetKey kWidgetKeys5[] = {
    {"Alpha", "Alpha"},
    {"Frame", "Frame"},
    {"Model", "Model"},
    {"Scale", "Scale"},
};
constexpr WidgetKey kWidgetKeys6[] = {
    {"Button", "Button"},
    {"Slider", "Slider"},
};
constexpr WidgetKey kWidgetKeys7[] = {
    {"Browser", "Browser"},
    {"EditBox", "EditBox"},
    {"Minimap", "Minimap"},
    {"Texture", "Texture"},
};
// The first table with differing columns: a POIFrame is recorded as a plain Frame and a UiCamera
// as a Model, so classes built from them get those kinds as parent.
constexpr WidgetKey kWidgetKeys8[] = {
    {"Checkout", "Checkout"},
    {"Cooldown", "Cooldown"},
    {"FlipBook", "FlipBook"},
    {"MapScene", "MapScene"},
    {"ModelFFX", "ModelFFX"},
    {"POIFrame", "Frame"},
    {"Rotation", "Rotation"},
    {"UiCamera", "Model"},
};
constexpr WidgetKey kWidgetKeys9[] = {
    {"Animation", "Animation"},
    {"LineScale", "LineScale"},
    {"StatusBar", "StatusBar"},
    {"TestFrame", "Frame"},
};
// ButtonText shows the effect of a mapping: the element is handled as a FontString, and its own
// tag name is not kept in the frame's kind.
constexpr WidgetKey kWidgetKeys10[] = {
    {"AuraButton", "Button"},
    {"BarTexture", "Texture"},
    {"ButtonText", "FontString"},
    {"EventFrame", "EventFrame"},
    {"FontFamily", "Font"},
    {"FontString", "FontString"},
    {"ItemButton", "ItemButton"},
    {"ModelScene", "ModelScene"},
    {"MovieFrame", "MovieFrame"},
    {"SimpleHTML", "SimpleHTML"},
    {"WorldFrame", "WorldFrame"},
};
constexpr WidgetKey kWidgetKeys11[] = {
    {"CheckButton", "CheckButton"},
    {"ColorSelect", "ColorSelect"},
    {"EdgeTexture", "Texture"},
    {"EventButton", "EventButton"},
    {"GameTooltip", "GameTooltip"},
    {"MaskTexture", "MaskTexture"},
    {"PlayerModel", "PlayerModel"},
    {"ScrollFrame", "ScrollFrame"},
    {"TabardModel", "TabardModel"},
    {"Translation", "Translation"},
    {"VertexColor", "VertexColor"},
};
constexpr WidgetKey kWidgetKeys12[] = {
    {"BlingTexture", "Texture"},
    {"DressUpModel", "DressUpModel"},
    {"EventEditBox", "EventEditBox"},
    {"MessageFrame", "MessageFrame"},
    {"SwipeTexture", "Texture"},
    {"ThumbTexture", "Texture"},
};
// NormalTexture and PushedTexture, like the other texture roles in these tables, share the kind
// Texture.
constexpr WidgetKey kWidgetKeys13[] = {
    {"AuraContainer", "Frame"},
    {"FogOfWarFrame", "FogOfWarFrame"},
    {"NormalTexture", "Texture"},
    {"PushedTexture", "Texture"},
    {"QuestPOIFrame", "QuestPOIFrame"},
};
constexpr WidgetKey kWidgetKeys14[] = {
    {"AnimationGroup", "AnimationGroup"},
    {"CheckedTexture", "Texture"},
    {"CinematicModel", "CinematicModel"},
    {"DropdownButton", "DropdownButton"},
    {"OffScreenFrame", "OffScreenFrame"},
    {"TaxiRouteFrame", "Frame"},
};
constexpr WidgetKey kWidgetKeys15[] = {
    {"DisabledTexture", "Texture"},
    {"LineTranslation", "LineTranslation"},
};
constexpr WidgetKey kWidgetKeys16[] = {
    {"EventScrollFrame", "EventScrollFrame"},
    {"HighlightTexture", "Texture"},
    {"ScenarioPOIFrame", "ScenarioPOIFrame"},
};
// The three numbered header tags all become FontString.
constexpr WidgetKey kWidgetKeys17[] = {
    {"ColorAlphaTexture", "Texture"},
    {"ColorValueTexture", "Texture"},
    {"ColorWheelTexture", "Texture"},
    {"FontStringHeader1", "FontString"},
    {"FontStringHeader2", "FontString"},
    {"FontStringHeader3", "FontString"},
    {"UnitPositionFrame", "UnitPositionFrame"},
};
// No name has 18 letters, so there is no table between 17 and 19. Adding one takes both a new
// array and a new case in the switch below.
constexpr WidgetKey kWidgetKeys19[] = {
    {"ContainedAlertFrame", "ContainedAlertFrame"},
};
constexpr WidgetKey kWidgetKeys20[] = {
    {"DropDownToggleButton", "DropDownToggleButton"},
};
constexpr WidgetKey kWidgetKeys21[] = {
    {"ScrollingMessageFrame", "ScrollingMessageFrame"},
    {"UIThemeContainerFrame", "UIThemeContainerFrame"},
};
constexpr WidgetKey kWidgetKeys22[] = {
    {"ColorAlphaThumbTexture", "Texture"},
    {"ColorValueThumbTexture", "Texture"},
    {"ColorWheelThumbTexture", "Texture"},
    {"DisabledCheckedTexture", "Texture"},
};
constexpr WidgetKey kWidgetKeys23[] = {
    {"ArchaeologyDigSiteFrame", "ArchaeologyDigSiteFrame"},
    {"TextureCoordTranslation", "TextureCoordTranslation"},
};

// The array size is deduced, so a row can be added without changing a count. Rows are compared in
// order and the first match wins; within a table the order has no other effect.
template <std::size_t N>
std::optional<std::string_view> find_widget_key(const WidgetKey (&keys)[N], std::string_view name) {
  for (const WidgetKey& k : keys) {
    // An exact, case-sensitive comparison: "button" is not found and is treated as a plain element
    // unless an intrinsic has that name.
    if (k.element == name) return k.widget;
  }
  return std::nullopt;
}

}  // namespace

// The result refers to string constants of the program and not to the name passed in, so it stays
// valid after that text is gone.
std::optional<std::string_view> widget_type_for_element(std::string_view name) {
  // Only names of the same length are compared. "Frame" has 5 letters and is checked against at
  // most four keys, while a tag of 3 or 30 letters is compared with none.
  switch (name.size()) {
    case 4: return find_widget_key(kWidgetKeys4, name);
    case 5: return find_widget_key(kWidgetKeys5, name);
    case 6: return find_widget_key(kWidgetKeys6, name);
    case 7: return find_widget_key(kWidgetKeys7, name);
    case 8: return find_widget_key(kWidgetKeys8, name);
    case 9: return find_widget_key(kWidgetKeys9, name);
    case 10: return find_widget_key(kWidgetKeys10, name);
    case 11: return find_widget_key(kWidgetKeys11, name);
    case 12: return find_widget_key(kWidgetKeys12, name);
    case 13: return find_widget_key(kWidgetKeys13, name);
    case 14: return find_widget_key(kWidgetKeys14, name);
    case 15: return find_widget_key(kWidgetKeys15, name);
    case 16: return find_widget_key(kWidgetKeys16, name);
    case 17: return find_widget_key(kWidgetKeys17, name);
    case 19: return find_widget_key(kWidgetKeys19, name);
    case 20: return find_widget_key(kWidgetKeys20, name);
    case 21: return find_widget_key(kWidgetKeys21, name);
    case 22: return find_widget_key(kWidgetKeys22, name);
    case 23: return find_widget_key(kWidgetKeys23, name);
    // Not an error: element_kind passes the empty result on, and the scan then keeps the element
    // as a plain one that gets no records of its own.
    default: return std::nullopt;
  }
}

}  // namespace orvane::engine::xml_scan
