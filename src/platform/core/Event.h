#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// A subscription to an event, returned by Event::connect. Dropping it (or
// calling disconnect) removes the handler; it holds the event only weakly, so
// it is safe to drop after the event itself is gone. Move-only: exactly one
// owner decides when the handler stops.
class Connection {
  public:
    Connection() = default;
    Connection(Connection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, {})) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            disconnect_ = std::exchange(o.disconnect_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto d = std::exchange(disconnect_, {}))
            d();
    }
    bool connected() const { return static_cast<bool>(disconnect_); }

  private:
    template <class...>
    friend class Event;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    std::function<void()> disconnect_;
};

// A list of handlers. Raising walks a copy, so a handler may add or remove
// handlers (itself included) while the event is being raised. A copy of an
// event (a control copied from a template) carries copies of the handlers,
// but connections made on the original never reach into the copy.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event& o) : handlers_(std::make_shared<List>(*o.handlers_)) {}
    Event& operator=(const Event& o) {
        if (this != &o)
            handlers_ = std::make_shared<List>(*o.handlers_);
        return *this;
    }

    int add(Handler h) {
        handlers_->entries.emplace_back(++handlers_->lastId, std::move(h));
        return handlers_->lastId;
    }
    void remove(int id) { handlers_->remove(id); }
    // Adds a handler that stays until the returned connection is dropped.
    [[nodiscard]] Connection connect(Handler h) {
        int id = add(std::move(h));
        std::weak_ptr<List> list = handlers_;
        return Connection([list, id] {
            if (auto l = list.lock())
                l->remove(id);
        });
    }
    void raise(Args... args) const {
        auto copy = handlers_->entries;
        for (auto& [id, h] : copy) {
            if (handlers_->contains(id))
                h(args...);
        }
    }
    size_t size() const { return handlers_->entries.size(); }

  private:
    struct List {
        std::vector<std::pair<int, Handler>> entries;
        int lastId = 0;
        void remove(int id) {
            std::erase_if(entries, [id](const auto& e) { return e.first == id; });
        }
        bool contains(int id) const {
            for (auto& e : entries)
                if (e.first == id)
                    return true;
            return false;
        }
    };
    std::shared_ptr<List> handlers_ = std::make_shared<List>();
};

}  // namespace platform
