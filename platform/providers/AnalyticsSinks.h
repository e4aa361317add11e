#pragma once
// Analytics and attribution sink adapters.
// Implements: the mobile analytics service (named user properties, named events with text
// parameters), the engine's analytics service (custom events with parameters) and the install
// attribution service (developer key, application id, debug switch, named events). The desktop
// forms append one JSON object per event to a JSON-lines file in the profile folder (kept open,
// flushed per event) and, when a collector address is set, also POST it there without waiting.
// Leaves out: batching, retries, offline queues, consent, sessions kept by the service itself,
// install referrers and deep links.
// The null forms drop everything.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

class MobileAnalyticsSink {
public:
    virtual ~MobileAnalyticsSink() = default;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void LogEvent(const std::string& name, const AnalyticsParams& parameters) = 0;
};

class EngineAnalyticsSink {
public:
    virtual ~EngineAnalyticsSink() = default;
    virtual void CustomEvent(const std::string& name, const AnalyticsParams& parameters) = 0;
};

class AttributionSink {
public:
    virtual ~AttributionSink() = default;
    virtual void Init(const std::string& developerKey, const std::string& applicationId, bool debug) = 0;
    virtual void TrackEvent(const std::string& name, const AnalyticsParams& values) = 0;
};

class NullMobileAnalyticsSink final : public MobileAnalyticsSink {
public:
    void SetUserProperty(const std::string&, const std::string&) override {}
    void LogEvent(const std::string&, const AnalyticsParams&) override {}
};

class NullEngineAnalyticsSink final : public EngineAnalyticsSink {
public:
    void CustomEvent(const std::string&, const AnalyticsParams&) override {}
};

class NullAttributionSink final : public AttributionSink {
public:
    void Init(const std::string&, const std::string&, bool) override {}
    void TrackEvent(const std::string&, const AnalyticsParams&) override {}
};

// One JSON line per record; opens the file on first use and keeps it open.
class JsonLinesWriter {
public:
    JsonLinesWriter(std::string path, std::string collectorUrl);
    ~JsonLinesWriter();
    JsonLinesWriter(const JsonLinesWriter&) = delete;
    JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;
    void Write(const std::string& line);  // line: one serialised JSON object
    const std::string& Path() const { return path_; }

private:
    std::string path_, collectorUrl_;
    std::string folder_;  // the file's folder, found when the writer is made
    std::FILE* file_ = nullptr;
    bool failed_ = false;  // the file could not be opened; said once
};

class FileMobileAnalyticsSink final : public MobileAnalyticsSink {
public:
    FileMobileAnalyticsSink(std::string path, std::string collectorUrl);
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void LogEvent(const std::string& name, const AnalyticsParams& parameters) override;

private:
    JsonLinesWriter writer_;
    AnalyticsParams userProperties_;  // as last set, in first-set order
    std::string line_;                // kept between events
};

class FileEngineAnalyticsSink final : public EngineAnalyticsSink {
public:
    FileEngineAnalyticsSink(std::string path, std::string collectorUrl);
    void CustomEvent(const std::string& name, const AnalyticsParams& parameters) override;

private:
    JsonLinesWriter writer_;
    std::string line_;  // kept between events
};

class FileAttributionSink final : public AttributionSink {
public:
    FileAttributionSink(std::string path, std::string collectorUrl);
    void Init(const std::string& developerKey, const std::string& applicationId, bool debug) override;
    void TrackEvent(const std::string& name, const AnalyticsParams& values) override;

private:
    JsonLinesWriter writer_;
    std::string applicationId_;
    std::string line_, debugLine_;  // kept between events
    bool initialised_ = false, debug_ = false;
};
