#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/usb/DeviceClaims.h"
#include "platform/usb/ForwardingUsbDriver.h"

namespace tz4870 {

// The driver as one holder (a capture session, a listing) sees a backend it
// shares with others in this process: every device it opens is claimed for
// it first, a device another holder has is refused ("SERIAL is in use by
// HOLDER", as OpenFailure words it), and the claim lasts until the device is
// closed, across the reset's close and reopen (CloseToReopen). The search of
// the link thus passes over the devices others hold and takes the first
// nobody does.
//
// Thread rules: as the driver underneath; the claims are shared safely with
// the other holders' drivers on other threads.
class ClaimingUsbDriver : public ForwardingUsbDriver {
  public:
    ClaimingUsbDriver(std::shared_ptr<UsbDriver> inner, std::shared_ptr<DeviceClaims> claims,
                      std::string holderName);
    // Lets go whatever is still claimed (a reset that never reopened).
    ~ClaimingUsbDriver() override;

    ClaimingUsbDriver(const ClaimingUsbDriver&) = delete;
    ClaimingUsbDriver& operator=(const ClaimingUsbDriver&) = delete;

    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override;
    int Close(UsbHandle handle) override;
    int CloseToReopen(UsbHandle handle) override;
    std::string OpenFailure(const std::string& serialNumber) const override;

  private:
    // Releases `serialNumber` unless a handle of this holder still has it open.
    void ReleaseUnlessOpen(const std::string& serialNumber);

    std::shared_ptr<DeviceClaims> claims;
    std::string holderName;
    mutable std::mutex mutex;
    std::map<UsbHandle, std::string> open;
    // Devices closed to be reopened, still claimed.
    std::set<std::string> reopening;
    std::map<std::string, std::string> refusals;
};

}  // namespace tz4870
