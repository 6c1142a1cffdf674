#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A list of handlers. Raising walks a copy, so a handler may add or remove
// handlers (itself included) while the event is being raised.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    int add(Handler h) {
        handlers_.emplace_back(++lastId_, std::move(h));
        return lastId_;
    }
    void remove(int id) {
        std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
    }
    void raise(Args... args) const {
        auto copy = handlers_;
        for (auto& [id, h] : copy) {
            if (contains(id))
                h(args...);
        }
    }
    size_t size() const { return handlers_.size(); }

  private:
    bool contains(int id) const {
        for (auto& e : handlers_)
            if (e.first == id)
                return true;
        return false;
    }
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

}  // namespace platform
