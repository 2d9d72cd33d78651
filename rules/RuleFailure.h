#pragma once

#include <stdexcept>
#include <string>

#include "rules/FailureKind.h"

namespace tz4870 {

// A failure the engine reports to a front end: its kind decides the exit
// status and the exception class, its message is for the user.
class RuleFailure : public std::runtime_error {
  public:
    RuleFailure(FailureKind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
    FailureKind Kind() const { return kind; }

  private:
    FailureKind kind;
};

}  // namespace tz4870
