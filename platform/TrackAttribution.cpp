/*
 * Owns a single attribution sink, initialises it from the settings and forwards the ad view event
 * to it.
 */
#include "platform/TrackAttribution.h"

#include "engine/Resources.h"
#include "platform/Settings.h"
#include "platform/providers/AnalyticsSinks.h"

namespace {
std::unique_ptr<AttributionSink>& Sink() {
    static std::unique_ptr<AttributionSink> sink;
    return sink;
}
}  // namespace

void TrackAttribution::Connect() {
    const Settings* s = Settings::GetInstance();
    // A sink set earlier is kept and only initialised, so SetSink has to come before Connect to
    // replace the file sink.
    if (!Sink())
        Sink() = std::make_unique<FileAttributionSink>(
            engine::Resources::PersistentDataPath() + "/attribution.jsonl",
            s ? s->attributionCollectorUrl : "");
    Sink()->Init(s ? s->attributionDevKey : "", Settings::GetApplicationID(),
                 !Settings::IsApplicationLogsDisabled());
}

void TrackAttribution::Events::AdView() {
    // Without a sink, as before Connect, the event is dropped and not queued.
    if (Sink()) Sink()->TrackEvent("ad_view", {});
}

void TrackAttribution::SetSink(std::unique_ptr<AttributionSink> sink) {
    Sink() = std::move(sink);
}
AttributionSink* TrackAttribution::GetSink() {
    return Sink().get();
}
