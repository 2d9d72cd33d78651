#pragma once

#include <functional>
#include <string>

namespace tz4870 {

// Arrival and removal of controllers, for backends that know of them
// themselves (the simulated one). The callback runs on whichever thread
// caused the change (possibly a capture worker reading when the device went
// away): a listener must only post the news on, never block or call back
// into the driver.
class UsbPlugNotifier {
  public:
    using Listener = std::function<void(const std::string& serialNumber, bool arrived)>;

    virtual ~UsbPlugNotifier() = default;

    // Returns an id for RemovePlugListener.
    virtual int AddPlugListener(Listener listener) = 0;
    virtual void RemovePlugListener(int id) = 0;
};

}  // namespace tz4870
