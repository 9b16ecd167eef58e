#include "engine/sdl/audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"

namespace engine::sdl {
namespace {
constexpr int kChannels = 24;
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// Anything but a WAV is compressed: looped, it plays on the music stream (see audio.h).
bool streamed(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return !ext.empty() && SDL_strcasecmp(ext.c_str(), ".wav") != 0;
}

// SDL_mixer marks a paused channel with SDL's tick count, and a mark of 0 reads as "not paused": a
// pause in the first millisecond after SDL started would be lost.
void pauseChannels(int which) {
    while (SDL_GetTicks64() == 0) SDL_Delay(1);
    Mix_Pause(which);
}

// No sound server socket and no sound card: SDL would only try ALSA, which fails after printing a
// page of its own errors. Then we do not try at all. A driver named in SDL_AUDIODRIVER is always tried.
// Only desktop Linux looks like that: a browser or a phone has none of these files and plays anyway.
bool nothingToPlayOn() {
#if !defined(__linux__) || defined(__ANDROID__)
    return false;
#endif
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* d = SDL_getenv("SDL_AUDIODRIVER"); d && *d) return false;
    if (const char* p = SDL_getenv("PULSE_SERVER"); p && *p) return false;
    if (const char* r = SDL_getenv("XDG_RUNTIME_DIR"); r && *r) {
        if (fs::exists(fs::path(r) / "pulse" / "native", ec) || fs::exists(fs::path(r) / "pipewire-0", ec))
            return false;
    }
    if (fs::exists("/run/pulse/native", ec)) return false;
    return !fs::is_directory("/dev/snd", ec) || fs::is_empty("/dev/snd", ec);
}
}  // namespace

bool MixerAudio::openDevice(std::vector<std::string> ahead) {
    if (open_) return true;
    // SDL's table of processor features, filled before the decoder and the device start (see
    // Desktop::open: filled by two threads at once it can lose SSE2, and with it every converter).
    SDL_HasSSE2();
    if (nothingToPlayOn()) {
        Log::info("No sound device (no sound card or sound server found): the game runs muted.");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(std::string("No sound device (") + SDL_GetError() + "): the game runs muted.");
        return false;
    }
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::info(std::string("No sound device (") + Mix_GetError() + "): the game runs muted.");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    owner_.assign(size_t(Mix_AllocateChannels(kChannels)), 0);
#ifndef __EMSCRIPTEN__
    // The loops waiting for the device first: they are what is heard at once.
    std::vector<std::string> paths;
    for (const Waiting& w : waiting_) paths.push_back(w.clip.path);
    paths.insert(paths.end(), ahead.begin(), ahead.end());
    for (const std::string& p : paths)
        if (!p.empty() && std::find(ahead_.begin(), ahead_.end(), p) == ahead_.end()) ahead_.push_back(p);
    if (!ahead_.empty()) {
        decoder_ = std::thread([this, files = ahead_] {
            for (const std::string& f : files) {
                if (std::lock_guard lock(mutex_); stopping_) break;
                Decoded d = decode(f, streamed(f));
                std::lock_guard lock(mutex_);
                decoded_.push_back(std::move(d));
                decodedOne_.notify_all();
            }
            SDL_TLSCleanup();  // SDL's error text of this thread (not one SDL started)
        });
    }
#else
    (void)ahead;
#endif
    startWaiting();
    return true;
}

