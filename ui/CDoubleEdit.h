#pragma once

#include <optional>

#include "ui/NumericEdit.h"

namespace tz4870 {

// A floating-point field held within [minimum, maximum]; a clamped entry
// shows the bound with six decimals, a value set by the owner its shortest
// form ("%g").
class CDoubleEdit : public NumericEdit {
    Q_OBJECT

  public:
    explicit CDoubleEdit(QWidget* parent = nullptr);

    void SetRange(double minimum, double maximum);

    // Shows the value without checking it.
    void SetValue(double value);
    double Value() const { return value; }

    void Validate() override;

    // A decimal number with leading blanks, a sign and an exponent, always
    // with a point whatever the user's locale. Nothing for left-over
    // characters, overflow and "nan", which no range can hold.
    static std::optional<double> Parse(const QString& text);

  private:
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

}  // namespace tz4870
