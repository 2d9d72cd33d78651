#pragma once

#include <string>
#include <vector>

namespace tz4870 {

class UsbDriver;

// Why each device `driver` lists could not be opened at its last try (those
// that could, or whose backend cannot tell, are left out): what a user reads
// after "Error opening device" to learn which port and what to do.
std::vector<std::string> OpenFailures(UsbDriver& driver);

}  // namespace tz4870