void MixerAudio::stopDecoder() {
    if (!decoder_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    decoder_.join();
}

MixerAudio::~MixerAudio() {
    stopDecoder();
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    for (auto& [path, m] : streams_)
        if (m) Mix_FreeMusic(m);
    for (Decoded& d : decoded_) {
        if (d.chunk) Mix_FreeChunk(d.chunk);
        if (d.music) Mix_FreeMusic(d.music);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudio::Decoded MixerAudio::decode(const std::string& path, bool stream) {
    Decoded d{path};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        d.error = "the file is missing";
        return d;
    }
    // Opening a stream reads the file's headers only; it is decoded as it plays.
    if (stream)
        d.music = Mix_LoadMUS(path.c_str());
    else
        d.chunk = Mix_LoadWAV(path.c_str());
    if (!d.chunk && !d.music) d.error = Mix_GetError();
    return d;
}

void MixerAudio::collect() {
    std::lock_guard lock(mutex_);
    for (Decoded& d : decoded_) {
        std::erase(ahead_, d.path);
        if (!d.chunk && !d.music) unlogged_[d.path] = std::move(d.error);
        if (streamed(d.path))
            streams_.emplace(d.path, d.music);
        else
            chunks_.emplace(d.path, d.chunk);
    }
    decoded_.clear();
}

bool MixerAudio::decodingAhead(const std::string& path) {
    if (ahead_.empty() || std::find(ahead_.begin(), ahead_.end(), path) == ahead_.end()) return false;
    collect();
    return std::find(ahead_.begin(), ahead_.end(), path) != ahead_.end();
}

void MixerAudio::startWaiting() {
    for (size_t i = 0; i < waiting_.size();) {
        if (decodingAhead(waiting_[i].clip.path)) {
            ++i;
            continue;
        }
        const Waiting w = waiting_[i];
        waiting_.erase(waiting_.begin() + std::ptrdiff_t(i));
        play(w.clip, true, w.volume, w.id);
    }
}

void MixerAudio::advance(float) {
    if (open_ && !waiting_.empty()) startWaiting();
}

MixerAudio::Decoded MixerAudio::loaded(const AudioClip& clip, bool stream) {
    // The decoder makes the kind a file plays as in a loop (a stream when compressed).
    if (stream == streamed(clip.path) && decodingAhead(clip.path)) {
        // Asked for before the decoder got to it: wait for it (a few milliseconds at most).
        {
            std::unique_lock lock(mutex_);
            decodedOne_.wait(lock, [&] {
                return std::any_of(decoded_.begin(), decoded_.end(),
                                   [&](const Decoded& d) { return d.path == clip.path; });
            });
        }
        collect();
    }
    const auto failed = [&](const std::string& why) {
        Log::error("Cannot load the sound " + clip.name +
                   (clip.path.empty() ? ": it has no file" : " from " + clip.path + ": " + why));
    };
    const auto told = [&](Decoded d) {
        // A file that failed ahead is told of when it is first asked for, by the clip's name.
        if (auto e = unlogged_.find(clip.path); e != unlogged_.end()) {
            failed(e->second);
            unlogged_.erase(e);
        }
        return d;
    };
    if (stream) {
        if (auto it = streams_.find(clip.path); it != streams_.end()) return told({clip.path, nullptr, it->second});
    } else if (auto it = chunks_.find(clip.path); it != chunks_.end()) {
        return told({clip.path, it->second});
    }
    // Decoded now, on the frame thread (in a browser every clip is). A compressed file asked for as
    // a chunk (a one-shot of the music, a second loop of it) is decoded whole under the mixer's lock.
    Decoded d = clip.path.empty() ? Decoded{} : decode(clip.path, stream);
    if (!d.chunk && !d.music) failed(d.error);
    if (stream)
        streams_.emplace(clip.path, d.music);
    else
        chunks_.emplace(clip.path, d.chunk);
    return d;
}

Mix_Chunk* MixerAudio::chunk(const AudioClip& clip) { return loaded(clip, false).chunk; }
Mix_Music* MixerAudio::stream(const AudioClip& clip) { return loaded(clip, true).music; }

int MixerAudio::channelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    for (size_t i = 0; i < owner_.size(); ++i)
        if (owner_[i] == voice) return Mix_Playing(int(i)) ? int(i) : -1;
    return -1;
}

bool MixerAudio::play(const AudioClip& clip, bool loop, float volume, VoiceId id) {
    if (loop && streamVoice_ == 0 && streamed(clip.path)) {
        Mix_Music* m = stream(clip);
        if (!m) return false;
        Mix_VolumeMusic(mixVolume(volume));
        if (Mix_PlayMusic(m, -1) != 0) {
            Log::error("Cannot play the sound " + clip.name + ": " + Mix_GetError());
            return false;
        }
        if (paused_) Mix_PauseMusic();
        streamVoice_ = id;
        return true;
    }
    Mix_Chunk* c = chunk(clip);
    if (!c) return false;
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) {
        Log::error("No free sound channel for " + clip.name + ".");
        return false;
    }
    Mix_Volume(ch, mixVolume(volume));
    if (paused_) pauseChannels(ch);
    owner_[size_t(ch)] = id;
    return true;
}

VoiceId MixerAudio::start(const VoiceRequest& r) {
    if (!open_) {
        // The device is not there yet: a loop waits for it, an effect is simply not heard.
        if (!r.loop || r.clip.path.empty()) return 0;
        waiting_.push_back({nextId_, r.clip, r.volume});
        return nextId_++;
    }
    const VoiceId id = nextId_;
    if (!play(r.clip, r.loop, r.volume, id)) return 0;
    ++nextId_;
    return id;
}

void MixerAudio::stop(VoiceId voice) {
    std::erase_if(waiting_, [&](const Waiting& w) { return w.id == voice; });
    if (voice != 0 && voice == streamVoice_) {
        Mix_HaltMusic();
        streamVoice_ = 0;
        return;
    }
    const int ch = channelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    owner_[size_t(ch)] = 0;
}

void MixerAudio::setVolume(VoiceId voice, float volume) {
    for (Waiting& w : waiting_)
        if (w.id == voice) w.volume = volume;
    if (voice != 0 && voice == streamVoice_) Mix_VolumeMusic(mixVolume(volume));
    if (const int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

bool MixerAudio::isPlaying(VoiceId voice) const {
    if (std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.id == voice; })) return true;
    // A loop on the stream plays until it is stopped.
    return (voice != 0 && voice == streamVoice_) || channelOf(voice) >= 0;
}

void MixerAudio::pauseAll() {
    paused_ = true;
    if (!open_) return;
    pauseChannels(-1);
    if (streamVoice_) Mix_PauseMusic();
}

void MixerAudio::resumeAll() {
    paused_ = false;
    if (!open_) return;
    Mix_Resume(-1);
    if (streamVoice_) Mix_ResumeMusic();
}

}  // namespace engine::sdl
