#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tz4870 {

class DataCapture;
class LinkStop;
class PollingUsbDriver;

// The idle search for a controller, on one long-lived thread that sleeps
// until a search is asked for: a controller slow to answer its probe can
// hold a search for seconds (the reset's waits), and the window must answer
// meanwhile, while an idle window asking on every tick must cost next to
// nothing. A search with no device on the bus ends without probing anything
// and says so (NothingListedRecently), so that an idle poll can let the
// ticks of kNothingListedPause pass until a device is plugged in: the serial
// driver keeps its listing between device events anyway, and waking for it
// on every tick would cost a window with no controller more than all its
// other idling. Devices that already failed the probe are passed over
// (PollingUsbDriver).
//
// Thread rules: Start, Take, Wait and the destructor are called from the
// session's thread; the search runs on the object's own thread, started by
// the first Start and joined by the destructor.
class BackgroundSearch {
  public:
    explicit BackgroundSearch(std::shared_ptr<PollingUsbDriver> driver);
    ~BackgroundSearch();

    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    // One search opens a link on the driver: `fullSearch` (the user's own
    // commands) forgets the failed devices first. Throws the link's
    // HardwareException family, and StoppedException when `stop` ends it.
    static std::unique_ptr<DataCapture> Search(const std::shared_ptr<PollingUsbDriver>& driver,
                                               bool fullSearch, LinkStop* stop = nullptr);

    static constexpr std::chrono::milliseconds kNothingListedPause{250};

    // Asks for one search. Does nothing while one runs or while the link a
    // search found has not been taken.
    void Start();
    // The last search, less than kNothingListedPause ago, found no device
    // at all (none listed, none set aside after a failed probe).
    bool NothingListedRecently() const;
    // A device has been plugged in: the last search's empty listing, and
    // that of a search running now, no longer stand.
    void DeviceArrived();
    bool Running() const;
    // The link the last search found, once it has ended; null while it runs,
    // or when it found none.
    std::unique_ptr<DataCapture> Take();
    // Until no search runs.
    void Wait();

  private:
    void Serve();

    std::shared_ptr<PollingUsbDriver> driver;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false;
    bool running = false;
    bool quitting = false;
    std::optional<std::chrono::steady_clock::time_point> nothingListedAt;
    bool arrivedDuringSearch = false;
    std::unique_ptr<DataCapture> found;
    std::thread thread;
};

}  // namespace tz4870
