/*
 * Reads several boards at the same time, one thread for each, while the calling thread waits and
 * looks for Ctrl+C. The threads touch no Python object: they fill plain vectors or keep an
 * exception in their board's slot. Once all are joined and the interpreter's lock is back, an
 * interrupt is raised first, then the first failure in the order given, and only then are the
 * arrays made.
 */
#include "python/CaptureAll.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "acquisition/Exceptions.h"
#include "acquisition/StartGate.h"
#include "python/Arrays.h"
#include "python/Device.h"

namespace py = pybind11;

namespace tz4870::python {

namespace {

// How often the waiting caller looks for Ctrl+C, as a capture does.
constexpr auto kSignalCheck = std::chrono::milliseconds(20);

// One board's slot, written by its reader thread alone until the join and by the caller after it.
struct BoardRead {
    Device* device = nullptr;
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> stamps;
    std::exception_ptr failure;
};

}  // namespace

py::dict CaptureAll(const py::sequence& devices, std::int64_t count, bool times) {
    if (count < 0) throw py::value_error("n must be 0 or more");
    std::vector<BoardRead> boards;
    std::set<Device*> seen;
    for (const auto& item : devices) {
        BoardRead board;
        board.device = &item.cast<Device&>();
        // A device's lock admits one call at a time, so a second reader of the same device could
        // not reach the gate while the first waits there for it.
        if (!seen.insert(board.device).second) throw py::value_error("a device is given twice");
        boards.push_back(std::move(board));
    }
    const auto gate = std::make_shared<StartGate>(static_cast<int>(boards.size()));
    std::atomic<bool> stop{false};
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t done = 0;
        std::vector<std::thread> readers;
        for (auto& board : boards) {
            // The reference is to the vector's element, so each thread keeps its own board as the
            // loop moves on. The vector must not grow from here on.
            readers.emplace_back([&] {
                try {
                    board.device->CaptureTogether(count, gate, stop, board.codes, board.stamps);
                } catch (...) {
                    // An exception leaving a thread's function would end the process.
                    board.failure = std::current_exception();
                }
                std::lock_guard lock(mutex);
                ++done;
                finished.notify_all();
            });
        }
        // Signals reach only this thread's handlers: it looks for Ctrl+C
        // while the boards read, and stops every board on it.
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, kSignalCheck, [&] { return done == boards.size(); })) {
            // The KeyboardInterrupt is already set; what remains is to wait until the boards have
            // stopped.
            if (interrupted) continue;
            // Released before the interpreter's lock is asked for, so that a reader finishing
            // meanwhile can count itself done.
            lock.unlock();
            {
                py::gil_scoped_acquire acquire;
                interrupted = PyErr_CheckSignals() != 0;
            }
            if (interrupted) stop = true;
            lock.lock();
        }
        lock.unlock();
        for (auto& reader : readers) reader.join();
    }
    if (interrupted) throw py::error_already_set();
    for (auto& board : boards) {
        if (!board.failure) continue;
        try {
            // Only a HardwareException gets the serial number in front; others, such as the
            // ValueError for a closed device, pass through unchanged.
            std::rethrow_exception(board.failure);
        } catch (const HardwareException& error) {
            board.device->RaiseCaptureError(error, board.device->Serial() + ": ");
        }
    }
    py::dict result;
    for (auto& board : boards) {
        auto codes = ToArray(std::move(board.codes));
        if (times) {
            result[py::str(board.device->Serial())] = py::make_tuple(codes, ToArray(std::move(board.stamps)));
        } else {
            result[py::str(board.device->Serial())] = codes;
        }
    }
    return result;
}

}  // namespace tz4870::python
