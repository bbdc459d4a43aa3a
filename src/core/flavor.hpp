// Game flavors: the FlavorSet bit set and the text tables that name flavors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::core {

// A group of game clients. Only the four low bits are ever set.
class FlavorSet {
 public:
  constexpr FlavorSet() noexcept = default;
  constexpr explicit FlavorSet(std::uint8_t bits) noexcept : bits_(static_cast<std::uint8_t>(bits & 0x0F)) {}

  static constexpr FlavorSet none() noexcept { return FlavorSet(0); }
  static constexpr FlavorSet retail() noexcept { return FlavorSet(1); }
  static constexpr FlavorSet classic() noexcept { return FlavorSet(2); }
  static constexpr FlavorSet classic_era() noexcept { return FlavorSet(4); }
  static constexpr FlavorSet forever() noexcept { return FlavorSet(8); }
  static constexpr FlavorSet all() noexcept { return FlavorSet(15); }

  constexpr std::uint8_t bits() const noexcept { return bits_; }
  constexpr bool empty() const noexcept { return bits_ == 0; }
  constexpr bool contains(FlavorSet other) const noexcept { return (bits_ & other.bits_) == other.bits_; }
  constexpr bool intersects(FlavorSet other) const noexcept { return (bits_ & other.bits_) != 0; }

  constexpr FlavorSet operator|(FlavorSet o) const noexcept { return FlavorSet(bits_ | o.bits_); }
  constexpr FlavorSet operator&(FlavorSet o) const noexcept { return FlavorSet(bits_ & o.bits_); }
  constexpr FlavorSet operator~() const noexcept { return FlavorSet(static_cast<std::uint8_t>(~bits_)); }
  constexpr FlavorSet& operator|=(FlavorSet o) noexcept { bits_ |= o.bits_; return *this; }
  constexpr FlavorSet& operator&=(FlavorSet o) noexcept { bits_ &= o.bits_; return *this; }
  friend constexpr bool operator==(FlavorSet, FlavorSet) noexcept = default;

  // "Retail, Classic Era": display names in table order, joined by ", ".
  std::string display_names() const;
  // Inverse of display_names; any unknown or empty piece gives nothing.
  static std::optional<FlavorSet> parse_display_names(std::string_view text);

 private:
  std::uint8_t bits_ = 0;
};

namespace flavor {

struct DisplayEntry {
  FlavorSet flavor;
  std::string_view name;
};
// Retail, Classic, Classic Era, Forever: the order of every display.
std::span<const DisplayEntry> display_table() noexcept;

// "retail"/"mainline", "classic", "classic_era", "forever"; trimmed, ASCII case-insensitive.
std::optional<FlavorSet> parse_config_flavor(std::string_view name);

// The game types of the family "mainline" or "classic" (ASCII case-insensitive, untrimmed).
std::optional<std::span<const std::string_view>> family_game_types(std::string_view name);

// Case-insensitive comparison where "forever" stands for "camelot".
bool game_types_equal(std::string_view a, std::string_view b);

// The flavors of one game type or family name (trimmed, case-insensitive).
std::optional<FlavorSet> flavors_of_game_type(std::string_view name);

// The flavors an AllowLoadGameType list lets an add-on load in.
FlavorSet parse_allowed_game_types(std::string_view list);

// The flavors whose game types the list names completely (ExcludeLoadGameType).
FlavorSet parse_load_game_types(std::string_view list);

// The flavors that `names` name completely, skipping absent names, family
// names and names equal to `leave_out`.
FlavorSet covered_flavors(std::span<const std::optional<std::string>> names, std::string_view leave_out);
FlavorSet covered_flavors(std::span<const std::optional<std::string_view>> names, std::string_view leave_out);

// The TOC file-name suffix table; exact case, untrimmed.
std::optional<FlavorSet> flavors_of_toc_suffix(std::string_view suffix);

// "Interface" or "Interface-<something>", ASCII case-insensitive.
bool is_interface_key(std::string_view key);

// The flavor of one interface version by range.
FlavorSet flavor_of_interface_version(std::uint32_t version) noexcept;

// Union of the flavors of the comma-separated interface versions; unreadable pieces are ignored.
FlavorSet flavors_of_interface_versions(std::string_view value);

}  // namespace flavor
}  // namespace orvane::core
