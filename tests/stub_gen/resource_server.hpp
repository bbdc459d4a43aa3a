// A loopback server that answers resource files at four made-up branch commits, with
// the sources and quick-retry settings that point the downloads at it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "stub_gen/sources/git.hpp"
#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/stub_sources.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"

namespace orvane::stub_gen::test_resources {

struct ResourceServer {
  stand_ins::LoopbackHttpServer server;
  StubSources sources;
  BranchCommits commits;
  HttpSettings settings;
  std::mutex waits_mutex;
  std::vector<std::chrono::seconds> waits;

  ResourceServer() {
    sources.resource_url_template = server.url("/res/{commit}/Resources/{file}");
    char digit = 'a';
    for (std::string_view branch : RESOURCE_BRANCHES) commits.emplace_back(branch, std::string(40, digit++));
    // The downloads run on threads of their own.
    settings.sleeper = [this](std::chrono::seconds wait) {
      std::lock_guard lock(waits_mutex);
      waits.push_back(wait);
    };
  }

  std::string target(std::string_view branch, std::string_view file) const {
    for (const auto& [name, hash] : commits) {
      if (name == branch) return "/res/" + hash + "/Resources/" + std::string(file);
    }
    return {};
  }
  void serve(std::string_view branch, std::string_view file, std::string body, int status = 200) {
    stand_ins::HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    server.route(target(branch, file), std::move(reply));
  }
};

}  // namespace orvane::stub_gen::test_resources
