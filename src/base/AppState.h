#pragma once
// The one owner of the process's state: the app's records and managers (G_Data, G_SaveCtr, ...),
// the installed outside services, the engine, settings and caches. `main`, the browser's entry
// and the test fixture each create one; everything reached through cb::Singleton, cb::ServiceSlot
// or AppState::current().get<T>() lives in it and goes with it, so a second owner starts from
// nothing and no test sees what another left behind.
//
//     int main() {
//         cb::AppState state;   // current from here to the end of main
//         ...
//     }
//
// An owner ends its instances newest first, except that a type with `static constexpr bool
// kEndsFirst = true` (the engine, whose scene still reaches the others as it is torn down) goes
// before all of them.
//
// Owners nest: a new one is current while it lives, and the one before is current again after
// (its instances untouched). Worker threads reach the current owner too; the owner must outlive
// them, which it does for the ones it owns (their holders join them when they go).
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/Assert.h"

namespace cb {

class AppState {
public:
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // The owner in charge; there must be one (main, the browser's entry or the test fixture made it).
    // Checked in every build (one comparison): without an owner there is nothing to reach.
    static AppState& current() {
        AppState* s = currentOrNull();
        if (!s) [[unlikely]]
            detail::assertFailed("AppState::currentOrNull() != nullptr",
                                 "no cb::AppState: main, the browser's entry or the test fixture creates one", __FILE__,
                                 __LINE__);
        return *s;
    }
    static AppState* currentOrNull();

    // This owner's T, made with `make` (default: T's default constructor) on first use and ended
    // with `destroy` (default: delete; a T whose constructor or destructor only a friend may call
    // gets both from the friend).
    template <class T>
    T& get(T* (*make)(), void (*destroy)(void*));
    template <class T>
    T& get() {
        return get<T>(&makeNew<T>, &deleteAs<T>);
    }
    template <class T>
    static T* makeNew() {
        return new T();
    }
    template <class T>
    static void deleteAs(void* p) {
        delete static_cast<T*>(p);
    }
    // This owner's T if it has been made, else nullptr.
    template <class T>
    T* find();
    // Drops this owner's T (its destructor runs now): the next get<T>() makes a fresh one.
    template <class T>
    void reset();

    // How many instances this owner holds.
    size_t size() const;

private:
    struct Slot {
        const void* key = nullptr;
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
        bool endsFirst = false;
    };
    template <class T>
    static const void* keyOf() {
        static char k;  // not const: each type's own address, never merged with another's
        return &k;
    }
    Slot* slot(const void* key);
    void add(Slot s);
    void drop(const void* key);

    mutable std::recursive_mutex m_;
    std::vector<Slot> slots_;  // in the order they were made
    AppState* previous_ = nullptr;
};

// (Function pointers rather than lambdas: gcc gives a lambda of a default argument, or of a
// template, of a type in an unnamed namespace weak linkage, so two such types of the same name in
// two files share one.)
template <class T>
T& AppState::get(T* (*make)(), void (*destroy)(void*)) {
    std::lock_guard lock(m_);
    if (Slot* s = slot(keyOf<T>())) return *static_cast<T*>(s->object);
    // Made with the lock held: a constructor that asks for another instance of this owner on
    // the same thread gets it (the mutex is recursive).
    T* made = make();
    bool first = false;
    if constexpr (requires { T::kEndsFirst; }) first = T::kEndsFirst;
    add({keyOf<T>(), made, destroy, first});
    return *made;
}

template <class T>
T* AppState::find() {
    std::lock_guard lock(m_);
    Slot* s = slot(keyOf<T>());
    return s ? static_cast<T*>(s->object) : nullptr;
}

template <class T>
void AppState::reset() {
    drop(keyOf<T>());
}

// A piece of state of a source file of its own (what a function-local static held before):
//
//     State& state() { return cb::AppState::current().get<State>(); }
template <class T>
T& ownedState() {
    return AppState::current().get<T>();
}

// A value shared by every user of one name, kept by the current owner of the process's state and
// read and assigned as a plain variable would be (a class's "shared by all instances" field):
//
//     static inline cb::OwnedValue<bool, BannerAdScript> isAdsBannerLoaded;  // false in each owner
template <class T, class Tag>
class OwnedValue {
public:
    operator T() const { return held().value; }
    OwnedValue& operator=(T v) {
        held().value = std::move(v);
        return *this;
    }

private:
    struct Held {
        T value{};
    };
    static Held& held() { return AppState::current().get<Held>(); }
};

}  // namespace cb
