#pragma once
// Audio through SDL2_mixer: one music stream (an AudioSource with `music` set) and sound
// sources on mixer channels. Without a usable device the dummy driver is used; in fixed-step
// mode no device is opened and the music clock follows game time, so runs are reproducible.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

struct AudioClipData;

class AudioClip {
public:
    // Decodes enough to validate; false (with a log line naming `name`) when the bytes are not audio.
    static std::shared_ptr<AudioClip> FromBytes(std::vector<uint8_t> bytes, const std::string& name);
    static std::shared_ptr<AudioClip> FromFile(const std::string& path);
    // FromBytes' checks alone, with its log lines: whether the bytes decode, and for how long.
    static bool Decodes(const std::vector<uint8_t>& bytes, const std::string& name, double& length);
    // A clip of a copy of bytes that Decodes accepted, with the length it gave.
    static std::shared_ptr<AudioClip> FromDecoded(const std::vector<uint8_t>& bytes, const std::string& name,
                                                  double length);
    // Holds a copy of bytes that Decodes accepted in place of what it held, in its own buffer, which
    // grows only past the largest file it has held. No source may be playing it.
    void Replace(const std::vector<uint8_t>& bytes, const std::string& name, double length);
    // Room for a file of this many bytes (at most the largest clip accepted) before it is needed.
    void Reserve(size_t bytes);
    // A generated tone, for button clicks and the like.
    static std::shared_ptr<AudioClip> Tone(float frequency, float seconds, float volume,
                                           const std::string& name);
    ~AudioClip();
    const std::string& Name() const { return name_; }
    double Length() const { return length_; }  // seconds
    AudioClipData* data = nullptr;

private:
    std::string name_;
    double length_ = 0;
    friend struct AudioClipData;
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool music = false;  // play through the music stream
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool playOnAwake = false;

    // Starts from the stored position when stopped or paused (SetTime before Play starts there;
    // Stop and the natural end reset it to 0), from the top when already playing. Pitch
    // is stored but not applied: clips play at their own rate.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    // Play position in seconds; for the current music on a device, the smoothed music clock.
    double GetTime() const;
    void SetTime(double seconds);
    void SetVolume(float v);
    ~AudioSource() override;

    // Internal state.
    int channel = -1;
    bool playing = false, paused = false;
    double virtualTime = 0;  // position when no device runs the stream
};

class Audio {
public:
    // Opens the device; falls back to SDL's dummy driver when none works. virtualClock: no
    // device, positions follow game time (fixed-step runs).
    static bool Init(bool virtualClock);
    static void Shutdown();
    static bool VirtualClock();
    static const char* DriverName();
    static void Step(float unscaledDt);  // advances the virtual clock and finished-music state
    static void PauseAll();              // every source, music included
    static void ResumeAll();
    // The music stream's position smoothed with a steady clock (the beat clock of the run).
    static double MusicTime();
    static AudioSource* CurrentMusic();
    // A short sound mixed into the device's stream beside the music, on the mixer's own clock:
    // it starts at the sample where the music reaches song position `musicAt`, or with the next
    // buffer when no music plays, the position has passed (by less than a quarter second; later
    // it is dropped) or musicAt < 0. Traced as a "sound" event; silent without a device.
    static void PlayCue(AudioClip* clip, float volume, double musicAt = -1);
    // How far ahead of the heard music the mixer works: the device's latency and one buffer.
    static double CueLead();
};

}  // namespace engine
