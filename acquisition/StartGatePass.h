#pragma once

#include <memory>
#include <utility>

#include "acquisition/CaptureOwner.h"
#include "acquisition/StartGate.h"

namespace tz4870 {

// A run's one passage through its owner's start gate, if it has one: the
// run arrives once its board is reset, and a run that ends before that
// (stopped, failed) withdraws, so that it never holds the other boards.
class StartGatePass {
  public:
    explicit StartGatePass(CaptureOwner& owner) : gate(owner.TakeStartGate()) {}
    ~StartGatePass() {
        if (gate) gate->Withdraw();
    }

    StartGatePass(const StartGatePass&) = delete;
    StartGatePass& operator=(const StartGatePass&) = delete;

    void Arrive() {
        if (gate) std::exchange(gate, nullptr)->Arrive();
    }

  private:
    std::shared_ptr<StartGate> gate;
};

}  // namespace tz4870
