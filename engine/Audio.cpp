#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/AudioProbe.h"
#include "engine/Log.h"
#include "engine/MusicClock.h"
#include "engine/Resources.h"

namespace engine {

struct AudioClipData {
    std::vector<uint8_t> bytes;  // the encoded file; the mixer reads from it while playing
    Mix_Music* music = nullptr;
    Mix_Chunk* chunk = nullptr;
    bool musicFailed = false, chunkFailed = false;

    void FreeMixer();  // also silences the cues that play from the chunk
    static std::shared_ptr<AudioClip> Make(std::vector<uint8_t> bytes, const std::string& name,
                                           double length);
};

namespace {

constexpr int kChannels = 16;

struct AudioState {
    bool inited = false;
    bool deviceOpen = false;
    std::string driver = "virtual";
    bool allPaused = false;
    AudioSource* music = nullptr;
    std::vector<AudioSource*> sources;  // playing or paused
    std::vector<AudioSource*> channelOwner;
    std::vector<int> channelVolume;
    int musicVolume = -1;
    std::vector<AudioClipData*> clips;
    MusicClock clock;           // main thread
    uint32_t clockStretch = 0;  // the stretch of play the clock is following
};

// What the audio thread tells the main thread about the music, under the device lock.
struct MixerNotes {
    static constexpr int kSize = 64;
    struct Buffer {
        double at, position, length;
        uint32_t stretch;
    };
    Buffer buffers[kSize];
    uint64_t written = 0, read = 0;
    uint32_t stretch = 0;   // bumped by every start, seek, resume and loop back to the top
    double next = 0;        // song position of the next sample the mixer will take
    double loopLength = 0;  // a looping music wraps at its length (0: it does not loop)
    int rate = 44100, frameBytes = 4;
};
MixerNotes gNotes;
// The mixer's device: holding its lock keeps the audio thread out, so a seek and the restart of
// the count happen together. SDL_mixer does not say which device it opened; Init finds it.
// The notes have a lock of their own, held briefly and never around a mixer call (the audio
// thread takes it while holding the device).
SDL_AudioDeviceID gDevice = 0;
std::mutex gNotesLock;
void LockMixer() {
    if (gDevice) SDL_LockAudioDevice(gDevice);
}
void UnlockMixer() {
    if (gDevice) SDL_UnlockAudioDevice(gDevice);
}

// Short sounds mixed by the post-mix step into the device's stream, so each can start at the
// exact sample the music reaches its position. Touched under the device lock only.
struct CueVoice {
    Mix_Chunk* chunk = nullptr;  // null: free
    float volume = 1;
    double musicAt = -1;  // song position to start at (< 0: with the next buffer)
    uint32_t played = 0;  // bytes of the chunk already mixed
    uint64_t order = 0;
};
constexpr int kCueVoices = 24;
CueVoice gCues[kCueVoices];
uint64_t gCueOrder = 0;
bool gCuesHeld = false;  // every source is paused: the cues wait too
Uint16 gFormat = AUDIO_S16SYS;
constexpr double kCueTooLate = 0.25;  // a cue this far behind the music is dropped, not played late

// Never destroyed: clips and sources owned by other statics may outlive any exit order.
AudioState& A() {
    static AudioState* state = new AudioState();
    return *state;
}

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void Track(AudioSource* s) {
    auto& v = A().sources;
    if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

void Untrack(AudioSource* s) {
    std::erase(A().sources, s);
}

bool Running(const AudioSource* s) {
    return s && s->playing && !s->paused && !A().allPaused;
}

// Audio thread: counts the music's samples buffer by buffer. Mixing order puts this after the
// music, so a buffer in which the music played carries its position.
template <class T>
void MixInto(T* out, const T* in, size_t count, float volume) {
    for (size_t i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, float>) {
            out[i] = std::clamp(out[i] + in[i] * volume, -1.0f, 1.0f);
        } else {
            const int v = out[i] + static_cast<int>(std::lround(in[i] * volume));
            out[i] = static_cast<T>(std::clamp(v, -32768, 32767));
        }
    }
}

// Audio thread, under the device lock: adds the cues that sound in this buffer.
void MixCues(Uint8* stream, int len) {
    if (gCuesHeld) return;
    MixerNotes& n = gNotes;
    const bool music = Mix_PlayingMusic() && !Mix_PausedMusic();
    double bufferAt = 0;
    {
        std::lock_guard<std::mutex> lock(gNotesLock);
        bufferAt = n.next;
    }
    const int frameBytes = n.frameBytes;
    const int frames = len / frameBytes;
    const int sampleBytes = static_cast<int>(SDL_AUDIO_BITSIZE(gFormat) / 8);
    for (CueVoice& v : gCues) {
        if (!v.chunk) continue;
        int offset = 0;  // frames into this buffer where the cue starts
        if (v.played == 0 && v.musicAt >= 0 && music) {
            const double ahead = v.musicAt - bufferAt;
            if (ahead < -kCueTooLate) {
                v.chunk = nullptr;
                continue;
            }
            if (ahead > 0) {
                const double f = ahead * n.rate;
                if (f >= frames) continue;  // a later buffer
                offset = static_cast<int>(f);
            }
        }
        const uint32_t left = v.chunk->alen - v.played;
        const uint32_t room = static_cast<uint32_t>((frames - offset) * frameBytes);
        const uint32_t take =
            std::min(left, room) / static_cast<uint32_t>(sampleBytes) * static_cast<uint32_t>(sampleBytes);
        Uint8* out = stream + offset * frameBytes;
        const Uint8* in = v.chunk->abuf + v.played;
        const size_t count = take / static_cast<uint32_t>(sampleBytes);
        if (gFormat == AUDIO_F32SYS)
            MixInto(reinterpret_cast<float*>(out), reinterpret_cast<const float*>(in), count, v.volume);
        else
            MixInto(reinterpret_cast<int16_t*>(out), reinterpret_cast<const int16_t*>(in), count, v.volume);
        v.played += take;
        if (v.played + static_cast<uint32_t>(sampleBytes) > v.chunk->alen) v.chunk = nullptr;
    }
}

void NoteBuffer(void*, Uint8* stream, int len) {
    MixerNotes& n = gNotes;
    MixCues(stream, len);
    if (!Mix_PlayingMusic() || Mix_PausedMusic()) return;
    std::lock_guard<std::mutex> lock(gNotesLock);
    const double length = static_cast<double>(len / n.frameBytes) / n.rate;
    n.buffers[n.written % MixerNotes::kSize] = {Now(), n.next, length, n.stretch};
    ++n.written;
    n.next += length;
    if (n.loopLength > 0 && n.next >= n.loopLength) {
        // The mixer went back to the top inside this buffer: a new stretch from the next one.
        n.next = std::fmod(n.next, n.loopLength);
        ++n.stretch;
    }
}

// Main thread: the music (re)starts at `position` with the next buffer.
void RestartClock(double position) {
    auto& a = A();
    if (a.deviceOpen) {
        std::lock_guard<std::mutex> lock(gNotesLock);
        ++gNotes.stretch;
        gNotes.next = position;
        gNotes.read = gNotes.written;
        gNotes.loopLength = a.music && a.music->loop && a.music->clip ? a.music->clip->Length() : 0;
        a.clockStretch = gNotes.stretch;
    }
    a.clock.Restart(position);
}

// Where a resumed stream goes on from: the mixer's own count, not the (slightly later) heard time.
double NextMixedPosition(double fallback) {
    if (!A().deviceOpen) return fallback;
    std::lock_guard<std::mutex> lock(gNotesLock);
    return gNotes.next;
}

// Main thread: takes the buffers the audio thread noted since the last read.
double ReadClock() {
    auto& a = A();
    if (!a.deviceOpen || !Running(a.music)) return a.music ? a.music->virtualTime : 0;
    std::unique_lock<std::mutex> lock(gNotesLock);
    MixerNotes& n = gNotes;
    if (n.written - n.read > MixerNotes::kSize) n.read = n.written - MixerNotes::kSize;
    for (; n.read < n.written; ++n.read) {
        const MixerNotes::Buffer& b = n.buffers[n.read % MixerNotes::kSize];
        if (b.stretch != a.clockStretch) {
            if (b.stretch != n.stretch) continue;  // from a stretch that is already over
            a.clockStretch = b.stretch;
            a.clock.Restart(b.position);
        }
        a.clock.OnBuffer(b.at, b.position, b.length);
    }
    lock.unlock();
    return a.clock.Read(Now());
}

void EndSource(AudioSource& s) {
    auto& a = A();
    s.playing = s.paused = false;
    s.virtualTime = 0;
    s.channel = -1;
    if (a.music == &s) a.music = nullptr;
    Untrack(&s);
}

std::vector<uint8_t> ToneWav(float frequency, float seconds, float volume) {
    constexpr int kRate = 44100;
    int samples = std::max(1, static_cast<int>(seconds * kRate));
    std::vector<uint8_t> out(44 + samples * 2);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(&out[0], "RIFF", 4);
    put32(4, static_cast<uint32_t>(out.size() - 8));
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, kRate);
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, static_cast<uint32_t>(samples * 2));
    const int ramp = std::min(samples / 2, kRate / 200);  // 5 ms in and out, so the blip does not click
    float amp = std::clamp(volume, 0.0f, 1.0f) * 32767.0f;
    for (int i = 0; i < samples; ++i) {
        float env = 1;
        if (ramp > 0)
            env = std::min({1.0f, static_cast<float>(i) / ramp, static_cast<float>(samples - 1 - i) / ramp});
        float v = std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(i) / kRate) * amp * env;
        put16(44 + i * 2, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

// Whether anything could play sound: a sound server's socket or an ALSA card.
bool SoundOutputPresent() {
    std::error_code ec;
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"))
        for (const char* socket : {"/pulse/native", "/pipewire-0"})
            if (std::filesystem::exists(std::string(run) + socket, ec)) return true;
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first)) return false;
    return first.find("no soundcards") == std::string::npos;
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool LoadMusic(AudioClip& clip) {
    AudioClipData& d = *clip.data;
    if (!d.music && !d.musicFailed) {
        d.music = Mix_LoadMUS_RW(SDL_RWFromConstMem(d.bytes.data(), static_cast<int>(d.bytes.size())), 1);
        if (!d.music) {
            d.musicFailed = true;
            Log::Warning("AUDIO: [" + clip.Name() + "] cannot be played as music: " + Mix_GetError());
        }
    }
    return d.music != nullptr;
}

bool LoadChunk(AudioClip& clip) {
    AudioClipData& d = *clip.data;
    if (!d.chunk && !d.chunkFailed) {
        d.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(d.bytes.data(), static_cast<int>(d.bytes.size())), 1);
        if (!d.chunk) {
            d.chunkFailed = true;
            Log::Warning("AUDIO: [" + clip.Name() + "] cannot be played as a sound: " + Mix_GetError());
        }
    }
    return d.chunk != nullptr;
}

