/*
 * Builds outgoing links and keeps the share picture. Each link goes from a settings id through an
 * address builder, which answers an empty string for an unusable id, to Open(), which logs the
 * refusal or passes the address to UrlOpener. Pictures take two steps that share the static
 * buffer: MakeScreenshot() fills it and SaveScreenshot() writes it as PNG, so ReleaseScreenshot()
 * belongs after the save. Feedback mail is put together in buffers that are kept between calls and
 * meant for the main thread.
 */
#include "platform/Media.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/UrlOpener.h"

// The width and height describe this buffer, not the latest target, and are zero while it is
// empty.
std::vector<uint8_t> Media::screenshotBuffer;
int Media::screenshotWidth = 0;
int Media::screenshotHeight = 0;

namespace {
constexpr size_t kMaxId = 200;
constexpr const char* kSubject = "Tappori Support Mail";
constexpr const char* kContactKey = "contact_email";
constexpr size_t kMaxReview = 2000;  // bytes of the player's text that go into the mail

// The cast matters: std::isalnum is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool IdChar(char c, bool path) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '.' || c == '_' || c == '-' || (path && c == '/');
}

// Accepts 1 to 200 characters. With path set, "channel/name" passes, while "/name" and "a/../b" do
// not.
bool ValidId(const std::string& id, bool path = false) {
    if (id.empty() || id.size() > kMaxId) return false;
    for (char c : id)
        if (!IdChar(c, path)) return false;
    // A path never climbs out of the site's own pages.
    return !path || (id.find("..") == std::string::npos && id.front() != '/');
}

// An empty address is how the builders report a bad id, so refusals of that kind end here with one
// warning and one trace event.
bool Open(const char* what, const std::string& address) {
    if (address.empty()) {
        engine::Log::Warning(std::string("LINK: [") + what +
                             "] not opened: its id is empty or not a plain id");
        if (engine::Trace::Enabled()) engine::Trace::Event("link", {{"url", ""}, {"opened", false}});
        return false;
    }
    return UrlOpener::OpenURL(address);
}

std::string ReadLine(const char* path, size_t max = 256) {
    FILE* f = std::fopen(path, "r");
    if (!f) return {};
    char buf[512] = {};
    // fgets keeps one byte for the terminator, so the default max yields at most 255 characters.
    const bool got = std::fgets(buf, static_cast<int>(std::min(sizeof buf, max)), f) != nullptr;
    std::fclose(f);
    if (!got) return {};
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}
}  // namespace

std::string Media::SharePicturePath() {
    return engine::Resources::PersistentDataPath() + kSharePicture;
}

// The three callbacks run before the target is examined, so they run even when the capture then
// fails.
bool Media::MakeScreenshot(engine::RenderTexture* texture, engine::Action onPrepare, engine::Action onRender,
                           engine::Action onFinish, int, int) {
    if (onPrepare) onPrepare();
    if (onRender) onRender();
    if (onFinish) onFinish();
    if (!texture || texture->width <= 0 || texture->height <= 0) {
        engine::Log::Warning("MEDIA: no render target to capture");
        return false;
    }
    if (screenshotBuffer.empty()) {
        screenshotWidth = texture->width;
        screenshotHeight = texture->height;
        // Three bytes per pixel, rows without padding: 540 x 960 gives 1,555,200 bytes. The casts
        // make the multiplication happen in size_t rather than int.
        screenshotBuffer.resize(size_t(screenshotWidth) * size_t(screenshotHeight) * 3);
    }
    // A target of the buffer's size is read straight into it.
    if (texture->width == screenshotWidth && texture->height == screenshotHeight) {
        if (engine::Renderer::ReadRenderTexture(texture, screenshotBuffer)) return true;
        engine::Log::Warning("MEDIA: the render target could not be read (no renderer)");
        return false;
    }
    std::vector<uint8_t> rgb;
    if (!engine::Renderer::ReadRenderTexture(texture, rgb)) {
        engine::Log::Warning("MEDIA: the render target could not be read (no renderer)");
        return false;
    }
    // The buffer keeps its first size; a target of another size is copied into its corner.
    const int w = std::min(screenshotWidth, texture->width), h = std::min(screenshotHeight, texture->height);
    // Source and destination rows have different lengths, so each row is copied on its own. With a
    // 720 wide target and a 540 wide buffer, the source advances 2160 bytes per row, the buffer
    // 1620, and 1620 bytes are copied.
    for (int row = 0; row < h; ++row)
        std::copy_n(rgb.data() + size_t(row) * size_t(texture->width) * 3, size_t(w) * 3,
                    screenshotBuffer.data() + size_t(row) * size_t(screenshotWidth) * 3);
    return true;
}

bool Media::SaveScreenshot() {
    if (screenshotBuffer.empty()) {
        engine::Log::Warning("MEDIA: no capture to save");
        return false;
    }
    std::string error;
    const std::string path = SharePicturePath();
    if (!engine::Png::Write(path, screenshotWidth, screenshotHeight, 3, screenshotBuffer.data(), error)) {
        engine::Log::Warning("MEDIA: [" + path + "] " + error);
        return false;
    }
    return true;
}

