/*
 * Wraps a mutex with the id of its holder, so that lock can refuse a thread that already has it.
 */
#include "python/DeviceLock.h"

#include <stdexcept>

namespace tz4870::python {

void DeviceLock::lock() {
    if (owner.load() == std::this_thread::get_id()) {
        throw std::runtime_error(
            "the device is busy with the log that called its own progress callback: "
            "use the device after log() returns (or open another device)");
    }
    mutex.lock();
    owner.store(std::this_thread::get_id());
}

void DeviceLock::unlock() {
    // Cleared before the mutex is released; afterwards it could wipe the next holder's id.
    owner.store(std::thread::id{});
    mutex.unlock();
}

}  // namespace tz4870::python
