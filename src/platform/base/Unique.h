// An owner of one platform handle (a registry key, a kernel object, a telephony line...) that
// closes it when its scope ends, on every path. Each service names its own kind beside its close
// function: UniqueKey, UniqueHandle, UniqueLine, ...
//
//     platform::UniqueKey key;
//     if (RegOpenKeyExW(root, path, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
//         return;
//     RegQueryValueExW(key.Get(), ...);
#pragma once

#include <utility>

namespace platform {

template <typename T, auto Close>
class Unique {
  public:
    Unique() = default;
    explicit Unique(T handle) : handle_(handle) {}
    ~Unique() { Reset(); }
    Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, T{})) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, T{});
        }
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;

    T Get() const { return handle_; }
    explicit operator bool() const { return handle_ != T{}; }
    // The place for a platform call's output handle; whatever was held is closed first.
    T* Put() {
        Reset();
        return &handle_;
    }
    // Gives up what is held without closing it: the output of a platform call that failed is no
    // handle.
    T Detach() { return std::exchange(handle_, T{}); }
    // Closes what is held, if anything.
    void Reset() {
        if (handle_ != T{})
            Close(std::exchange(handle_, T{}));
    }

  private:
    T handle_{};
};

}  // namespace platform
