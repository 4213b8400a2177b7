#include "default_shader_stage.hpp"

#include "engine/core/async/completion_source.hpp"
#include "engine/core/async/thread_pool.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/read_only_file.hpp"
#include "renderer.hpp"
#include "source_text_decoding.hpp"

#include <array>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Core::Rendering
{

namespace
{

using Core::Logging::Logger;

// The tables every stage of the process shares, under one lock. Paths are compared as written.
struct SourceTables
{
    SourceTables()
    {
        SourceCache.reserve(100);
        PendingReads.reserve(32);
    }

    std::mutex Lock;
    // Only non-empty texts; entries stay for the life of the process.
    std::unordered_map<std::string, std::string> SourceCache;
    // The read in flight for a path; loads that find one wait for it.
    std::unordered_map<std::string, Async::CompletionSource<std::string>> PendingReads;
};

SourceTables& Tables()
{
    // Never destroyed: a read may still finish on a pool thread while the process exits.
    static SourceTables* tables = new SourceTables();
    return *tables;
}

std::string ReadWholeText(const std::string& path)
{
    Core::ReadOnlyFile file(path);
    std::vector<std::byte> bytes;
    std::array<std::byte, 1024> buffer;
    while (const std::size_t count = file.ReadSome(buffer.data(), buffer.size()))
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    return DecodeSourceText(bytes);
}

} // namespace

DefaultShaderStage::DefaultShaderStage(std::int32_t type) : Type(type)
{
    CompiledData.reserve(2);
}

Async::Task<std::string> DefaultShaderStage::LoadFromFile(std::string path)
{
    // Before the cache: a cached file that has since gone is reported as missing.
    if (!Core::IsFile(path))
    {
        Logger::Log<Logging::Error>("Cant read shader at path " + path);
        co_return std::string();
    }

    SourceTables& tables = Tables();
    enum class Step
    {
        Cached,
        WaitForRead,
        Read,
    } step;
    std::string text;
    Async::CompletionSource<std::string> read;
    {
        const std::lock_guard lock(tables.Lock);
        if (const auto cached = tables.SourceCache.find(path); cached != tables.SourceCache.end())
        {
            text = cached->second;
            step = Step::Cached;
        }
        else if (const auto pending = tables.PendingReads.find(path); pending != tables.PendingReads.end())
        {
            read = pending->second;
            step = Step::WaitForRead;
        }
        else
        {
            tables.PendingReads.emplace(path, read);
            step = Step::Read;
        }
    }

    if (step == Step::Cached)
        co_return text;
    if (step == Step::WaitForRead)
    {
        std::string shared = co_await read;
        co_return shared;
    }

    std::exception_ptr fault;
    try
    {
        co_await Async::ResumeOnPool();
        text = ReadWholeText(path);
    }
    catch (...)
    {
        fault = std::current_exception();
    }

    {
        const std::lock_guard lock(tables.Lock);
        // A failed read leaves nothing behind: a later load tries the file again.
        tables.PendingReads.erase(path);
        if (!fault && !text.empty())
            tables.SourceCache.try_emplace(path, text);
    }
    // Completed outside the lock: the waiters resume here and may load again.
    if (fault)
    {
        read.SetException(fault);
        std::rethrow_exception(fault);
    }
    read.SetResult(text);

    if (text.empty())
        Logger::Log<Logging::Error>(*this, "Shader code " + path + " exists, but can't be properly readed");
    co_return text;
}

DefaultShaderStage::CompiledEntry* DefaultShaderStage::FindCompiled(const Renderer& renderer)
{
    for (CompiledEntry& entry : CompiledData)
    {
        if (entry.Target == renderer.Id)
            return &entry;
    }
    return nullptr;
}

ShaderStageData DefaultShaderStage::GetData(const Renderer& renderer)
{
    if (const CompiledEntry* entry = FindCompiled(renderer))
        return entry->Data;
    Logger::Log<Logging::Error>(*this, "There no compiled shader for target " + renderer.Id.ToString());
    return {};
}

} // namespace Core::Rendering
