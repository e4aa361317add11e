#pragma once
// The download cache: a file is read from the temporary cache folder when a copy of its version
// is there, else downloaded and written there. Each load is a routine advanced once per frame
// from Update; the web requests themselves run on the engine's worker.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Function.h"
#include "engine/Web.h"
#include "framework/Singleton.h"

class ResouceDownloadWithCache : public SingletonMono<ResouceDownloadWithCache> {
public:
    enum class CachingType : int32_t { TEXTURE = 0, TEXTASSET = 1, VIDEO = 2, AUDIO = 3 };

    static constexpr std::string_view kNotInCache =
        "Didn't find a file in the cache. Proceeding to download from url.\n";
    static constexpr std::string_view kDownloadError = "Error downloading file :: ";
    static constexpr std::string_view kUnknownType = "Trying to save unknown file type.";

    using Progress = engine::Function<void(float)>;
    // The finished request (null after a failed download) and the local cache path ("" then).
    using CallBack = engine::Function<void(std::shared_ptr<engine::WebRequest>, const std::string&)>;

    // Stable across runs: FNV-1a, 32 bits.
    static uint32_t Hash(std::string_view s);
    // Decimal hash of s plus ".jpg" (TEXTURE), ".mp4" (VIDEO), ".mp3" (AUDIO), nothing (TEXTASSET).
    static std::string GetHashString(CachingType cachingType, const std::string& s);
    // Where the copy of url at this version lives.
    static std::string CachePath(const std::string& url, int32_t version, CachingType cachingType);
    // The same into `out` (its storage kept from call to call).
    static void CachePath(std::string_view url, int32_t version, CachingType cachingType, std::string& out);

    // Starts a routine (first step at the next Update). version > 0 reads the cache first;
    // version >= 0 writes a download to it. Returns the routine's id.
    int32_t CoroutineLoadFromCacheOrDownload(const std::string& url, int32_t version, CachingType cachingType,
                                             Progress progress, CallBack callBack);
    bool IsRunning(int32_t id) const;
    // The download whose copy at cachePath could not be written (a full or read-only cache): the
    // song plays from these bytes. Handed out once.
    std::shared_ptr<engine::WebRequest> TakeUnsaved(const std::string& cachePath);
    int32_t Running() const;  // routines not finished yet

    void Update() override;  // advances every routine by one step

private:
    struct Routine {
        int32_t id = 0;
        std::string url, cachePath;
        int32_t version = 0;
        CachingType type = CachingType::AUDIO;
        Progress progress;
        CallBack callBack;
        std::shared_ptr<engine::WebRequest> request;
        bool fromCache = false;  // the running request reads the cached copy
        bool started = false;
        bool done = false;
        bool waits = false;  // started during an Update: its first step is at the next one
    };
    void Step(Routine& r);
    void Finish(Routine& r, std::shared_ptr<engine::WebRequest> request, const std::string& path);
    std::vector<Routine> routines_;
    int32_t nextId_ = 1;
    std::string unsavedPath_;
    std::shared_ptr<engine::WebRequest> unsaved_;
    bool saidUnwritable_ = false;
    bool updating_ = false;
    std::string finishedPath_;  // the path handed to a finishing routine's callback
};
