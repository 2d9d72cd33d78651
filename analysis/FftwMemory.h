#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <new>

namespace tz4870 {

// FFTW's arrays and plans, released by their owners.
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct PlanDestroy {
    void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
using FftwPlan = std::unique_ptr<fftw_plan_s, PlanDestroy>;

// `count` elements from fftw_malloc, aligned as FFTW's fastest code wants.
template <typename T>
std::unique_ptr<T, FftwFree> FftwArray(std::size_t count) {
    std::unique_ptr<T, FftwFree> array(static_cast<T*>(fftw_malloc(sizeof(T) * count)));
    if (!array) throw std::bad_alloc();
    return array;
}

}  // namespace tz4870
