#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tz4870 {

// Runs one analysis at a time on a thread of its own, so that a record the
// window's thread would need tens of milliseconds for never holds up a
// display tick. A request made while one runs replaces the one still
// waiting: only the newest samples are worth analysing. Each analysis
// returns the step that shows its result, run on `receiver`'s thread (by a
// queued call, which Qt drops when the receiver has gone).
//
// Threads: Submit, Busy and the destructor on the receiver's thread; the
// work on the owned thread, which the destructor joins after the running
// analysis ends. The receiver must outlive this object: a member of it.
class BackgroundAnalysis {
  public:
    using Show = std::function<void()>;
    using Work = std::function<Show()>;

    explicit BackgroundAnalysis(QObject& receiver);
    ~BackgroundAnalysis();
    BackgroundAnalysis(const BackgroundAnalysis&) = delete;
    BackgroundAnalysis& operator=(const BackgroundAnalysis&) = delete;

    void Submit(Work work);
    // An analysis runs or waits, or its result has not yet been shown.
    bool Busy() const;

  private:
    void Run();

    QObject& receiver;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::optional<Work> waiting;
    bool running = false;
    // Results posted and not yet shown; only the receiver's thread touches it.
    int unshown = 0;
    bool stopping = false;
    std::thread thread;
};

}  // namespace tz4870