void Media::ReleaseScreenshot() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity. An
    // empty buffer is also what makes the next capture choose a new size.
    std::vector<uint8_t>().swap(screenshotBuffer);
    screenshotWidth = screenshotHeight = 0;
}

// Trailing slashes of the base are dropped so that the joined address has exactly one before
// "store". No settings object, or an empty base, gives an empty result.
std::string Media::StoreAddress(const std::string& bundle) {
    if (!ValidId(bundle)) return {};
    std::string base = Settings::GetInstance() ? Settings::GetInstance()->storeBaseUrl : "";
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return {};
    return base + "/store/apps/details?id=" + bundle;
}
// The name is preferred; the numeric-style user link is built only when the name is not a valid
// id.
std::string Media::TwitterAddress(const std::string& id, const std::string& name) {
    if (ValidId(name)) return "https://twitter.com/" + name;
    if (ValidId(id)) return "https://twitter.com/intent/user?user_id=" + id;
    return {};
}
std::string Media::FacebookAddress(const std::string& id) {
    return ValidId(id) ? "https://www.facebook.com/" + id : std::string();
}
std::string Media::InstagramAddress(const std::string& name) {
    return ValidId(name) ? "https://www.instagram.com/" + name + "/" : std::string();
}
std::string Media::YoutubeAddress(const std::string& path) {
    return ValidId(path, true) ? "https://www.youtube.com/" + path : std::string();
}

bool Media::OpenStore() {
    // The store id names the listing; the desktop store page is found by the package name.
    if (!ValidId(Settings::GetApplicationID())) return Open("store", {});
    return Open("store", StoreAddress(Settings::GetApplicationBundle()));
}
bool Media::OpenReview() {
    return OpenStore();
}
// One usable value is enough. The bundle wins when both are valid, and the id stands in for it
// otherwise.
bool Media::OpenApplication(const std::string& id, const std::string& bundle) {
    if (!ValidId(id) && !ValidId(bundle)) return Open("application", {});
    return Open("application", StoreAddress(ValidId(bundle) ? bundle : id));
}

namespace {
constexpr int32_t kBriskel = static_cast<int32_t>(Settings::Publisher::BRISKEL);
}
bool Media::OpenTwitter() {
    return Open("twitter",
                TwitterAddress(Settings::GetTwitterID(kBriskel), Settings::GetTwitterName(kBriskel)));
}
bool Media::OpenFacebook() {
    return Open("facebook", FacebookAddress(Settings::GetFacebookID(kBriskel)));
}
bool Media::OpenInstagram() {
    return Open("instagram", InstagramAddress(Settings::GetInstagramID(kBriskel)));
}
// Row 0 asks the settings for the current publisher, where the calls above name a fixed row.
bool Media::OpenPublisherTwitter() {
    return Open("twitter", TwitterAddress(Settings::GetTwitterID(0), Settings::GetTwitterName(0)));
}
bool Media::OpenPublisherFacebook() {
    return Open("facebook", FacebookAddress(Settings::GetFacebookID(0)));
}
bool Media::OpenPublisherInstagram() {
    return Open("instagram", InstagramAddress(Settings::GetInstagramID(0)));
}
bool Media::OpenPublisherYoutube() {
    return Open("youtube", YoutubeAddress(Settings::GetYoutubeID(0)));
}
bool Media::OpenAddress(const std::string& url) {
    return UrlOpener::OpenURL(url);
}

