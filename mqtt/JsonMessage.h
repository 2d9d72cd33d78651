#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tz4870 {

// One message a station publishes, read back: a flat JSON object whose
// values are strings, numbers, true, false, null or arrays of whole numbers,
// exactly what StationMessages writes. Anything else (nesting, a broken
// escape, a number out of range, text after the object, more than kMostBytes)
// is refused: the reader of messages from a broker trusts none of them.
class JsonMessage {
  public:
    static constexpr std::size_t kMostBytes = std::size_t{16} << 20;

    // Nothing when `text` is not such an object.
    static std::optional<JsonMessage> Parse(const std::string& text);

    std::optional<std::string> Text(const std::string& key) const;
    std::optional<std::int64_t> Whole(const std::string& key) const;
    std::optional<double> Number(const std::string& key) const;
    // Absent and not an array of whole numbers alike give nothing.
    const std::vector<std::int64_t>* Wholes(const std::string& key) const;

  private:
    std::map<std::string, std::string> texts;
    std::map<std::string, double> numbers;
    std::map<std::string, std::int64_t> wholes;
    std::map<std::string, std::vector<std::int64_t>> arrays;

    friend class JsonMessageReader;
};

}  // namespace tz4870
