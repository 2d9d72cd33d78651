#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "rules/NumberRule.h"

namespace tz4870::python {

// A script's argument as strictly as the command line takes the option's
// text: a number (int, float or a numpy scalar, never a str or a bool) that
// `rule` allows, so that 12.5 is refused rather than cut to 12. TypeError for
// what is no number, ValueError ("bits needs a resolution from 12 to 20, not
// 12.5") for one the rule does not allow.
double CheckedNumber(const NumberRule& rule, const char* keyword, pybind11::handle value);
// The same, None giving nothing.
std::optional<double> CheckedOptional(const NumberRule& rule, const char* keyword, pybind11::handle value);

// The value as a number, or nothing for what is no number (a str, a bool,
// None, a sequence).
std::optional<double> NumberOf(pybind11::handle value);

// repr(value), for a message.
std::string Shown(pybind11::handle value);

}  // namespace tz4870::python
