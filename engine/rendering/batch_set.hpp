#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace Core::Rendering
{

class Batch;

// Hash and equality of engine resources by identity (their Id), for sets of shared resources.
struct ResourceIdHash
{
    template <typename Resource> std::size_t operator()(const std::shared_ptr<Resource>& resource) const
    {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(resource->GetHashCode()));
    }
};

struct ResourceIdEqual
{
    template <typename Resource>
    bool operator()(const std::shared_ptr<Resource>& left, const std::shared_ptr<Resource>& right) const
    {
        return left->Equals(right.get());
    }
};

// The batches every pass draws.
using BatchSet = std::unordered_set<std::shared_ptr<Batch>, ResourceIdHash, ResourceIdEqual>;

} // namespace Core::Rendering
