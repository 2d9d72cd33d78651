/*
 * Searches for a device on one worker thread, so that Start returns without waiting for the probe.
 * Start raises a flag, Serve picks it up, searches with the mutex released and stores the link,
 * and Take hands that link over once the search has ended. The thread is created by the first
 * Start and reused until the destructor joins it. The flags, the found link and the time of the
 * last empty listing are guarded by the mutex.
 */
#include "session/BackgroundSearch.h"

#include <cstdint>
#include <system_error>
#include <utility>

#include "acquisition/DataCapture.h"
#include "platform/usb/PollingUsbDriver.h"

namespace tz4870 {

BackgroundSearch::BackgroundSearch(std::shared_ptr<PollingUsbDriver> usbDriver)
    : driver(std::move(usbDriver)) {}

BackgroundSearch::~BackgroundSearch() {
    {
        std::lock_guard guard(mutex);
        quitting = true;
    }
    changed.notify_all();
    // A search under way is not cut short here: the join lasts until Serve has finished it and
    // sees quitting.
    if (thread.joinable()) thread.join();
}

std::unique_ptr<DataCapture> BackgroundSearch::Search(const std::shared_ptr<PollingUsbDriver>& driver,
                                                      bool fullSearch, LinkStop* stop) {
    if (fullSearch) driver->ForgetFailures();
    driver->BeginSearch();
    try {
        auto link = std::make_unique<DataCapture>(driver, stop);
        driver->EndSearch(true);
        return link;
    } catch (...) {
        // EndSearch has to follow BeginSearch on failure too, before the exception goes on to the
        // caller.
        driver->EndSearch(false);
        throw;
    }
}

void BackgroundSearch::Start() {
    {
        std::lock_guard guard(mutex);
        // A link nobody has taken yet also blocks a new search, which would otherwise overwrite
        // it.
        if (running || found) return;
        if (!thread.joinable()) {
            try {
                thread = std::thread(&BackgroundSearch::Serve, this);
            } catch (const std::system_error&) {
                // No search this time; the next tick asks again.
                return;
            }
        }
        wanted = true;
        // Set here and not in Serve, so that a Wait right after Start does not return before the
        // worker has woken.
        running = true;
    }
    changed.notify_all();
}

bool BackgroundSearch::NothingListedRecently() const {
    std::lock_guard guard(mutex);
    return nothingListedAt && std::chrono::steady_clock::now() - *nothingListedAt < kNothingListedPause;
}

void BackgroundSearch::DeviceArrived() {
    std::lock_guard guard(mutex);
    nothingListedAt.reset();
    // A device arriving during a search may have missed its listing, so Serve must not record that
    // listing as empty.
    arrivedDuringSearch = running;
}

bool BackgroundSearch::Running() const {
    std::lock_guard guard(mutex);
    return running;
}

std::unique_ptr<DataCapture> BackgroundSearch::Take() {
    std::lock_guard guard(mutex);
    if (running) return nullptr;
    // The move leaves found null, so a second Take returns null until another search succeeds.
    return std::move(found);
}

void BackgroundSearch::Wait() {
    std::unique_lock guard(mutex);
    changed.wait(guard, [this] { return !running; });
}

void BackgroundSearch::Serve() {
    std::unique_lock guard(mutex);
    for (;;) {
        changed.wait(guard, [this] { return wanted || quitting; });
        if (quitting) return;
        wanted = false;
        arrivedDuringSearch = false;
        // Released for the slow part, so that Running, Take and DeviceArrived do not block
        // meanwhile.
        guard.unlock();
        std::unique_ptr<DataCapture> link;
        bool nothingThere = false;
        try {
            // Nothing listed, nothing to probe: the cheap answer of an idle
            // window while no controller is plugged in. A device set aside
            // after a failed probe is still there, and its unplugging must be
            // seen by the next listing.
            std::uint32_t count = 0;
            const bool listed = driver->CountDevices(count) == kUsbOk && count > 0;
            nothingThere = !listed && driver->SetAside().empty();
            if (listed) link = Search(driver, false);
        } catch (...) {
            // No controller answered; the next search tries again.
        }
        guard.lock();
        nothingListedAt = nothingThere && !arrivedDuringSearch
                              ? std::optional(std::chrono::steady_clock::now())
                              : std::nullopt;
        // Stored under the same lock that clears running, so whoever sees the search ended also
        // sees its result.
        found = std::move(link);
        running = false;
        changed.notify_all();
    }
}

}  // namespace tz4870
