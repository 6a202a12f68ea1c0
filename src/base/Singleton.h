#pragma once
// The one lazily created, process-wide instance of T, for the app's global records and managers
// (G_Data, G_SaveCtr, ...). T may keep its constructor private and befriend Singleton<T>.
//
//     static G_Data& Instance() { return cb::Singleton<G_Data>::instance(); }
#include <memory>

namespace cb {

template <class T>
class Singleton {
public:
    static T& instance() {
        auto& s = slot();
        if (!s) s.reset(new T());
        return *s;
    }
    // Drops the instance: the next instance() starts from T's initial values.
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> s;
        return s;
    }
};

}  // namespace cb
