/*
 * Measures how late the player taps against a click track made in memory. CustomShow notes the
 * state of the song and calls Begin, which resets the taps and starts the clicks; OnTap feeds the
 * track time of each tap to `calibration` until it is done, and ShowResult then swaps the count
 * for the result and its two buttons. Accepting stores the offset, retrying goes through Begin
 * again, and hiding stops the clicks and puts the song back. Taps count only while the click track
 * plays, since its clock is what they are measured on.
 */
#include "screens/Calibrate.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "application/Controller.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "gameplay/ControllerSongs.h"
#include "screens/UiKit.h"

namespace Popups {

namespace {
constexpr int kRate = 44100;
constexpr int kPeriods = 40;  // the track loops; a whole number of periods keeps the clicks even

// WAV numbers are little-endian; writing byte by byte keeps that on any host. 44100 (0xAC44) is
// stored as 44 AC 00 00 by Put32. The caller must have sized the vector, as nothing is checked
// here.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// Zero gets no sign and a negative number brings its own: 12 gives "+12", -7 gives "-7".
std::string Signed(int v) {
    return (v > 0 ? "+" : "") + std::to_string(v);
}

void Live(Node* n, bool on) {
    if (!n) return;
    if (on)
        n->Create(true);
    else
        n->Destroy(true);
}
}  // namespace

std::vector<uint8_t> Calibrate::ClickTrack(double period, int periods) {
    // The period is cut to whole samples before it is multiplied, so the track holds an exact
    // number of periods and the loop's seam falls on a click. A count below 1 is treated as 1.
    const size_t samples = static_cast<size_t>(period * kRate) * static_cast<size_t>(std::max(periods, 1));
    std::vector<uint8_t> wav(44 + samples * 2, 0);
    std::memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus 2
    // bytes for each mono 16-bit sample.
    Put32(wav, 4, static_cast<uint32_t>(36 + samples * 2));
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    Put32(wav, 16, 16);
    Put16(wav, 20, 1);  // PCM
    Put16(wav, 22, 1);  // mono
    Put32(wav, 24, kRate);
    Put32(wav, 28, kRate * 2);
    Put16(wav, 32, 2);
    Put16(wav, 34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    Put32(wav, 40, static_cast<uint32_t>(samples * 2));
    // A short woodblock-like tick at the top of every period: its first sample is the beat.
    const size_t per = static_cast<size_t>(period * kRate);
    const size_t tick = kRate / 40;  // 25 ms
    for (size_t i = 0; i < samples; ++i) {
        const size_t k = i % per;
        if (k >= tick) continue;
        const double t = static_cast<double>(k) / kRate;
        // The decay leaves about 1% of the level after 25 ms (exp(-4.5)), so cutting the tick
        // there makes no audible step. The factor 0.8 keeps the peak below 26214, inside the
        // 16-bit range.
        const double v = std::sin(2 * M_PI * 1800 * t) * std::exp(-t * 180) * 0.8;
        Put16(wav, 44 + i * 2, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
    }
    return wav;
}

Calibrate* Calibrate::Build(engine::Scene& scene, engine::GameObject* parent) {
    auto* self = UiKit::MakeFullScreen<Calibrate>(scene, parent, "Calibrate");
    engine::GameObject* root = self->gameObject;

    // The tap surface: the whole popup, under its buttons; never a focus stop.
    engine::GameObject* surface = UiKit::MakeRect(scene, root, "surface", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(surface);
    surface->AddComponent<engine::Image>()->color = {0.08f, 0.06f, 0.16f, 1.0f};
    self->buttons.tap = surface->AddComponent<Button>();
    self->buttons.tap->autocreate = true;
    surface->AddComponent<engine::Selectable>()->focusable = false;
    // Bound to the press and not to the click, so the time the finger stays down doesn't enter the
    // measurement.
    self->buttons.tap->pointerDown.push_back([self] { self->OnTap(); });

    const UiKit::TitleBar bar = UiKit::MakeTitleBar(
        scene, root, "CALIBRATION", [self] { self->OnClose(); }, true, 88);
    self->texts.title = bar.title;
    self->buttons.close = bar.close;
    self->texts.hint =
        UiKit::Anchored(UiKit::MakeText(scene, root, "hint", {0, -390}, {1000, 200},
                                        "TAP ON EVERY CLICK\nYOU HEAR", 62, UiKit::Colors::kGold),
                        UiKit::kTop);
    self->texts.count = UiKit::MakeText(scene, root, "count", {0, 120}, {900, 260}, "0 / 16", 190);
    self->texts.result = UiKit::MakeText(scene, root, "result", {0, 170}, {1000, 160}, "OFFSET ^1 MS", 92);
    self->texts.spread = UiKit::MakeText(scene, root, "spread", {0, 30}, {1000, 110}, "SPREAD ^1 MS", 64,
                                         UiKit::Colors::kGrey);

    UiKit::ButtonStyle accept;
    accept.face = UiKit::Colors::kGreen;
    accept.fontSize = 70;
    self->buttons.accept =
        UiKit::MakeButton(scene, root, "accept", {0, -300}, {600, 150}, "ACCEPT", "", accept);
    self->buttons.accept->pointerClick.push_back([self] { self->OnAccept(); });
    UiKit::ButtonStyle retry;
    retry.face = UiKit::Colors::kOrange;
    retry.fontSize = 70;
    self->buttons.retry = UiKit::MakeButton(scene, root, "retry", {0, -490}, {600, 150}, "RETRY", "", retry);
    self->buttons.retry->pointerClick.push_back([self] { self->OnRetry(); });

    // The source gets no clip here; Begin makes it when the popup is shown.
    engine::GameObject* clickGo = scene.CreateObject("Metronome", root);
    self->click = clickGo->AddComponent<engine::AudioSource>();
    self->click->music = true;
    self->click->loop = true;
    return self;
}

bool Calibrate::CustomShow() {
    // Remembered before the popup is created, so that the focus kept is the one CustomHide has to
    // restore.
    focus_.Remember();
    Create(true);
    OnShow();
    for (Node* n : {static_cast<Node*>(buttons.tap), static_cast<Node*>(buttons.close),
                    static_cast<Node*>(texts.title), static_cast<Node*>(texts.hint)})
        Live(n, true);
    Node_Color::SetFade(this, 0);
    StopTweens(false);
    Fade(this, 0.2f, 1);
    Sequence(this);
    // The song steps aside for the click; it comes back where it was.
    songPlaying_ = songPaused_ = false;
    if (controller && controller->controllers.songs && controller->controllers.songs->source) {
        engine::AudioSource* song = controller->controllers.songs->source;
        songPlaying_ = song->playing;
        songPaused_ = song->paused;
        songTime_ = song->GetTime();
    }
    Begin();
    return true;
}

void Calibrate::Begin() {
    calibration.Start(0);
    ShowResult(false);
    if (texts.count) texts.count->SetText("0 / " + std::to_string(::Calibration::kTaps));
    // The click track (2.7 MB of samples) exists while the popup is up.
    if (click && !click->clip)
        click->clip = engine::AudioClip::FromBytes(ClickTrack(::Calibration::kPeriod, kPeriods), "metronome");
    if (click && click->clip) {
        click->SetTime(0);
        click->Play();
    } else {
        // Without a track the popup stays open but OnTap ignores every tap, so only closing leads
        // on.
        engine::Log::Warning("CALIBRATION: no click track, nothing to tap along with");
    }
}

void Calibrate::ShowResult(bool on) {
    Live(texts.count, !on);
    Live(texts.result, on);
    Live(texts.spread, on);
    Live(buttons.accept, on);
    Live(buttons.retry, on);
    if (on) {
        // Compute is called only for the finished result; the count look doesn't need it.
        const ::Calibration::Result r = calibration.Compute();
        if (texts.result) texts.result->SetData(Signed(r.offsetMs));
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.0f", r.spreadMs);
        if (texts.spread) texts.spread->SetData(std::string("\xC2\xB1") + spread);
    }
}

void Calibrate::Update() {
    Popup::Update();
    // After the last tap the confirm key no longer counts as a tap, which leaves it to the ACCEPT
    // and RETRY buttons. ConfirmUsed likewise keeps out a press that has already been used.
    if (!IsCreated() || calibration.Done()) return;
    if (engine::Input::GetKeyDown(engine::Key::CONFIRM) && !engine::Input::ConfirmUsed()) OnTap();
}

void Calibrate::OnTap() {
    if (!IsCreated() || calibration.Done() || !click || !click->IsPlaying()) return;
    // Read before any other work, as seconds within the click track and not as time since the
    // popup opened.
    double heard = click->GetTime();
    // A tap is handled at the start of the frame after it: on average half a frame late.
    if (!engine::App::Options().fixedStep) heard -= engine::Clock::unscaledDeltaTime * 0.5;
    calibration.Tap(heard);
    if (texts.count)
        texts.count->SetText(std::to_string(calibration.Taps()) + " / " +
                             std::to_string(::Calibration::kTaps));
    if (calibration.Done()) ShowResult(true);
}

void Calibrate::OnAccept() {
    // Compute works on the same taps as in ShowResult, so the offset stored is the one shown.
    if (!calibration.Done()) return;
    const ::Calibration::Result r = calibration.Compute();
    ::Calibration::SetAudioOffsetMs(r.offsetMs);
    engine::Log::Info("CALIBRATION: audio offset set to " + std::to_string(r.offsetMs) + " ms (spread " +
                      std::to_string(static_cast<int>(std::lround(r.spreadMs))) + " ms over " +
                      std::to_string(r.used) + " taps)");
    Hide();
}

void Calibrate::OnRetry() {
    Begin();
}

void Calibrate::OnClose() {
    Hide();
}

void Calibrate::StopClicks() {
    if (click) {
        // The clicks stop before the song plays again, and dropping the clip frees its samples
        // while the popup is hidden.
        click->Stop();
        click->clip.reset();
    }
    if (!songPlaying_ || !controller || !controller->controllers.songs) return;
    engine::AudioSource* song = controller->controllers.songs->source;
    if (!song) return;
    // The order matters: seek, play, then pause, so that a paused song ends up paused at its old
    // place. Clearing songPlaying_ at the end keeps a second call from rewinding the song.
    song->SetTime(songTime_);
    song->Play();
    if (songPaused_) song->Pause();
    songPlaying_ = false;
}

bool Calibrate::CustomHide() {
    // The sound changes over at once, while the picture still fades for 0.2 s. With the click
    // stopped, OnTap ignores taps made during the fade.
    StopClicks();
    StopTweens(false);
    Fade(this, 0.2f, 0);
    ::Finish(this, [this] {
        OnHide();
        Destroy(true);
        focus_.Restore();  // keys go on from the button that opened the calibration
    });
    Sequence(this);
    return true;
}

}  // namespace Popups