namespace {
// Appends to out without clearing it, which lets FeedbackMail() escape the subject and the body
// into one string.
void EscapeInto(std::string_view text, std::string& out) {
    static const char* kHex = "0123456789ABCDEF";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += "%20";  // escaped as "+" first, and every "+" then becomes "%20"
        } else {
            out += '%';
            // High four bits first, then the low four: a newline, byte 10, becomes "%0A". The
            // unsigned value keeps both indexes within 0 to 15.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

// What the device is does not change while the game runs: read once, with the program.
const std::string& KeptDeviceModel() {
    static const std::string model = Media::DeviceModel();
    return model;
}
const std::string& KeptOperatingSystem() {
    static const std::string system = Media::OperatingSystem();
    return system;
}
// Initialising this constant calls both functions at program start, so the file reads do not fall
// on the first mail.
[[maybe_unused]] const bool kDeviceRead = (KeptDeviceModel(), KeptOperatingSystem(), true);

// Mail texts built in kept buffers, with room for a full review (main thread).
constexpr size_t kKeptMail = 8192;
struct MailBuffers {
    MailBuffers() {
        address.reserve(256);
        body.reserve(kKeptMail / 2);
        // A review cut to 2000 bytes grows to at most 6000 when escaped, which leaves 2192 bytes
        // for the address, subject and device lines before the string has to grow.
        mail.reserve(kKeptMail);
    }
    std::string address, body, mail;
};
MailBuffers& Mail() {
    static MailBuffers buffers;
    return buffers;
}
[[maybe_unused]] const bool kMailMade = (Mail(), true);
}  // namespace

std::string Media::Escape(const std::string& text) {
    std::string out;
    // The worst case is three output bytes for each input byte, so the string never has to grow.
    out.reserve(text.size() * 3);
    EscapeInto(text, out);
    return out;
}

// Requires exactly one '@' with text on both sides, at most 254 bytes, and a dot after the '@'
// that is not the last character. Characters with a meaning in a mailto link, such as '?', '&' and
// ',', fail on either side.
bool Media::IsMailAddress(const std::string& address) {
    const size_t at = address.find('@');
    if (address.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < address.size(); ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        const bool local =
            i < at && (std::isalnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-');
        const bool domain = i > at && (std::isalnum(c) || c == '.' || c == '-');
        if (i != at && !local && !domain) return false;
    }
    return address.find('.', at) != std::string::npos && address.back() != '.';
}

std::string Media::DeviceModel() {
    std::string model = ReadLine("/sys/devices/virtual/dmi/id/product_name");
    return model.empty() ? "Desktop" : model;
}

std::string Media::OperatingSystem() {
    if (FILE* f = std::fopen("/etc/os-release", "r")) {
        char line[256];
        std::string pretty;
        // Looks at no more than 64 reads of the file and stops at the first match.
        for (int n = 0; n < 64 && std::fgets(line, sizeof line, f); ++n)
            if (std::string_view(line).rfind("PRETTY_NAME=", 0) == 0) {
                // "PRETTY_NAME=" is 12 characters long; the quotes and newline around the value
                // are stripped below. An empty value falls through to uname().
                pretty = line + 12;
                break;
            }
        std::fclose(f);
        while (!pretty.empty() && (pretty.back() == '\n' || pretty.back() == '"')) pretty.pop_back();
        if (!pretty.empty() && pretty.front() == '"') pretty.erase(0, 1);
        if (!pretty.empty()) return pretty;
    }
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return "Linux";
}

std::string Media::SystemLanguage() {
    static const struct {
        const char* code;
        const char* name;
    } kNames[] = {{"en", "English"}, {"de", "German"},     {"fr", "French"},  {"es", "Spanish"},
                  {"it", "Italian"}, {"pt", "Portuguese"}, {"ru", "Russian"}, {"ja", "Japanese"},
                  {"ko", "Korean"},  {"zh", "Chinese"},    {"tr", "Turkish"}, {"nl", "Dutch"},
                  {"pl", "Polish"},  {"sv", "Swedish"},    {"ar", "Arabic"},  {"vi", "Vietnamese"}};
    const char* env = nullptr;
    // The first variable that is set and not empty decides, in the usual locale precedence.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if ((env = std::getenv(var)) && *env) break;
    // Only the two-letter language part counts: "de_DE.UTF-8" gives "de" and so German, while "C"
    // matches no row and gives "Unknown".
    const std::string_view code = env ? std::string_view(env).substr(0, 2) : std::string_view();
    for (const auto& n : kNames)
        if (code == n.code) return n.name;
    return "Unknown";
}

std::string Media::FeedbackMail(const std::string& address, const std::string& review) {
    std::string out;
    FeedbackMail(address, review, out);
    return out;
}

// out is overwritten before address is read, and body is still needed after that, so out must be
// neither the address string nor the kept body buffer.
void Media::FeedbackMail(const std::string& address, const std::string& review, std::string& out) {
    std::string& body = Mail().body;
    // Cut before escaping, so the limit counts the player's own bytes; a shorter review is taken
    // whole.
    body.assign(review, 0, kMaxReview);
    body.append("\n\n\n").append(KeptDeviceModel()).append("\n").append(KeptOperatingSystem()).append("\n");
    body.append(SystemLanguage()).append("\nv").append(Settings::GetApplicationVersion()).append("\n");
    out.assign("mailto:").append(address).append("?subject=");
    EscapeInto(kSubject, out);
    out.append("&body=");
    EscapeInto(body, out);
}

bool Media::OpenFeedbackMail(const std::string& review) {
    std::string& address = Mail().address;
    // The support address from the settings is the default when the remote configuration has no
    // value.
    RemoteConfig::Parameters::GetString(kContactKey, Settings::SupportEmail(), address);
    if (!IsMailAddress(address)) {
        // A remote value must not add recipients or headers to the player's mail.
        engine::Log::Warning("LINK: [contact_email] is not a plain mail address, using the support address");
        address.assign(Settings::SupportEmail());
        // With no valid address from either source, the empty address makes Open() log the refusal
        // and answer false.
        if (!IsMailAddress(address)) return Open("feedback", {});
    }
    std::string& mail = Mail().mail;
    FeedbackMail(address, review, mail);
    return UrlOpener::OpenURL(mail);
}
