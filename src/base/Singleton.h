#pragma once
// The app's global records and managers (G_Data, G_SaveCtr, ...): one instance of T per owner of
// the process's state (base/AppState.h), made on first use and gone with the owner. T may keep
// its constructor private and befriend Singleton<T>.
//
//     static G_Data& Instance() { return cb::Singleton<G_Data>::instance(); }
#include "base/AppState.h"

namespace cb {

template <class T>
class Singleton {
public:
    // The current owner's instance (there must be an owner: CB_ASSERT).
    static T& instance() { return AppState::current().get<T>(&make, &destroy); }
    // Drops the instance: the next instance() starts from T's initial values.
    static void reset() { AppState::current().reset<T>(); }

private:
    static T* make() { return new T(); }
    static void destroy(void* p) { delete static_cast<T*>(p); }
};

}  // namespace cb
