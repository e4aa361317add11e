#pragma once
// The desktop share: a copy of the picture in the user's pictures folder under a dated name, and
// the message on the clipboard for pasting wherever the player shares it.
// Implements: the pictures folder (`xdg-user-dir PICTURES`, else ~/Pictures; with --profile DIR,
// DIR/pictures so tests and demos never write into the user's folders), a copy written under a
// temporary name and renamed into place (never a half-written picture), the clipboard text, the
// success or error answer.
// Leaves out: posting anywhere; choosing an application to share with.
#include <cstdint>
#include <string>

#include "platform/providers/ShareProvider.h"

class DesktopShare : public ShareProvider {
public:
    static constexpr uint64_t kMaxPictureBytes = 64ull << 20;

    void Picture(const std::string& path, const std::string& text) override;

    // Where copies go; `folder` overrides it (tests), empty restores the rule above.
    static std::string PicturesFolder();
    static void SetPicturesFolder(std::string folder);
    // "<product> YYYY-MM-DD HH.MM.SS.png" of a local timestamp.
    static std::string DatedName(const std::string& product, int64_t localSeconds);
    // Copies `from` into `folder` as `name` (or "name (2)" and on when taken) through a temporary
    // file; the final path, or empty with `error` set.
    static std::string CopyInto(const std::string& from, const std::string& folder, const std::string& name,
                                std::string& error);

    std::string lastPath;  // the last copy written
};
