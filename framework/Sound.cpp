/*
 * Gates audio sources behind one on/off switch shared by the whole program. The switch is read
 * from Storage on first use and cached, and both Play forms check it, while Stop works in either
 * state. ChangeState writes a toggle straight back, and Reload makes the next GetState read it
 * again.
 */
#include "framework/Sound.h"

#include "engine/Audio.h"
#include "framework/AudioNode.h"
#include "framework/Storage.h"

namespace {
bool gLoaded = false;
Sound::State gState = Sound::State::ENABLE;
}  // namespace

Sound::State Sound::GetState() {
    if (!gLoaded) {
        gState = Storage::GetInt(kKey) == 0 ? State::ENABLE : State::DISABLE;
        gLoaded = true;
    }
    return gState;
}

void Sound::Play(engine::AudioSource* source, float volume, float pitch) {
    if (!source || !IsEnabled()) return;
    if (volume > -1) source->SetVolume(volume);
    if (pitch > -1) source->pitch = pitch;
    source->Play();
}

void Sound::Play(Audio::Node* node, engine::AudioSource* source) {
    if (!source || !IsEnabled()) return;
    if (node && node->gameObject && source->gameObject)
        source->gameObject->transform.SetPosition(node->gameObject->transform.Position());
    source->Play();
}

void Sound::Stop(engine::AudioSource* source) {
    if (source) source->Stop();
}

Sound::State Sound::ChangeState() {
    // Goes through GetState so that a toggle before any other call flips the stored state, not the
    // initial ENABLE.
    gState = GetState() == State::ENABLE ? State::DISABLE : State::ENABLE;
    Storage::SetInt(kKey, static_cast<int32_t>(gState));
    Storage::Save();
    return gState;
}

void Sound::Reload() {
    gLoaded = false;
}
