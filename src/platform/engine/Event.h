#pragma once
// Event<Args...>: handlers subscribed with a token. A raise calls the handlers present when it starts,
// so a handler may subscribe or unsubscribe others safely. The handler list is replaced as a whole
// with an atomic compare-and-swap, so subscribing, unsubscribing and raising may happen on any thread.
// Life() gives a handle that expires when the event is destroyed, for code that raises an event it
// does not own after a wait (its owner may die meanwhile, a scene load for one).
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    int Subscribe(Handler fn) {
        const int id = nextId_.fetch_add(1) + 1;
        Replace([&](List& l) { l.push_back({id, fn}); });
        return id;
    }
    void Unsubscribe(int id) {
        Replace([&](List& l) { std::erase_if(l, [id](const Entry& e) { return e.id == id; }); });
    }
    void Clear() { list_.store(std::make_shared<const List>()); }
    std::size_t Count() const {
        auto l = list_.load();
        return l ? l->size() : 0;
    }
    void Raise(Args... args) const {
        auto l = list_.load();
        if (!l) return;
        for (const Entry& e : *l)
            e.fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }
    // Expires when this event is destroyed.
    std::weak_ptr<const void> Life() const { return life_; }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    using List = std::vector<Entry>;

    template <class F> void Replace(F&& change) {
        std::shared_ptr<const List> current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            change(*next);
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange_weak(current, desired)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_{};
    std::atomic<int> nextId_{0};
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

} // namespace engine
