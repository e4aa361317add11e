/*
 * Loads urls through a folder of cached copies, each load being a small state machine held in a
 * slot of routines_. CoroutineLoadFromCacheOrDownload fills a slot, Update gives running slots one
 * Step per call, and Finish hands the request and path to the callback. A version above 0 tries
 * the cached copy first and falls back to the url; a version of 0 or more stores what was
 * downloaded. If storing fails, the request stays in memory until TakeUnsaved collects it.
 * Callbacks may start new loads, which can reuse a finished slot or move the whole list, so
 * references to a Routine are short-lived.
 */
#include "gameplay/ResouceDownloadWithCache.h"

#include <algorithm>
#include <charconv>

#include "engine/Log.h"
#include "engine/Resources.h"

// The result names files on disk, so another constant, or multiplying before the xor, would leave
// the existing copies unfindable. The unsigned cast stops bytes above 127 from being sign-extended
// where char is signed, which would change the names.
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
    std::string out;
    CachePath(url, version, cachingType, out);
    return out;
}

void ResouceDownloadWithCache::CachePath(std::string_view url, int32_t version, CachingType cachingType,
                                         std::string& out) {
    // The name hashes the version's digits followed by the url, without joining them.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, version).ptr;
    // Continuing the hash from the digits equals hashing the joined text: version 12 with url "a"
    // gives Hash("12a"), the number GetHashString would put in the name. The extensions below must
    // stay in step with that method's.
    uint32_t h = Hash(std::string_view(digits, size_t(end - digits)));
    for (char c : url) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    // A 32-bit value has at most 10 decimal digits, so the buffer cannot run out.
    char name[16];
    const auto nameEnd = std::to_chars(name, name + sizeof name, h).ptr;
    out.assign(engine::Resources::TemporaryCachePath()).append("/").append(name, size_t(nameEnd - name));
    switch (cachingType) {
        case CachingType::TEXTURE:
            out += ".jpg";
            break;
        case CachingType::VIDEO:
            out += ".mp4";
            break;
        case CachingType::AUDIO:
            out += ".mp3";
            break;
        case CachingType::TEXTASSET:
            break;
    }
}

int32_t ResouceDownloadWithCache::CoroutineLoadFromCacheOrDownload(const std::string& url, int32_t version,
                                                                   CachingType cachingType, Progress progress,
                                                                   CallBack callBack) {
    // A finished routine's slot is used again, its texts keeping their storage.
    Routine* r = nullptr;
    for (auto& old : routines_)
        if (old.done) {
            r = &old;
            break;
        }
    if (!r) r = &routines_.emplace_back();
    // A reused slot gets a fresh id, so an id from its earlier load no longer matches anything and
    // IsRunning answers false for it.
    r->id = nextId_++;
    r->url.assign(url);
    r->version = version;
    r->type = cachingType;
    CachePath(url, version, cachingType, r->cachePath);
    r->progress = std::move(progress);
    r->callBack = std::move(callBack);
    r->request.reset();
    r->fromCache = false;
    r->started = false;
    r->done = false;
    // One started by a routine's callback takes its first step at the next Update, wherever
    // its slot lies.
    r->waits = updating_;
    return r->id;
}

std::shared_ptr<engine::WebRequest> ResouceDownloadWithCache::TakeUnsaved(const std::string& cachePath) {
    // There is one slot for unsaved downloads: a later failed write replaces the earlier one, and
    // a path that doesn't match leaves it in place. Moving the pointer out empties the slot, so a
    // second call returns null.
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
    updating_ = true;
    // Routines appended by a callback lie beyond this count and are not stepped in this pass.
    // Those placed in a reused slot may lie ahead of i, so the waits flag holds them back until
    // the loop below clears it.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i)
        if (!routines_[i].done && !routines_[i].waits) Step(routines_[i]);
    updating_ = false;
    for (auto& r : routines_) r.waits = false;
}

void ResouceDownloadWithCache::Step(Routine& r) {
    if (!r.started) {
        r.started = true;
        // The first step only issues the request; later steps poll it. Version 0 skips the cache
        // read but still overwrites the stored copy, while a negative version neither reads nor
        // writes it.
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
        // A failed read of the cached copy counts as a miss, not an error. The routine stays alive
        // with fromCache off, so the next steps follow the download path, and the callback hears
        // only of that result.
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
    // Reached only by a completed download, since a cache hit has returned above and needs no
    // rewriting.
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
                // The path is kept as the key: the callback receives this same path although no
                // new copy was written there, and passes it to TakeUnsaved to get the bytes.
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
    // Marked done before the callback runs, so a load started from inside it may take this very
    // slot. Nothing may touch r after the callback is called. The request comes by value, which
    // keeps it alive through the reset below.
    r.done = true;
    // Moved out first: the callback may start routines and move this one in the list.
    CallBack cb = std::move(r.callBack);
    r.callBack = nullptr;
    r.progress = nullptr;
    r.request.reset();
    // Copied: the callback may start a routine in this one's slot, which rewrites its path.
    finishedPath_.assign(path);
    if (cb) cb(std::move(request), finishedPath_);
}
