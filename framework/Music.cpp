/*
 * Keeps the music switch and starts, stops and fades audio sources under it. The state is read
 * from Storage on first use and then cached, so later plays and fades ask the cache until Reload
 * drops it. Stop works whatever the switch says.
 */
#include "framework/Music.h"

#include "engine/Audio.h"
#include "framework/AudioNode.h"
#include "framework/Storage.h"

namespace {
bool gLoaded = false;
Music::State gState = Music::State::ENABLE;

// Fade's tween reads and writes the volume through this pair; ctx is the source and only x carries
// a value.
engine::Vec4 GetVolume(void* ctx, int) {
    return {static_cast<engine::AudioSource*>(ctx)->volume, 0, 0, 0};
}
void SetVolume(void* ctx, int, const engine::Vec4& v) {
    static_cast<engine::AudioSource*>(ctx)->SetVolume(v.x);
}
}  // namespace

Music::State Music::GetState() {
    if (!gLoaded) {
        gState = Storage::GetInt(kKey) == 0 ? State::ENABLE : State::DISABLE;
        gLoaded = true;
    }
    return gState;
}

void Music::Play(engine::AudioSource* source, float volume, float pitch) {
    if (!source || !IsEnabled()) return;
    source->SetVolume(volume);
    source->pitch = pitch;
    source->Play();
}

void Music::Play(Audio::Node* node, engine::AudioSource* source) {
    if (!source || !IsEnabled()) return;
    if (node && node->gameObject && source->gameObject)
        source->gameObject->transform.SetPosition(node->gameObject->transform.Position());
    source->Play();
}

void Music::Stop(engine::AudioSource* source) {
    if (source) source->Stop();
}

engine::Tween Music::Fade(engine::AudioSource* source, float time, float start, float finish,
                          engine::Function<void(engine::AudioSource*)> action) {
    if (!source || !IsEnabled()) return {};
    // A playing source keeps its pitch and position. The start volume is set afterwards because
    // Play would overwrite it with 1.
    if (!source->IsPlaying()) Play(source, 1, 1);
    source->SetVolume(start);
    engine::Tween t = engine::Tweens::To(source, 0, GetVolume, SetVolume, {finish, 0, 0, 0}, time);
    t.SetEase(engine::Ease::InOutSine).SetTarget(source);
    // The callback holds a bare pointer, so the source must still exist when the fade completes.
    if (action) t.OnComplete([action, source] { action(source); });
    return t;
}

Music::State Music::ChangeState() {
    // Going through GetState loads the saved value first, so a toggle before any other use flips
    // what was stored and not the default.
    gState = GetState() == State::ENABLE ? State::DISABLE : State::ENABLE;
    if (gState == State::ENABLE)
        engine::Audio::ResumeAll();
    else
        engine::Audio::PauseAll();
    Storage::SetInt(kKey, static_cast<int32_t>(gState));
    Storage::Save();
    return gState;
}

void Music::Reload() {
    // Only the cache is dropped; audio is neither paused nor resumed until something else acts on
    // it.
    gLoaded = false;
}
