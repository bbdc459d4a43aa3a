// Loading plug-ins.
#include "server/plugins/load_plugins.hpp"

#include <optional>
#include <variant>

#include "platform/log.hpp"
#include "server/plugins/failure_text.hpp"
#include "server/plugins/plugin_file.hpp"
#include "server/plugins/sandbox/log_text.hpp"

namespace orvane::server::plugins {

namespace {

// The plug-in or the failure's message.
std::variant<LoadedPlugin, std::string> load_one_plugin(const std::filesystem::path& path,
                                                       const engine::config::ConfigSet& configs) {
  // The file is read before a sandbox is created, so an unreadable path costs no interpreter.
  auto bytes = read_plugin_file(path, configs);
  if (!bytes.ok()) return bytes.failure().message;
  auto created = Sandbox::create();
  if (!created.ok()) return created.failure().message;
  std::unique_ptr<Sandbox> sandbox = std::move(created).value();
  LoadOutcome outcome = sandbox->load_plugin(*bytes, path.string());
  if (auto* contract = std::get_if<NotAPlugin>(&outcome)) return contract->message;
  // This text can be of any length, so it is cut: 5000 ASCII bytes become the first 2048 and a
  // note of 2952 more.
  if (auto* failed = std::get_if<Failed>(&outcome)) return failure_text(failed->text);
  auto& loaded = std::get<Loaded>(outcome);
  if (loaded.code.empty()) return std::string("'code' must not be empty");
  // Counts bytes, not characters: a code of 64 bytes passes and one of 65 is refused.
  if (loaded.code.size() > kMaxPluginCodeBytes) return std::string("'code' must be at most 64 bytes");
  // The run reference is used with the sandbox that loaded it, so both move into the same plug-in.
  return LoadedPlugin(std::move(loaded.code), path, std::move(sandbox), std::move(loaded.run));
}

}  // namespace

std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>& paths,
                                       const engine::config::ConfigSet& configs, bool log) {
  std::vector<LoadedPlugin> out;
  for (const auto& path : paths) {
    auto result = load_one_plugin(path, configs);
    if (auto* plugin = std::get_if<LoadedPlugin>(&result)) {
      if (log) {
        // Logged before the move below, which would leave the code unspecified. Control bytes are
        // escaped because a code or path may contain a line break.
        platform::log_info(kPluginsLogTarget, "{}",
                           escape_control_bytes("loaded plugin '" + plugin->code + "' from " + path.string()));
      }
      // Keeps the order of the paths; a failed file leaves no gap or placeholder, so indices need
      // not match those of the input.
      out.push_back(std::move(*plugin));
    } else if (log) {
      platform::log_warn(kPluginsLogTarget, "{}",
                         escape_control_bytes("failed to load plugin " + path.string() + ": " +
                                              std::get<std::string>(result)));
    }
  }
  return out;
}

std::vector<std::string_view> plugin_codes(const std::vector<LoadedPlugin>& loaded) {
  std::vector<std::string_view> out;
  out.reserve(loaded.size());
  // These views point into the plug-ins' own strings, so the list must outlive them and not be
  // changed or reallocated while they are in use. Equal codes are not merged.
  for (const auto& plugin : loaded) out.push_back(plugin.code);
  return out;
}

}  // namespace orvane::server::plugins
