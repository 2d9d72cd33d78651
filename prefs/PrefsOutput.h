#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace tz4870 {

// A preferences file open for writing: UTF-16LE, begun with the byte-order
// mark, every line ended with CR LF.
class PrefsOutput {
  public:
    // A null stream gives a file that is not open. The mark is written at once.
    explicit PrefsOutput(std::unique_ptr<std::ostream> bytes);

    bool IsOpen() const { return bytes_ != nullptr; }

    void WriteLine(const std::wstring& line);

    // True when every byte reached the file; the file is closed either way.
    bool Close();

  private:
    void WriteUnit(char16_t unit);

    std::unique_ptr<std::ostream> bytes_;
};

}  // namespace tz4870
