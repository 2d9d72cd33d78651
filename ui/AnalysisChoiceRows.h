#pragma once

#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "analysis/AnalysisArguments.h"
#include "analysis/AnalysisDescriptor.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace tz4870 {

// The choice rows of an analysis's panel, made from its descriptor: each
// parameter with a panel label gets a slot, a label and its field (a list of
// the rule's names for a choice, a LO:HI field for a window of codes), two
// slotsUsed to a row, in the descriptor's order; the panel may add slotsUsed of its
// own after them. The fields are named after the panel and the parameter
// ("linearity" + "line": linearityLine).
class AnalysisChoiceRows {
  public:
    static constexpr int kSlotWidth = 170;
    static constexpr int kSlotsPerRow = 2;

    // The rows a panel needs for the analysis's slotsUsed and `ownSlots` more.
    static int RowsFor(const AnalysisDescriptor& analysis, int ownSlots);

    // Fields for `analysis` on `panel`, the first row at `top`, each row
    // `rowHeight` high; `changed` is called when the user changes one (a list
    // at once, a text field when its editing ends).
    AnalysisChoiceRows(const AnalysisDescriptor& analysis, QWidget& panel, int top, int rowHeight,
                       std::function<void()> changed);

    // The next free slot, under `label`: where a panel's own field goes.
    QRect AddSlot(const char* label);

    // The fields' values as the analysis takes them; a text field that does
    // not hold what its rule allows is left out and named by Refused().
    AnalysisArguments Arguments() const;
    // The parameter whose field holds what its rule does not allow, with
    // what it needs; empty when every field is good.
    std::string Refused() const;

    QComboBox* Choice(const std::string& parameter) const;
    QLineEdit* Field(const std::string& parameter) const;

  private:
    struct Row {
        const AnalysisParameter* parameter;
        QComboBox* choice = nullptr;
        QLineEdit* field = nullptr;
    };

    QRect NextSlot(const char* label);

    const AnalysisDescriptor& analysis;
    QWidget& panel;
    int top;
    int rowHeight;
    int slotsUsed = 0;
    std::vector<Row> rows;
};

}  // namespace tz4870
