#include "viewer/mapped_window.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace lorvane {

namespace {

// The mapped windows, for the handler to recognise their addresses. Lock-free, since the
// handler may run in the middle of anything.
struct Guard {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while the guard covers nothing
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> lost{false};
};

constexpr int kGuards = 16;
Guard guards[kGuards];
std::uintptr_t pageSize = 4096;
std::mutex installing;
struct sigaction previous {};

void OnBusError(int number, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guard& guard : guards) {
    const std::uintptr_t begin = guard.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = guard.end.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at >= end) continue;
    // Zeros from the faulting page to the window's end: the read that faulted goes on,
    // and so does the reader, up to where it checks Lost().
    const std::uintptr_t page = at & ~(pageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) {
      guard.lost.store(true, std::memory_order_relaxed);
      return;
    }
  }
  // Not a window's: what would have happened without this handler.
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(number, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(number);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
  // A fault happens again when the handler returns; a signal that was sent is sent again.
  if (info->si_code <= 0) ::raise(SIGBUS);
}

// Puts the handler in place, in front of whatever handler came after it since.
bool InstallHandler() {
  std::lock_guard lock(installing);
  struct sigaction current {};
  if (::sigaction(SIGBUS, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &OnBusError) return true;
  pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  previous = current;
  struct sigaction ours {};
  ours.sa_sigaction = &OnBusError;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  return ::sigaction(SIGBUS, &ours, nullptr) == 0;
}

int TakeGuard() {
  for (int k = 0; k < kGuards; ++k) {
    bool free = false;
    if (guards[k].taken.compare_exchange_strong(free, true)) return k;
  }
  return -1;
}

}  // namespace

bool MappedWindow::Map(int fd, FileOffset offset, std::size_t length) {
  Unmap();
  if (length == 0 || offset < FileOffset{0} || !InstallHandler()) return false;
  const int slot = TakeGuard();
  if (slot < 0) return false;
  const auto skip =
      static_cast<std::size_t>(static_cast<std::uintptr_t>(offset.value()) & (pageSize - 1));
  void* base = ::mmap(nullptr, length + skip, PROT_READ, MAP_SHARED, fd,
                      (offset - static_cast<FileSize>(skip)).value());
  if (base == MAP_FAILED) {
    guards[slot].taken.store(false);
    return false;
  }
  ::madvise(base, length + skip, MADV_SEQUENTIAL);
  Guard& guard = guards[slot];
  guard.lost.store(false, std::memory_order_relaxed);
  guard.end.store(reinterpret_cast<std::uintptr_t>(base) + length + skip, std::memory_order_release);
  guard.begin.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_release);
  base_ = base;
  mappedLength_ = length + skip;
  bytes_ = static_cast<const unsigned char*>(base) + skip;
  slot_ = slot;
  return true;
}

void MappedWindow::Unmap() {
  if (base_ == nullptr) return;
  Guard& guard = guards[slot_];
  guard.begin.store(0, std::memory_order_release);
  ::munmap(base_, mappedLength_);
  guard.taken.store(false);
  base_ = nullptr;
  bytes_ = nullptr;
  mappedLength_ = 0;
  slot_ = -1;
}

bool MappedWindow::Lost() const {
  return slot_ >= 0 && guards[slot_].lost.load(std::memory_order_relaxed);
}

}  // namespace lorvane
