#pragma once
// Pages and pictures: the store, social and feedback links, built from the settings' social table
// and store ids and opened through the URL opener; the share picture captured from a render
// target and written under the data folder.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Function.h"

namespace engine {
struct RenderTexture;
}

class Media {
public:
    // RGB rows of the last capture, created at the first capture with the target's size.
    static std::vector<uint8_t> screenshotBuffer;
    static int screenshotWidth, screenshotHeight;

    static constexpr const char* kSharePicture = "/share.picture.png";
    static std::string SharePicturePath();  // under the persistent data folder

    // onPrepare, onRender and onFinish in that order, then the target's whole area into the
    // buffer. False (logged) when there is nothing to read (no renderer, no target).
    static bool MakeScreenshot(engine::RenderTexture* texture, engine::Action onPrepare,
                               engine::Action onRender, engine::Action onFinish, int x = 0, int y = 0);
    // The buffer as PNG into the share picture file; false when there is none or it failed.
    static bool SaveScreenshot();
    // Frees the buffer (1.5 MB at 540x960) once nothing will save it; the next capture makes it
    // again at its target's size.
    static void ReleaseScreenshot();

    static bool OpenStore();
    static bool OpenReview();
    static bool OpenApplication(const std::string& id, const std::string& bundle);
    // The BRISKEL row, whatever the publisher (the game's own pages).
    static bool OpenTwitter();
    static bool OpenFacebook();
    static bool OpenInstagram();
    // The current publisher's row.
    static bool OpenPublisherTwitter();
    static bool OpenPublisherFacebook();
    static bool OpenPublisherInstagram();
    static bool OpenPublisherYoutube();
    // A full address from a setting (the privacy policy).
    static bool OpenAddress(const std::string& url);

    // The addresses, empty when an id is empty or holds anything but letters, digits, '.', '_'
    // and '-' (a channel path may also hold '/').
    static std::string StoreAddress(const std::string& bundle);
    static std::string TwitterAddress(const std::string& id, const std::string& name);
    static std::string FacebookAddress(const std::string& id);
    static std::string InstagramAddress(const std::string& name);
    static std::string YoutubeAddress(const std::string& path);

    // The feedback mail: "mailto:" + address + "?subject=" + escape(subject) + "&body=" +
    // escape(review + three newlines + device lines).
    static std::string FeedbackMail(const std::string& address, const std::string& review);
    // The same into `out` (its storage kept from call to call).
    static void FeedbackMail(const std::string& address, const std::string& review, std::string& out);
    static bool OpenFeedbackMail(const std::string& review);
    // URL escaping of every byte but letters, digits and "-_.~" (spaces as "%20").
    static std::string Escape(const std::string& text);
    static bool IsMailAddress(const std::string& address);

    // What the feedback mail tells about the machine.
    static std::string DeviceModel();
    static std::string OperatingSystem();
    static std::string SystemLanguage();
};
