#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace tz4870::python {

// A device's lock, one call at a time on its controller. A call from the
// thread that already holds it (a log's progress callback that captures
// from or closes its own device) would wait for ever, with the interpreter's
// lock released and Ctrl+C unable to reach it: it is refused instead with
// a std::runtime_error (RuntimeError in Python).
class DeviceLock {
  public:
    void lock();
    void unlock();

  private:
    std::mutex mutex;
    std::atomic<std::thread::id> owner{};
};

}  // namespace tz4870::python
