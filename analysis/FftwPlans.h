#pragma once

#include <fftw3.h>

namespace tz4870 {

// FFTW's planner keeps global state and may be used by one thread at a time
// (executing a plan needs no lock): every plan the analyses make goes
// through here, under one lock, so that two analyses can run on two threads
// at once (the sine panel's on its own, the noise panel's on the window's).
fftw_plan PlanRealToComplex(int n, double* in, fftw_complex* out);
void DestroyPlan(fftw_plan plan);

}  // namespace tz4870
