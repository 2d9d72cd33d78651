#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// What answers on one listed device, in list's words: "controller with
// PART", "controller without a supported board", "no controller" or
// "cannot be opened: REASON". The device is shown to the controller link
// alone, so that it is asked exactly as the link's own search asks it.
std::string WhatAnswers(const std::shared_ptr<UsbDriver>& driver, const std::string& serial);

// The serial numbers of the devices `driver` lists where a controller with
// a supported board answers, in the order listed: what --all reads.
std::vector<std::string> ListedControllers(const std::shared_ptr<UsbDriver>& driver);

}  // namespace tz4870
