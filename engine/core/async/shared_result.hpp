#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace Core::Async::Detail
{

// A result that many coroutines may await at once and that is completed once. Its state word is
// either the completed mark or the head of an intrusive list of the waiting awaiters; completing
// swaps in the mark and resumes every waiter synchronously on the completing thread. No lock is
// held while they run, so a resumed waiter may complete or await anything.
class SharedResultBase
{
  public:
    SharedResultBase() = default;
    SharedResultBase(const SharedResultBase&) = delete;
    SharedResultBase& operator=(const SharedResultBase&) = delete;

    bool IsCompleted() const noexcept { return state_.load(std::memory_order_acquire) == CompletedMark(); }

  protected:
    struct WaiterNode
    {
        std::coroutine_handle<> Continuation;
        WaiterNode* Next = nullptr;
    };

    // Only the first completion may write the result.
    bool TryClaim() noexcept { return !claimed_.exchange(true, std::memory_order_acq_rel); }

    void SetFault(std::exception_ptr fault) noexcept { fault_ = std::move(fault); }
    void RethrowFault() const
    {
        if (fault_)
            std::rethrow_exception(fault_);
    }

    // After the claimant wrote the result.
    void Publish() noexcept
    {
        auto* waiter = static_cast<WaiterNode*>(state_.exchange(CompletedMark(), std::memory_order_acq_rel));
        while (waiter != nullptr)
        {
            // The resumed coroutine may end its await and so free the node.
            WaiterNode* next = waiter->Next;
            waiter->Continuation.resume();
            waiter = next;
        }
    }

    // False when the result was published meanwhile: the awaiter goes on at once.
    bool TryEnqueue(WaiterNode& waiter) noexcept
    {
        void* head = state_.load(std::memory_order_acquire);
        do
        {
            if (head == CompletedMark())
                return false;
            waiter.Next = static_cast<WaiterNode*>(head);
        } while (!state_.compare_exchange_weak(head, &waiter, std::memory_order_acq_rel,
                                               std::memory_order_acquire));
        return true;
    }

  private:
    const void* CompletedMark() const noexcept { return this; }
    void* CompletedMark() noexcept { return this; }

    std::atomic<void*> state_{nullptr};
    std::atomic<bool> claimed_{false};
    std::exception_ptr fault_;
};

template <typename T> class SharedResult final : public SharedResultBase
{
  public:
    // A void result carries no value; a placeholder keeps one code path.
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    template <typename... Args> bool TrySetValue(Args&&... args)
    {
        if (!TryClaim())
            return false;
        try
        {
            value_.emplace(std::forward<Args>(args)...);
        }
        catch (...)
        {
            SetFault(std::current_exception());
        }
        Publish();
        return true;
    }

    bool TrySetFault(std::exception_ptr fault) noexcept
    {
        if (!TryClaim())
            return false;
        SetFault(std::move(fault));
        Publish();
        return true;
    }

    // A copy for each awaiter, so that they never share one object across threads.
    T Get() const
    {
        RethrowFault();
        if constexpr (!std::is_void_v<T>)
            return *value_;
    }

    class Awaiter : private WaiterNode
    {
      public:
        explicit Awaiter(SharedResult& result) noexcept : result_(&result) {}

        bool await_ready() const noexcept { return result_->IsCompleted(); }
        bool await_suspend(std::coroutine_handle<> awaiting) noexcept
        {
            this->Continuation = awaiting;
            return result_->TryEnqueue(*this);
        }
        T await_resume() const { return result_->Get(); }

      private:
        // The awaited handle keeps the result alive for the whole await.
        SharedResult* result_;
    };

  private:
    std::optional<Value> value_;
};

} // namespace Core::Async::Detail