void PlayMusic(AudioSource& s, double start) {
    auto& a = A();
    if (a.music && a.music != &s) EndSource(*a.music);  // one music at a time
    if (a.deviceOpen) {
        if (!LoadMusic(*s.clip)) return;
        a.musicVolume = MixVolume(s.volume);
        Mix_VolumeMusic(a.musicVolume);
        // The start and the restart of the sample count happen under one lock of the device.
        LockMixer();
        if (Mix_FadeInMusicPos(s.clip->data->music, s.loop ? -1 : 0, 0, start) != 0) {
            UnlockMixer();
            Log::Warning("AUDIO: [" + s.clip->Name() + "] could not start: " + Mix_GetError());
            return;
        }
        if (a.allPaused) Mix_PauseMusic();
    }
    s.playing = true;
    s.paused = false;
    s.virtualTime = start;
    a.music = &s;
    RestartClock(start);
    if (a.deviceOpen) UnlockMixer();
    Track(&s);
}

void PlaySound(AudioSource& s) {
    auto& a = A();
    if (a.deviceOpen) {
        if (!LoadChunk(*s.clip)) return;
        if (s.channel >= 0 && a.channelOwner[s.channel] == &s) {
            a.channelOwner[s.channel] = nullptr;
            Mix_HaltChannel(s.channel);
        }
        int ch = Mix_PlayChannel(-1, s.clip->data->chunk, s.loop ? -1 : 0);
        if (ch < 0) {  // every channel busy: add more (rare, so the allocation is fine)
            int n = static_cast<int>(a.channelOwner.size()) * 2;
            Mix_AllocateChannels(n);
            a.channelOwner.resize(n, nullptr);
            a.channelVolume.resize(n, -1);
            ch = Mix_PlayChannel(-1, s.clip->data->chunk, s.loop ? -1 : 0);
        }
        if (ch < 0 || ch >= static_cast<int>(a.channelOwner.size())) return;
        a.channelOwner[ch] = &s;
        a.channelVolume[ch] = MixVolume(s.volume);
        Mix_Volume(ch, a.channelVolume[ch]);
        if (a.allPaused) Mix_Pause(ch);
        s.channel = ch;
    }
    s.playing = true;
    s.paused = false;
    s.virtualTime = 0;
    Track(&s);
}

}  // namespace

