// A signal one thread gives and another waits for, made of a mutex and a condition variable.
// std::binary_semaphore is not used in the tests: MinGW-w64's libstdc++ 12 builds it on an atomic
// wait that can miss its wake-up on Windows, and a test would then hang.
#pragma once

#include <condition_variable>
#include <mutex>

namespace tolmar::testing {

class TThreadSignal {
 public:
  void release() {
    {
      const std::lock_guard lock(mutex_);
      given_ = true;
    }
    signalled_.notify_all();
  }
  // Waits until the signal is given, and takes it.
  void acquire() {
    std::unique_lock lock(mutex_);
    signalled_.wait(lock, [this] { return given_; });
    given_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable signalled_;
  bool given_ = false;
};

}  // namespace tolmar::testing
