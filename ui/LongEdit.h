#pragma once

#include <cstdint>
#include <optional>

#include "ui/NumericEdit.h"

namespace tz4870 {

class SpinControl;

// An integer field held within [minimum, maximum]. An entry out of range
// becomes the nearer bound; text that is not a number gives way to the last
// good text. With powers of two only, an entry between two powers moves to
// the next one in the direction of the change, which is what makes a spin
// step of one double or halve the value.
class LongEdit : public NumericEdit {
    Q_OBJECT

  public:
    explicit LongEdit(QWidget* parent = nullptr);

    void SetRange(std::int32_t minimum, std::int32_t maximum);
    void SetPowersOfTwo(bool powersOfTwo);
    // The spin whose steps change the text; null for none.
    void SetSpinBuddy(SpinControl* spin);

    // Shows the value without checking it.
    void SetValue(std::int32_t value);
    std::int32_t Value() const { return value; }
    std::int32_t Minimum() const { return minimum; }
    std::int32_t Maximum() const { return maximum; }

    void Validate() override;

    // Base 10 with leading blanks and a sign; nothing for left-over
    // characters or a number beyond 32 bits; the empty text is 0.
    static std::optional<std::int32_t> Parse(const QString& text);

  private:
    void OnTextUpdated();

    std::int32_t value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    bool powersOfTwo = false;
    SpinControl* spinBuddy = nullptr;
};

}  // namespace tz4870
