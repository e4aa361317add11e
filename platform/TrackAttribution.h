#pragma once
// Install attribution: one event, "ad_view", goes to the attribution service.
#include <memory>

class AttributionSink;

class TrackAttribution {
public:
    // Hands the service its developer key (a setting), the application id and the debug switch
    // (on while the platform logs are), then initialises it.
    static void Connect();
    struct Events {
        static void AdView();
    };
    // Until set, Connect makes the file sink in the profile folder.
    static void SetSink(std::unique_ptr<AttributionSink> sink);
    static AttributionSink* GetSink();
};
