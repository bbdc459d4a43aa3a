// A download that runs on a plain thread of its own (2 MiB stack, outside the
// worker pool) from set-up until a row waits for it, handing its result over once.
#pragma once

#include <pthread.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/result.hpp"
#include "platform/thread_body.hpp"
#include "stub_gen/override_scan.hpp"

namespace orvane::stub_gen {

inline constexpr std::size_t BACKGROUND_JOB_STACK_BYTES = std::size_t{2} << 20;

template <class T>
class BackgroundJob {
 public:
  // Starts `body` on its thread; a thread that cannot be started is the failure.
  static platform::Result<std::unique_ptr<BackgroundJob>> start(std::string name, std::function<T()> body) {
    std::unique_ptr<BackgroundJob> job(new BackgroundJob(std::move(name), std::move(body)));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, BACKGROUND_JOB_STACK_BYTES);
    const int started = pthread_create(&job->thread_, &attributes, &BackgroundJob::run, job.get());
    pthread_attr_destroy(&attributes);
    if (started != 0) {
      return platform::fail("could not start the " + job->name_ + " thread: " + std::strerror(started));
    }
    job->joinable_ = true;
    return job;
  }

  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;
  // A job never waited for is left running: the process ends around it.
  ~BackgroundJob() {
    if (joinable_) pthread_detach(thread_);
  }

  // Waits for the job; the failure says its body stopped abnormally ("<name> thread panicked").
  platform::Result<T> join() {
    if (joinable_) {
      pthread_join(thread_, nullptr);
      joinable_ = false;
    }
    if (!outcome_ || !outcome_->ok()) return platform::fail(name_ + " thread panicked");
    return std::move(*outcome_).value();
  }

 private:
  BackgroundJob(std::string name, std::function<T()> body) : name_(std::move(name)), body_(std::move(body)) {}

  static void* run(void* self) {
    auto* job = static_cast<BackgroundJob*>(self);
    platform::Result<T> outcome = platform::run_thread_body(
        STUB_GEN_ORCHESTRATE_LOG_TARGET, job->name_, [job]() -> T { return job->body_(); });
    job->outcome_.emplace(std::move(outcome));
    return nullptr;
  }

  std::string name_;
  std::function<T()> body_;
  pthread_t thread_{};
  bool joinable_ = false;
  std::optional<platform::Result<T>> outcome_;
};

}  // namespace orvane::stub_gen
