/*
 * Collects the values given for one analysis's parameters and hands them back typed. Each setter
 * looks the parameter up, applies the rule of its type and stores the value only when it passes,
 * so a refused value leaves an earlier one in place. The getters read the same map and fall back
 * to a default or to nothing. Entries are keyed by `cliName` whichever name the caller used, so
 * both spellings reach one value.
 */
#include "analysis/AnalysisArguments.h"

#include <stdexcept>

#include "rules/RequestRules.h"

namespace tz4870 {

// Only a view is kept, so the parameter list must outlive this object.
AnalysisArguments::AnalysisArguments(std::span<const AnalysisParameter> parameters)
    : parameters(parameters) {}

const AnalysisParameter* AnalysisArguments::Find(std::string_view name) const {
    for (const AnalysisParameter& parameter : parameters) {
        if (parameter.cliName == name || parameter.pythonName == name) return &parameter;
    }
    return nullptr;
}

namespace {

// An unknown name counts as a mistake in the calling code, so it throws instead of returning a
// message; a caller unsure of a name can ask Find, which gives null.
const AnalysisParameter& Named(const AnalysisArguments& arguments, std::string_view name) {
    const AnalysisParameter* parameter = arguments.Find(name);
    if (!parameter) throw std::logic_error("no analysis parameter '" + std::string(name) + "'");
    return *parameter;
}

}  // namespace

std::optional<std::string> AnalysisArguments::SetText(std::string_view name, std::string_view text) {
    const AnalysisParameter& parameter = Named(*this, name);
    switch (parameter.type) {
        case AnalysisParameter::Type::Number: {
            const auto value = parameter.number->Parse(text);
            if (!value) return parameter.Needs();
            values[parameter.cliName] = *value;
            return std::nullopt;
        }
        case AnalysisParameter::Type::Choice:
            return SetChoice(name, text);
        case AnalysisParameter::Type::CodeRange: {
            const auto range = rules::ParseCodeRange(text);
            if (!range) return parameter.Needs();
            values[parameter.cliName] = *range;
            return std::nullopt;
        }
    }
    return parameter.Needs();
}

std::optional<std::string> AnalysisArguments::SetNumber(std::string_view name, double value) {
    const AnalysisParameter& parameter = Named(*this, name);
    // The type is tested first because `number` is null by default and need not be set for the
    // other types.
    if (parameter.type != AnalysisParameter::Type::Number || !parameter.number->Allows(value))
        return parameter.Needs();
    values[parameter.cliName] = value;
    return std::nullopt;
}

std::optional<std::string> AnalysisArguments::SetChoice(std::string_view name, std::string_view choice) {
    const AnalysisParameter& parameter = Named(*this, name);
    if (parameter.type != AnalysisParameter::Type::Choice) return parameter.Needs();
    const auto index = parameter.choice->Index(choice);
    if (!index) return parameter.Needs();
    values[parameter.cliName] = *index;
    return std::nullopt;
}

std::optional<std::string> AnalysisArguments::SetCodeRange(std::string_view name, double lo, double hi) {
    const AnalysisParameter& parameter = Named(*this, name);
    if (parameter.type != AnalysisParameter::Type::CodeRange || !rules::AllowsCodeRange(lo, hi))
        return parameter.Needs();
    // Converted only after the rule has passed both bounds: a double outside the int32 range has
    // no defined conversion.
    values[parameter.cliName] = std::pair(static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi));
    return std::nullopt;
}

std::optional<double> AnalysisArguments::Number(std::string_view name) const {
    const AnalysisParameter& parameter = Named(*this, name);
    const auto given = values.find(parameter.cliName);
    // The setters store a double only under a Number parameter, so the get matches; asking for a
    // parameter of another type throws std::bad_variant_access once it has a value.
    if (given != values.end()) return std::get<double>(given->second);
    return parameter.defaultNumber;
}

std::size_t AnalysisArguments::ChoiceIndex(std::string_view name) const {
    const AnalysisParameter& parameter = Named(*this, name);
    const auto given = values.find(parameter.cliName);
    // 0 stands both for nothing given and for the first name given explicitly; Given tells the two
    // apart.
    return given != values.end() ? std::get<std::size_t>(given->second) : 0;
}

std::optional<std::pair<std::int32_t, std::int32_t>> AnalysisArguments::CodeRange(
    std::string_view name) const {
    const AnalysisParameter& parameter = Named(*this, name);
    const auto given = values.find(parameter.cliName);
    if (given == values.end()) return std::nullopt;
    return std::get<std::pair<std::int32_t, std::int32_t>>(given->second);
}

bool AnalysisArguments::Given(std::string_view name) const {
    return values.count(Named(*this, name).cliName) > 0;
}

}  // namespace tz4870
