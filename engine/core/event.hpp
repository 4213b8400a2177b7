#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Core
{

// Identifies one added handler, so that exactly that handler can be removed again.
using EventSubscription = std::uint64_t;

// A multicast event. The handler list is immutable and published through one atomic word;
// adding and removing swap in a new list with compare-and-swap. A raise walks the list present
// when it began, so handlers may add or remove handlers (themselves too) while it runs, on this
// thread or another.
//
// A replaced list is freed as soon as the last raise walking it is done (split reference count):
// the published word carries, beside the list's address, how many raises took that list from it
// and are still running. A raise leaving a list that is still published takes itself off that
// count; the change that replaces a list hands the count over to the list itself, and whoever
// brings the list's own count to zero, the change or the last raise leaving it, frees it. Raises
// take no lock: taking a list is one atomic add, and leaving it retries only when another raise
// or change has succeeded meanwhile.
template <typename... Args> class Event
{
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // No raise may still run.
    ~Event() { delete ListOf(published_.load(std::memory_order_acquire)); }

    EventSubscription Add(Handler handler)
    {
        const EventSubscription id = nextId_.fetch_add(1, std::memory_order_relaxed);
        auto shared = std::make_shared<const Handler>(std::move(handler));
        Change(
            [&](std::vector<Entry>& entries)
            {
                entries.push_back(Entry{id, shared});
                return true;
            });
        return id;
    }

    // Answers whether the handler was present; when it was not, the list stays as it is.
    bool Remove(EventSubscription id)
    {
        return Change(
            [&](std::vector<Entry>& entries)
            {
                for (auto it = entries.begin(); it != entries.end(); ++it)
                {
                    if (it->Id == id)
                    {
                        entries.erase(it);
                        return true;
                    }
                }
                return false;
            });
    }

    void Raise(Args... args) const
    {
        // An event that never had a handler; once a list is published there always is one.
        if (ListOf(published_.load(std::memory_order_acquire)) == nullptr)
            return;
        const Hold hold(*this);
        for (const Entry& entry : hold.List->Entries)
            (*entry.Call)(args...);
    }

    std::size_t HandlerCount() const
    {
        if (ListOf(published_.load(std::memory_order_acquire)) == nullptr)
            return 0;
        const Hold hold(*this);
        return hold.List->Entries.size();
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
        // After the list is replaced: the raises still walking it, less those that left before
        // the count was handed over (so it may dip below zero until then).
        std::atomic<std::int64_t> Walkers{0};
    };

    // The published word: the list's address in the low 48 bits (where user-space addresses of
    // 64-bit systems lie) and the raises walking it in the 16 bits above, so at most 65,535 raises
    // of one event may run at once, nested or on threads (a change counts as one while it copies).
    static_assert(sizeof(void*) == 8, "the published word packs an address into 48 bits");
    static constexpr int AddressBits = 48;
    static constexpr std::uint64_t OneWalker = std::uint64_t{1} << AddressBits;
    static constexpr std::uint64_t AddressMask = OneWalker - 1;
    static constexpr std::uint64_t MostWalkers = ~std::uint64_t{0} >> AddressBits;

    // Past either limit of the published word, a later change could free a list that raises still
    // walk; the process ends naming the cause instead.
    [[noreturn]] static void Stop(const char* why) noexcept
    {
        std::fputs(why, stderr);
        std::terminate();
    }

    static HandlerList* ListOf(std::uint64_t word)
    {
        return reinterpret_cast<HandlerList*>(static_cast<std::uintptr_t>(word & AddressMask));
    }
    static std::uint64_t WalkersOf(std::uint64_t word) { return word >> AddressBits; }
    static std::uint64_t WordOf(const HandlerList* list)
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(list));
        // An address above 48 bits would be taken for walkers.
        if ((address & ~AddressMask) != 0)
            Stop("An event's handler list lies above the 48-bit address range that its published word "
                 "holds\n");
        return address;
    }

    // Keeps the list published when it was taken alive until the hold ends, also when a handler
    // throws.
    struct Hold
    {
        explicit Hold(const Event& event) : Owner(event), List(event.Take()) {}
        ~Hold()
        {
            if (List != nullptr)
                Owner.Leave(List);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        const Event& Owner;
        HandlerList* List;
    };

    // Only once a list has been published: the word never returns to holding no list.
    HandlerList* Take() const
    {
        const std::uint64_t word = published_.fetch_add(OneWalker, std::memory_order_acq_rel);
        if (WalkersOf(word) == MostWalkers)
            Stop("More than 65535 raises of one event run at once: its count of raises would wrap\n");
        return ListOf(word);
    }

    void Leave(HandlerList* list) const
    {
        std::uint64_t word = published_.load(std::memory_order_relaxed);
        // The list can only still be published under this address while this walker keeps it
        // alive, so an equal address means the same list.
        while (ListOf(word) == list)
        {
            if (published_.compare_exchange_weak(word, word - OneWalker, std::memory_order_release,
                                                 std::memory_order_relaxed))
                return;
        }
        Release(list, -1);
    }

    // Adds to a replaced list's count of walkers; the one that brings it to zero frees the list.
    static void Release(HandlerList* list, std::int64_t change)
    {
        if (list->Walkers.fetch_add(change, std::memory_order_acq_rel) + change == 0)
            delete list;
    }

    // Publishes a copy of the current list changed by `change`, unless `change` answers that it
    // changed nothing. Answers whether it published.
    template <typename Edit> bool Change(Edit change)
    {
        while (true)
        {
            std::uint64_t word = published_.load(std::memory_order_acquire);
            if (ListOf(word) == nullptr)
            {
                auto first = std::make_unique<HandlerList>();
                if (!change(first->Entries))
                    return false;
                if (published_.compare_exchange_strong(word, WordOf(first.get()), std::memory_order_acq_rel,
                                                       std::memory_order_acquire))
                {
                    first.release();
                    return true;
                }
                continue;
            }

            // Walk the current list as a raise would, so that it cannot be freed while copied.
            Hold hold(*this);
            HandlerList* const current = hold.List;
            std::vector<Entry> entries = current->Entries;
            if (!change(entries))
                return false;
            auto replacement = std::make_unique<HandlerList>();
            replacement->Entries = std::move(entries);
            const std::uint64_t replacementWord = WordOf(replacement.get());

            word = published_.load(std::memory_order_relaxed);
            while (ListOf(word) == current)
            {
                // Fails when a raise takes or leaves the list meanwhile: then try again with its count.
                if (published_.compare_exchange_weak(word, replacementWord, std::memory_order_acq_rel,
                                                     std::memory_order_relaxed))
                {
                    replacement.release();
                    // Hand the walkers over, this change among them, and leave as one of them.
                    hold.List = nullptr;
                    Release(current, static_cast<std::int64_t>(WalkersOf(word)) - 1);
                    return true;
                }
            }
            // Another change came first: leave its predecessor and start again from its list.
        }
    }

    mutable std::atomic<std::uint64_t> published_{0};
    std::atomic<EventSubscription> nextId_{1};
};

} // namespace Core
