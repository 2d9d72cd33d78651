#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "analysis/AnalysisParameter.h"

namespace tz4870 {

// The values a request gives an analysis's parameters, each checked by its
// rule as it is set. A setter gives nothing after storing the value, else
// what the value needs (the parameter's Needs()), for the front end to word.
class AnalysisArguments {
  public:
    explicit AnalysisArguments(std::span<const AnalysisParameter> parameters);

    // The command line's text, by the parameter's type.
    std::optional<std::string> SetText(std::string_view name, std::string_view text);
    // A script's or a widget's values: a number (a whole parameter refuses
    // 12.5, never cuts it), a choice's name, a window of codes.
    std::optional<std::string> SetNumber(std::string_view name, double value);
    std::optional<std::string> SetChoice(std::string_view name, std::string_view choice);
    std::optional<std::string> SetCodeRange(std::string_view name, double lo, double hi);

    // The value given, else the parameter's default (none for a number
    // without one, the first name for a choice, none for a window of codes).
    std::optional<double> Number(std::string_view name) const;
    std::size_t ChoiceIndex(std::string_view name) const;
    std::optional<std::pair<std::int32_t, std::int32_t>> CodeRange(std::string_view name) const;
    bool Given(std::string_view name) const;

    // Null for a name the analysis does not have.
    const AnalysisParameter* Find(std::string_view name) const;

  private:
    using Value = std::variant<double, std::size_t, std::pair<std::int32_t, std::int32_t>>;
    std::span<const AnalysisParameter> parameters;
    std::map<std::string, Value, std::less<>> values;
};

}  // namespace tz4870
