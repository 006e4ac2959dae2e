#pragma once
// Product name and version string shown to the player and reported to services.
namespace engine {
inline constexpr const char* kProductName = "People Wheel";
inline constexpr const char* kVersion = "1.0.0";
} // namespace engine
