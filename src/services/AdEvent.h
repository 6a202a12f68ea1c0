#pragma once
// An event of an advertising SDK object: the app subscribes handlers, the network raises it.
// Networks raise their events on the main thread, in a frame after the call that caused them.
#include <functional>
#include <utility>
#include <vector>

namespace cb {

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    void subscribe(Handler h) {
        if (h) handlers_.push_back(std::move(h));
    }
    AdEvent& operator+=(Handler h) {
        subscribe(std::move(h));
        return *this;
    }
    [[nodiscard]] size_t handlerCount() const { return handlers_.size(); }

    // Network use: calls every handler in subscription order. A handler may subscribe more.
    void raise(Args... args) const {
        auto copy = handlers_;
        for (auto& h : copy) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace cb
