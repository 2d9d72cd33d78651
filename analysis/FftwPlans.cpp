/*
 * Makes and destroys FFTW plans under one mutex, so calls through these two functions take turns
 * in the planner.
 */
#include "analysis/FftwPlans.h"

#include <mutex>

namespace tz4870 {

namespace {

std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

fftw_plan PlanRealToComplex(int n, double* in, fftw_complex* out) {
    std::lock_guard hold(PlannerLock());
    // FFTW_ESTIMATE plans without running trial transforms, so the arrays keep their contents.
    return fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
}

void DestroyPlan(fftw_plan plan) {
    std::lock_guard hold(PlannerLock());
    fftw_destroy_plan(plan);
}

}  // namespace tz4870
