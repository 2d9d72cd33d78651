#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

namespace tz4870 {

// FFTW's planner keeps global state and may be used by one thread at a time
// (executing a plan needs no lock): every plan is made through MakeFftwPlan
// and destroyed by its FftwPlan under this lock, so that two analyses can
// run on two threads at once (the sine panel's on its own, the noise
// panel's on the window's).
inline std::mutex& FftwPlannerLock() {
    static std::mutex lock;
    return lock;
}

// FFTW's arrays and plans, released by their owners.
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct PlanDestroy {
    void operator()(fftw_plan_s* plan) const {
        const std::lock_guard hold(FftwPlannerLock());
        fftw_destroy_plan(plan);
    }
};
using FftwPlan = std::unique_ptr<fftw_plan_s, PlanDestroy>;

// The plan that `plan` (a call of the planner) makes, made under the lock.
template <typename Planner>
FftwPlan MakeFftwPlan(Planner plan) {
    const std::lock_guard hold(FftwPlannerLock());
    return FftwPlan(plan());
}

// `count` elements from fftw_malloc, aligned as FFTW's fastest code wants.
template <typename T>
std::unique_ptr<T, FftwFree> FftwArray(std::size_t count) {
    std::unique_ptr<T, FftwFree> array(static_cast<T*>(fftw_malloc(sizeof(T) * count)));
    if (!array) throw std::bad_alloc();
    return array;
}

}  // namespace tz4870
