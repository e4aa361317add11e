/*
 * Holds a copyable callable of any matching type behind one call operator, hiding the type behind
 * a static table of four function pointers. Assigning a callable fills the buffer, with either the
 * object itself or a pointer to a heap copy, and then sets the table pointer. Calls, copies, moves
 * and destruction go through that table, and a null table pointer means empty. Storage is chosen
 * at compile time from the callable's type, so all four entries read the buffer the same way.
 */
#pragma once
// A callable with inline storage, so callbacks made during a run do not allocate. Callables
// larger than the buffer fall back to the heap (keep captures small in frame code).
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Sig, size_t Size = 48>
class Function;

template <class R, class... Args, size_t Size>
class Function<R(Args...), Size> {
public:
    Function() = default;
    Function(std::nullptr_t) {}
    // Excluding Function itself matters: a non-const Function would otherwise match this template
    // better than the copy constructor and be wrapped inside another one.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Function> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    Function(F&& f) {
        Assign(std::forward<F>(f));
    }
    Function(const Function& o) {
        if (o.ops_) {
            o.ops_->copy(o, *this);
        }
    }
    Function(Function&& o) noexcept {
        if (o.ops_) {
            o.ops_->move(o, *this);
            o.Reset();
        }
    }
    Function& operator=(const Function& o) {
        // Without this test, self-assignment would destroy the callable before copying it.
        if (this != &o) {
            Reset();
            if (o.ops_) o.ops_->copy(o, *this);
        }
        return *this;
    }
    Function& operator=(Function&& o) noexcept {
        if (this != &o) {
            Reset();
            if (o.ops_) {
                o.ops_->move(o, *this);
                o.Reset();
            }
        }
        return *this;
    }
    Function& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~Function() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // Needs a non-empty Function, since ops_ is followed without a check; test with operator bool
    // first.
    R operator()(Args... args) const { return ops_->call(*this, std::forward<Args>(args)...); }
    void Reset() {
        if (ops_) {
            ops_->destroy(*this);
            ops_ = nullptr;
        }
    }

private:
    struct Ops {
        R (*call)(const Function&, Args&&...);
        void (*copy)(const Function&, Function&);
        void (*move)(Function&, Function&);
        void (*destroy)(Function&);
    };
    // A throwing move rules out inline storage because Function's own moves are noexcept; a heap
    // callable moves by pointer alone. With Size 48, a 48-byte capture can stay inline and a
    // 56-byte one cannot.
    template <class F>
    static constexpr bool kInline =
        sizeof(F) <= Size &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;
    template <class F>
    static F* Get(const Function& f) {
        if constexpr (kInline<F>)
            return std::launder(reinterpret_cast<F*>(const_cast<unsigned char*>(f.buf_)));
        else
            return *reinterpret_cast<F* const*>(f.buf_);
    }
    template <class F>
    void Assign(F&& fn) {
        using D = std::decay_t<F>;
        if constexpr (kInline<D>)
            new (buf_) D(std::forward<F>(fn));
        else
            *reinterpret_cast<D**>(buf_) = new D(std::forward<F>(fn));
        static const Ops ops = {
            [](const Function& f, Args&&... a) -> R { return (*Get<D>(f))(std::forward<Args>(a)...); },
            [](const Function& from, Function& to) {
                if constexpr (kInline<D>)
                    new (to.buf_) D(*Get<D>(from));
                else
                    *reinterpret_cast<D**>(to.buf_) = new D(*Get<D>(from));
                // Set last, so if the copy throws during an assignment the target stays empty.
                to.ops_ = from.ops_;
            },
            [](Function& from, Function& to) {
                // The source keeps its ops_ here, and the caller then resets it. That destroys the
                // moved-from inline object, or deletes the null pointer left below, which does
                // nothing.
                if constexpr (kInline<D>)
                    new (to.buf_) D(std::move(*Get<D>(from)));
                else {
                    *reinterpret_cast<D**>(to.buf_) = Get<D>(from);
                    *reinterpret_cast<D**>(from.buf_) = nullptr;
                }
                to.ops_ = from.ops_;
            },
            [](Function& f) {
                if constexpr (kInline<D>)
                    Get<D>(f)->~D();
                else
                    delete Get<D>(f);
            }};
        ops_ = &ops;
    }
    alignas(std::max_align_t) unsigned char buf_[Size]{};
    const Ops* ops_ = nullptr;
};

using Action = Function<void()>;

}  // namespace engine
