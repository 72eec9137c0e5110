#pragma once
// A callable borrowed for the length of one call: what a function takes when
// it only calls its argument before it returns (a visitor, a question asked
// on the way, a test of whether a wait is over). It owns nothing, copies
// nothing and never allocates, so the caller's lambda may capture by
// reference and stays where it is; the callee must not keep it past its
// return. Anything kept for later (a handler, a deferred step) takes an
// owning function object instead.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F &, Args...>)
    FunctionRef(F &&f) noexcept
        : m_object(const_cast<void *>(static_cast<const void *>(std::addressof(f)))),
          m_call([](void *object, Args... args) -> R {
              return (*static_cast<std::add_pointer_t<std::remove_reference_t<F>>>(object))(
                  std::forward<Args>(args)...);
          })
    {
    }

    // None: for a parameter whose callable may be left out (check with
    // operator bool before calling).
    FunctionRef(std::nullptr_t) noexcept {}

    explicit operator bool() const { return m_call != nullptr; }
    R operator()(Args... args) const { return m_call(m_object, std::forward<Args>(args)...); }

private:
    void *m_object = nullptr;
    R (*m_call)(void *, Args...) = nullptr;
};
