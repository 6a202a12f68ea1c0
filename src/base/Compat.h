#pragma once
// The few standard-library pieces the engine uses that not every toolchain it builds with ships
// under their C++20 names (the browser toolchain's library has coroutines only in
// <experimental/coroutine>). Code uses the names in cb::co, never <coroutine> directly.
#if __has_include(<coroutine>)
#include <coroutine>
namespace cb::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace cb::co
#else
#include <experimental/coroutine>
namespace cb::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cb::co
#endif

#include <cstddef>
#include <memory>
#include <type_traits>

namespace cb {

// An array whose elements are left uninitialised, for a buffer the caller fills in full.
template <class T>
requires std::is_unbounded_array_v<T> std::unique_ptr<T> makeUniqueForOverwrite(std::size_t n) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T>(n);
#else
    return std::unique_ptr<T>(new std::remove_extent_t<T>[n]);
#endif
}

}  // namespace cb
