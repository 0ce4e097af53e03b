#include "platform/host.h"

#include "profile_store.h"

#include <atomic>

namespace platform {
namespace {

// The platform layer's one registration point (see host.h for why it is process-wide).
std::atomic<Host*> installed{nullptr};

}  // namespace

Host::Host() : profiles_(std::make_unique<profile::ProfileStore>()) {}

Host::~Host() {
  Host* self = this;
  installed.compare_exchange_strong(self, nullptr);
}

Host* InstallHost(Host* host) { return installed.exchange(host); }

Host& CurrentHost() {
  if (Host* host = installed.load()) return *host;
  // Nothing installed: this process gets a host of its own for the rest of its run. Two
  // threads may get here at once; the one that loses the race drops its host.
  auto made = std::make_unique<Host>();
  Host* expected = nullptr;
  if (installed.compare_exchange_strong(expected, made.get())) return *made.release();
  return *expected;
}

}  // namespace platform
