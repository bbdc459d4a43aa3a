// LoadedPlugin: one plug-in file that loaded, with its own interpreter; the list of them is
// built once and afterwards only read, except for the failure count and the crashed flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/plugins/lua/lua_ref.hpp"
#include "server/plugins/sandbox/sandbox.hpp"

namespace orvane::server::plugins {

// Consecutive failures at which a plug-in is disabled for the life of its list.
inline constexpr std::uint64_t kFailuresBeforeDisabled = 5;

struct LoadedPlugin {
  LoadedPlugin(std::string code_text, std::filesystem::path file, std::unique_ptr<Sandbox> own_sandbox, LuaRef run_ref)
      : code(std::move(code_text)), path(std::move(file)), sandbox(std::move(own_sandbox)), run(std::move(run_ref)) {}
  LoadedPlugin(LoadedPlugin&& other) noexcept
      : code(std::move(other.code)),
        path(std::move(other.path)),
        sandbox(std::move(other.sandbox)),
        run(std::move(other.run)),
        failures(other.failures.load(std::memory_order_relaxed)) {}
  LoadedPlugin& operator=(LoadedPlugin&& other) noexcept {
    run = LuaRef();
    code = std::move(other.code);
    path = std::move(other.path);
    sandbox = std::move(other.sandbox);
    run = std::move(other.run);
    failures.store(other.failures.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  bool disabled() const { return failures.load(std::memory_order_relaxed) >= kFailuresBeforeDisabled; }

  // 1 to 64 bytes: the code of every report and the plug-in's name in log lines.
  std::string code;
  // As the configuration's list gave it.
  std::filesystem::path path;
  std::unique_ptr<Sandbox> sandbox;
  // Declared after the sandbox so that it is released first.
  LuaRef run;
  // Counted through a shared list: one plug-in never runs on two threads at once.
  mutable std::atomic<std::uint64_t> failures{0};
};

}  // namespace orvane::server::plugins
