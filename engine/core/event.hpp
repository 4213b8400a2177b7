#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Core
{

// Identifies one added handler, so that exactly that handler can be removed again.
using EventSubscription = std::uint64_t;

// A multicast event. The handler list is immutable and published through one atomic pointer;
// adding and removing swap in a new list with compare-and-swap. A raise walks the list present
// when it began, so handlers may add or remove handlers (themselves too) while it runs.
// Replaced lists stay alive until the event goes, since a raise on another thread may still
// be reading one; handler lists change rarely, so the cost is small.
template <typename... Args> class Event
{
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    ~Event()
    {
        const HandlerList* list = current_.load(std::memory_order_acquire);
        while (list != nullptr)
        {
            const HandlerList* older = list->Replaced;
            delete list;
            list = older;
        }
    }

    EventSubscription Add(Handler handler)
    {
        const EventSubscription id = nextId_.fetch_add(1, std::memory_order_relaxed);
        auto shared = std::make_shared<const Handler>(std::move(handler));
        Swap([&](std::vector<Entry>& entries) { entries.push_back(Entry{id, shared}); });
        return id;
    }

    // Answers whether the handler was present.
    bool Remove(EventSubscription id)
    {
        bool found = false;
        Swap(
            [&](std::vector<Entry>& entries)
            {
                found = false;
                for (auto it = entries.begin(); it != entries.end(); ++it)
                {
                    if (it->Id == id)
                    {
                        entries.erase(it);
                        found = true;
                        return;
                    }
                }
            });
        return found;
    }

    void Raise(Args... args) const
    {
        const HandlerList* list = current_.load(std::memory_order_acquire);
        if (list == nullptr)
            return;
        for (const Entry& entry : list->Entries)
            (*entry.Call)(args...);
    }

    std::size_t HandlerCount() const
    {
        const HandlerList* list = current_.load(std::memory_order_acquire);
        return list == nullptr ? 0 : list->Entries.size();
    }

  private:
    struct Entry
    {
        EventSubscription Id;
        std::shared_ptr<const Handler> Call;
    };

    struct HandlerList
    {
        std::vector<Entry> Entries;
        const HandlerList* Replaced = nullptr;
    };

    template <typename Change> void Swap(Change change)
    {
        const HandlerList* expected = current_.load(std::memory_order_acquire);
        while (true)
        {
            auto* replacement = new HandlerList{};
            if (expected != nullptr)
                replacement->Entries = expected->Entries;
            change(replacement->Entries);
            replacement->Replaced = expected;
            if (current_.compare_exchange_weak(expected, replacement, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
                return;
            delete replacement;
        }
    }

    std::atomic<const HandlerList*> current_{nullptr};
    std::atomic<EventSubscription> nextId_{1};
};

} // namespace Core
