#include "platform/usb/DeviceClaims.h"

namespace tz4870 {

std::optional<std::string> DeviceClaims::Claim(const std::string& serialNumber, const void* holder,
                                               const std::string& holderName) {
    std::lock_guard guard(mutex);
    const auto [it, claimed] = held.try_emplace(serialNumber, Holder{holder, holderName});
    if (claimed || it->second.key == holder) return std::nullopt;
    return it->second.name;
}

void DeviceClaims::Release(const std::string& serialNumber, const void* holder) {
    std::lock_guard guard(mutex);
    const auto it = held.find(serialNumber);
    if (it != held.end() && it->second.key == holder) held.erase(it);
}

std::optional<std::string> DeviceClaims::HolderOf(const std::string& serialNumber) const {
    std::lock_guard guard(mutex);
    const auto it = held.find(serialNumber);
    if (it == held.end()) return std::nullopt;
    return it->second.name;
}

}  // namespace tz4870
