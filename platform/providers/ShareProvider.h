#pragma once
// The share sheet: takes a picture file and a message; answers later through the settings
// object's native_OnShareSuccess / native_OnShareError.
#include <string>

class ShareProvider {
public:
    virtual ~ShareProvider() = default;
    virtual void Picture(const std::string& path, const std::string& text) = 0;
};
