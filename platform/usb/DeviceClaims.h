#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tz4870 {

// Which holder in this process has each device of one backend: a device
// claimed by one holder is refused to every other until released, whatever
// the backend itself would allow (a simulated controller has no lock of its
// own, and the serial backend's lock cannot tell one session of this
// program from another). Holders are told apart by a key and named for the
// message a refused claim gives.
//
// Thread rules: every call may be made from any thread.
class DeviceClaims {
  public:
    // Nothing when `serialNumber` is now `holder`'s (nobody held it, or the
    // holder did already); otherwise the name of the holder that has it.
    std::optional<std::string> Claim(const std::string& serialNumber, const void* holder,
                                     const std::string& holderName);
    // Lets the device go, when `holder` has it.
    void Release(const std::string& serialNumber, const void* holder);
    // The name of the device's holder, when it has one.
    std::optional<std::string> HolderOf(const std::string& serialNumber) const;

  private:
    struct Holder {
        const void* key;
        std::string name;
    };

    mutable std::mutex mutex;
    std::map<std::string, Holder> held;
};

}  // namespace tz4870