void AudioClipData::FreeMixer() {
    if (chunk) {
        LockMixer();
        for (CueVoice& v : gCues)
            if (v.chunk == chunk) v.chunk = nullptr;
        UnlockMixer();
        Mix_FreeChunk(chunk);
    }
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    chunk = nullptr;
    musicFailed = chunkFailed = false;
}

std::shared_ptr<AudioClip> AudioClipData::Make(std::vector<uint8_t> bytes, const std::string& name,
                                               double length) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = name;
    clip->length_ = length;
    clip->data = new AudioClipData();
    clip->data->bytes = std::move(bytes);
    A().clips.push_back(clip->data);
    return clip;
}

bool AudioClip::Decodes(const std::vector<uint8_t>& bytes, const std::string& name, double& length) {
    length = 0;
    if (std::string why = AudioProbe::Refusal(bytes); !why.empty()) {
        Log::Warning("AUDIO: [" + name + "] refused: " + why);
        return false;
    }
    if (!AudioProbe::Probe(bytes, A().deviceOpen, length)) {
        Log::Warning("AUDIO: [" + name + "] could not be decoded");
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, const std::string& name) {
    double length = 0;
    if (!Decodes(bytes, name, length)) return nullptr;
    return AudioClipData::Make(std::move(bytes), name, length);
}

std::shared_ptr<AudioClip> AudioClip::FromDecoded(const std::vector<uint8_t>& bytes, const std::string& name,
                                                  double length) {
    return AudioClipData::Make(bytes, name, length);
}

void AudioClip::Reserve(size_t bytes) {
    data->bytes.reserve(std::min(bytes, AudioProbe::kMaxClipBytes));
}

void AudioClip::Replace(const std::vector<uint8_t>& bytes, const std::string& name, double length) {
    // The mixer reads the old bytes while it holds them: it lets them go first.
    data->FreeMixer();
    data->bytes.assign(bytes.begin(), bytes.end());
    name_.assign(name);
    length_ = length;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    auto bytes = Resources::LoadBytes(path);
    if (!bytes) {
        Log::Warning("AUDIO: [" + name + "] could not be read from " + path);
        return nullptr;
    }
    return FromBytes(std::move(*bytes), name);
}

std::shared_ptr<AudioClip> AudioClip::Tone(float frequency, float seconds, float volume,
                                           const std::string& name) {
    auto wav = ToneWav(frequency, seconds, volume);
    double length = 0;
    AudioProbe::Wav(wav, length);
    return AudioClipData::Make(std::move(wav), name, length);
}

AudioClip::~AudioClip() {
    if (!data) return;
    std::erase(A().clips, data);
    data->FreeMixer();
    delete data;
}

void AudioSource::Play() {
    if (!clip || !clip->data) return;
    // From the stored position when paused or stopped (SetTime before Play starts there),
    // from the top when it is already playing.
    double start = playing && !paused ? 0 : virtualTime;
    if (music)
        PlayMusic(*this, start);
    else
        PlaySound(*this);
}

void AudioSource::Stop() {
    auto& a = A();
    if (a.deviceOpen) {
        if (music && a.music == this) Mix_HaltMusic();
        if (!music && channel >= 0 && channel < static_cast<int>(a.channelOwner.size()) &&
            a.channelOwner[channel] == this) {
            a.channelOwner[channel] = nullptr;
            Mix_HaltChannel(channel);
        }
    }
    EndSource(*this);
}

void AudioSource::Pause() {
    if (!playing || paused) return;
    auto& a = A();
    virtualTime = GetTime();
    paused = true;
    if (a.deviceOpen) {
        if (music && a.music == this) Mix_PauseMusic();
        if (!music && channel >= 0) Mix_Pause(channel);
    }
}

void AudioSource::UnPause() {
    if (!playing || !paused) return;
    auto& a = A();
    paused = false;
    LockMixer();
    if (a.deviceOpen && !a.allPaused) {
        if (music && a.music == this) Mix_ResumeMusic();
        if (!music && channel >= 0) Mix_Resume(channel);
    }
    if (music && a.music == this) RestartClock(NextMixedPosition(virtualTime));
    UnlockMixer();
}

bool AudioSource::IsPlaying() const {
    return playing && !paused;
}

double AudioSource::GetTime() const {
    auto& a = A();
    if (music && a.deviceOpen && a.music == this && playing && !paused && !a.allPaused) return ReadClock();
    return virtualTime;
}

void AudioSource::SetTime(double seconds) {
    auto& a = A();
    seconds = std::max(0.0, seconds);
    if (clip && clip->Length() > 0) seconds = std::min(seconds, clip->Length());
    virtualTime = seconds;
    if (music && a.music == this && playing) {
        LockMixer();
        if (a.deviceOpen) Mix_SetMusicPosition(seconds);
        RestartClock(seconds);
        UnlockMixer();
    }
}

void AudioSource::SetVolume(float v) {
    auto& a = A();
    volume = std::clamp(v, 0.0f, 1.0f);
    if (!a.deviceOpen) return;
    if (music && a.music == this) {
        a.musicVolume = MixVolume(volume);
        Mix_VolumeMusic(a.musicVolume);
    } else if (!music && channel >= 0 && a.channelOwner[channel] == this) {
        a.channelVolume[channel] = MixVolume(volume);
        Mix_Volume(channel, a.channelVolume[channel]);
    }
}

AudioSource::~AudioSource() {
    if (playing || A().music == this) Stop();
    Untrack(this);
}

bool Audio::Init(bool virtualClock) {
    auto& a = A();
    if (a.inited) Shutdown();
    a.inited = true;
    a.allPaused = false;
    a.sources.reserve(256);  // every button and effect that plays at once, without growing mid-game
    if (virtualClock) {
        Log::Info("AUDIO: no device; the music clock follows game time");
        return true;
    }
    // Without a card ALSA fills the terminal with its own errors before SDL gives up on it: go
    // straight to the dummy driver when nothing could play, unless a driver was asked for.
    if (!std::getenv("SDL_AUDIODRIVER") && !SDL_GetHint(SDL_HINT_AUDIODRIVER) && !SoundOutputPresent()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        Log::Warning("AUDIO: no sound card or sound server found; the game plays silently");
    }
    bool ok = OpenDevice();
    if (!ok) {
        std::string why = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = OpenDevice();
        Log::Warning(
            "AUDIO: no audio device (" + why + "); " +
            (ok ? std::string("trying the dummy driver") : std::string("the dummy driver failed too")));
    }
    if (!ok) {
        Log::Warning("AUDIO: no driver works (" + std::string(SDL_GetError()) +
                     "); the music clock follows game time");
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    a.channelOwner.assign(kChannels, nullptr);
    a.channelVolume.assign(kChannels, -1);
    a.deviceOpen = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    a.driver = driver ? driver : "unknown";
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
        gFormat = format == AUDIO_F32SYS ? AUDIO_F32SYS : AUDIO_S16SYS;
        if (format != AUDIO_F32SYS && format != AUDIO_S16SYS)
            Log::Warning(
                "AUDIO: the device's sample format is neither 16-bit nor float; sound effects are off");
        gNotes.rate = freq;
        gNotes.frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    }
    gNotes.written = gNotes.read = 0;
    gDevice = 0;
    for (SDL_AudioDeviceID id = 1; id < 64 && !gDevice; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) gDevice = id;
    if (!gDevice)
        Log::Warning("AUDIO: the mixer's device was not found; the music clock may slip a buffer on seeks");
    Mix_SetPostMix(&NoteBuffer, nullptr);
    // A real device plays a buffer after the one it is playing; the dummy and disk drivers take
    // each buffer as it is mixed.
    const bool queued = a.driver != "dummy" && a.driver != "disk";
    a.clock.SetLatency(queued ? 1024.0 / gNotes.rate : 0.0);
    Log::Info("AUDIO: playing through the " + a.driver + " driver");
    return true;
}

void Audio::Shutdown() {
    auto& a = A();
    if (!a.inited) return;
    while (!a.sources.empty()) EndSource(*a.sources.back());
    a.music = nullptr;
    if (a.deviceOpen) {
        Mix_SetPostMix(nullptr, nullptr);
        for (CueVoice& v : gCues) v = CueVoice{};
        gDevice = 0;
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (AudioClipData* d : a.clips) d->FreeMixer();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    a.deviceOpen = false;
    a.driver = "virtual";
    a.channelOwner.clear();
    a.channelVolume.clear();
    a.musicVolume = -1;
    a.allPaused = false;
    a.inited = false;
}

bool Audio::VirtualClock() {
    return !A().deviceOpen;
}

const char* Audio::DriverName() {
    return A().driver.c_str();
}

void Audio::Step(float unscaledDt) {
    auto& a = A();
    if (a.deviceOpen) {
        if (AudioSource* m = a.music; Running(m)) {
            if (!Mix_PlayingMusic()) {
                EndSource(*m);
            } else {
                if (int v = MixVolume(m->volume); v != a.musicVolume) Mix_VolumeMusic(a.musicVolume = v);
                ReadClock();
            }
        }
        for (size_t ch = 0; ch < a.channelOwner.size(); ++ch) {
            AudioSource* owner = a.channelOwner[ch];
            if (!owner) continue;
            if (!Mix_Playing(static_cast<int>(ch))) {
                a.channelOwner[ch] = nullptr;
                EndSource(*owner);
                continue;
            }
            if (int v = MixVolume(owner->volume); v != a.channelVolume[ch])
                Mix_Volume(static_cast<int>(ch), a.channelVolume[ch] = v);
            if (Running(owner)) owner->virtualTime += unscaledDt;
        }
        return;
    }
    for (size_t i = a.sources.size(); i-- > 0;) {
        AudioSource* s = a.sources[i];
        if (!Running(s)) continue;
        s->virtualTime += unscaledDt;
        double length = s->clip ? s->clip->Length() : 0;
        if (length > 0 && s->virtualTime >= length) {
            if (s->loop)
                s->virtualTime = std::fmod(s->virtualTime, length);
            else
                EndSource(*s);
        }
    }
}

void Audio::PauseAll() {
    auto& a = A();
    if (a.allPaused) return;
    if (a.music && Running(a.music)) a.music->virtualTime = ReadClock();
    a.allPaused = true;
    if (a.deviceOpen) {
        Mix_PauseMusic();
        Mix_Pause(-1);
        LockMixer();
        gCuesHeld = true;
        UnlockMixer();
    }
}

void Audio::ResumeAll() {
    auto& a = A();
    if (!a.allPaused) return;
    a.allPaused = false;
    LockMixer();
    gCuesHeld = false;
    if (a.deviceOpen) {
        if (a.music && a.music->playing && !a.music->paused) Mix_ResumeMusic();
        for (size_t ch = 0; ch < a.channelOwner.size(); ++ch)
            if (a.channelOwner[ch] && !a.channelOwner[ch]->paused) Mix_Resume(static_cast<int>(ch));
    }
    if (a.music && a.music->playing && !a.music->paused)
        RestartClock(NextMixedPosition(a.music->virtualTime));
    UnlockMixer();
}

double Audio::MusicTime() {
    auto& a = A();
    if (!a.music) return 0;
    return a.music->GetTime();
}

AudioSource* Audio::CurrentMusic() {
    return A().music;
}

double Audio::CueLead() {
    auto& a = A();
    if (!a.deviceOpen) return 0;
    return a.clock.Latency() + 1024.0 / gNotes.rate;
}

void Audio::PlayCue(AudioClip* clip, float volume, double musicAt) {
    if (!clip || !clip->data || volume <= 0) return;
    auto& a = A();
    if (Trace::Enabled()) {
        nlohmann::json fields{{"name", clip->Name()}, {"volume", volume}};
        fields["music"] = musicAt >= 0 ? musicAt : MusicTime();
        Trace::Event("sound", std::move(fields));
    }
    if (!a.deviceOpen || a.allPaused || !LoadChunk(*clip)) return;
    if (gFormat != AUDIO_S16SYS && gFormat != AUDIO_F32SYS) return;
    LockMixer();
    CueVoice* slot = &gCues[0];
    for (CueVoice& v : gCues) {
        if (!v.chunk) {
            slot = &v;
            break;
        }
        if (v.order < slot->order) slot = &v;  // all busy: the oldest gives way
    }
    *slot = CueVoice{clip->data->chunk, std::clamp(volume, 0.0f, 1.0f), musicAt, 0, ++gCueOrder};
    UnlockMixer();
}

}  // namespace engine
