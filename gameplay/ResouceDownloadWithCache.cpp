#include "gameplay/ResouceDownloadWithCache.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Resources.h"

uint32_t ResouceDownloadWithCache::Hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::string ResouceDownloadWithCache::GetHashString(CachingType cachingType, const std::string& s) {
    std::string name = std::to_string(Hash(s));
    switch (cachingType) {
        case CachingType::TEXTURE:
            return name + ".jpg";
        case CachingType::VIDEO:
            return name + ".mp4";
        case CachingType::AUDIO:
            return name + ".mp3";
        case CachingType::TEXTASSET:
            break;
    }
    return name;
}

std::string ResouceDownloadWithCache::CachePath(const std::string& url, int32_t version,
                                                CachingType cachingType) {
    return engine::Resources::TemporaryCachePath() + "/" +
           GetHashString(cachingType, std::to_string(version) + url);
}

int32_t ResouceDownloadWithCache::CoroutineLoadFromCacheOrDownload(const std::string& url, int32_t version,
                                                                   CachingType cachingType, Progress progress,
                                                                   CallBack callBack) {
    // Finished routines are dropped here, outside any routine's own callback.
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return r.done; }),
        routines_.end());
    Routine r;
    r.id = nextId_++;
    r.url = url;
    r.version = version;
    r.type = cachingType;
    r.cachePath = CachePath(url, version, cachingType);
    r.progress = std::move(progress);
    r.callBack = std::move(callBack);
    routines_.push_back(std::move(r));
    return routines_.back().id;
}

std::shared_ptr<engine::WebRequest> ResouceDownloadWithCache::TakeUnsaved(const std::string& cachePath) {
    if (!unsaved_ || cachePath != unsavedPath_) return nullptr;
    unsavedPath_.clear();
    return std::move(unsaved_);
}

bool ResouceDownloadWithCache::IsRunning(int32_t id) const {
    for (const auto& r : routines_)
        if (r.id == id) return !r.done;
    return false;
}

int32_t ResouceDownloadWithCache::Running() const {
    return static_cast<int32_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const Routine& r) { return !r.done; }));
}

void ResouceDownloadWithCache::Update() {
    // By index: a callback may start another routine and grow the list.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i)
        if (!routines_[i].done) Step(routines_[i]);
}

void ResouceDownloadWithCache::Step(Routine& r) {
    if (!r.started) {
        r.started = true;
        if (r.version > 0) {
            r.fromCache = true;
            r.request = engine::WebRequest::Get(engine::Web::FileUrl(r.cachePath));
        } else {
            r.request = engine::WebRequest::Get(r.url);
        }
        return;
    }
    if (!r.request->IsDone()) {
        if (r.progress) r.progress(r.request->Progress());
        return;
    }
    if (r.fromCache) {
        if (r.request->Failed()) {
            engine::Log::Info("CACHE: [" + r.url + "] " + std::string(kNotInCache) + r.request->Error());
            r.fromCache = false;
            r.request = engine::WebRequest::Get(r.url);
            return;
        }
        if (r.progress) r.progress(1);
        Finish(r, r.request, r.cachePath);
        return;
    }
    if (r.request->Failed()) {
        engine::Log::Warning("CACHE: [" + r.url + "] " + std::string(kDownloadError) + r.request->Error());
        Finish(r, nullptr, "");
        return;
    }
    if (r.version >= 0) {
        if (r.type == CachingType::TEXTURE || r.type == CachingType::TEXTASSET ||
            r.type == CachingType::VIDEO || r.type == CachingType::AUDIO) {
            // Text and bytes are the same on this system: the body is written as it came.
            const auto& bytes = r.request->Bytes();
            engine::MakeDirs(engine::Resources::TemporaryCachePath());
            std::string error;
            if (!engine::WriteFileAtomic(r.cachePath, bytes.data(), bytes.size(), &error)) {
                // The download is still good: it is used from memory, and fetched again next time.
                if (!saidUnwritable_)
                    engine::Log::Warning("CACHE: [" + engine::Resources::TemporaryCachePath() +
                                         "] is not writable (" + error +
                                         "); downloads play from memory and are fetched again next time");
                saidUnwritable_ = true;
                unsavedPath_ = r.cachePath;
                unsaved_ = r.request;
            }
        } else {
            engine::Log::Warning("CACHE: [" + r.url + "] " + std::string(kUnknownType));
            Finish(r, nullptr, "");
            return;
        }
    }
    if (r.progress) r.progress(1);
    Finish(r, r.request, r.cachePath);
}

void ResouceDownloadWithCache::Finish(Routine& r, std::shared_ptr<engine::WebRequest> request,
                                      const std::string& path) {
    r.done = true;
    // Moved out first: the callback may start routines and move this one in the list.
    CallBack cb = std::move(r.callBack);
    r.callBack = nullptr;
    r.progress = nullptr;
    r.request.reset();
    const std::string p = path;
    if (cb) cb(std::move(request), p);
}
