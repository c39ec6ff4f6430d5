#pragma once

#include "agents/AgentSource.h"
#include "model/SettingKey.h"

#include <cstdint>
#include <string>
#include <string_view>

// Every setting the program keeps, with its kind and the value it reads as when missing. The names
// and kinds are those of the settings files earlier versions wrote, which must read the same.
namespace orvane::Settings {

// What the panel shows and when.
inline constexpr SettingKey<double> backgroundOpacity {"backgroundOpacity", 0.9};
inline constexpr SettingKey<bool> showTodayPeakSpeed {"showTodayPeakSpeed", true};
inline constexpr SettingKey<bool> followsWindow {"followsWindow", true};
inline constexpr SettingKey<bool> onlyForeground {"onlyForeground", true};
// An InterfaceLanguage's raw value; anything unrecognised follows the system.
inline constexpr SettingKey<std::string> interfaceLanguage {"interfaceLanguage", "system"};

// Where the panel was dropped last, as PanelOrigin's text.
inline constexpr SettingKey<std::string> panelOrigin {"panelOrigin"};
// How the panel docks beside its host window: a DockEdge's raw value, and where along that edge.
inline constexpr SettingKey<std::string> dockEdge {"dockEdge", "right"};
inline constexpr SettingKey<double> dockAlignment {"dockAlignment", 0.15};
inline constexpr SettingKey<double> dockTopAlignment {"dockTopAlignment"};
// The window followed last, looked for again at the next launch.
inline constexpr SettingKey<std::uint32_t> attachedWindowID {"attachedWindowID"};
inline constexpr SettingKey<std::int32_t> attachedProcessID {"attachedProcessID"};
inline constexpr SettingKey<std::string> attachedBundle {"attachedBundle"};

// Set once the former product's settings were looked at, whether or not any were copied.
inline constexpr SettingKey<bool> migrated {"migratedFromHalvora", false};
// Written by earlier versions; read only when the current key holds nothing usable.
inline constexpr SettingKey<std::string> surface {"surface"};
inline constexpr std::string_view transparentSurface = "transparent";
inline constexpr SettingKey<bool> onlyWithCodex {"onlyWithCodex", true};

// The project chosen for an agent's records; none chosen follows the viewed project. Codex's keeps
// the name of the versions that metered Codex alone, every other agent's is "project.<raw value>".
inline constexpr SettingKey<std::string> codexProject {"project"};
SettingKey<std::string> project(AgentSource source);

} // namespace orvane::Settings
