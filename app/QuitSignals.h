#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tz4870 {

// SIGINT and SIGTERM end the program the way File > Exit does. The signal
// handler only writes a byte to a socket; the callback runs later on the
// thread of this object's event loop, where the window may be closed safely.
class QuitSignals : public QObject {
    Q_OBJECT

  public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    void OnReadable();

    std::function<void()> onQuit;
    QSocketNotifier* notifier = nullptr;
};

}  // namespace tz4870
