#pragma once

#include <pybind11/numpy.h>

#include <memory>
#include <utility>
#include <vector>

namespace tz4870::python {

// Hands a vector the engine filled to numpy without copying it: a capsule
// owns the vector, and the array keeps the capsule. `shape` must cover the
// elements exactly (row-major).
template <typename T>
pybind11::array_t<T> ToArray(std::vector<T>&& values, std::vector<pybind11::ssize_t> shape) {
    auto owned = std::make_unique<std::vector<T>>(std::move(values));
    T* data = owned->data();
    pybind11::capsule owner(owned.get(), [](void* held) { delete static_cast<std::vector<T>*>(held); });
    owned.release();
    return pybind11::array_t<T>(std::move(shape), data, owner);
}

template <typename T>
pybind11::array_t<T> ToArray(std::vector<T>&& values) {
    const auto size = static_cast<pybind11::ssize_t>(values.size());
    return ToArray(std::move(values), {size});
}

}  // namespace tz4870::python
