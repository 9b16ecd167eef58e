#include "engine/sdl/audio.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine::sdl {
namespace {
constexpr int kChannels = 24;
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(std::string("No sound device (") + SDL_GetError() + "): the game runs muted.");
        return nullptr;
    }
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::info(std::string("No sound device (") + Mix_GetError() + "): the game runs muted.");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudio> a(new MixerAudio());
    a->owner_.assign(size_t(Mix_AllocateChannels(kChannels)), 0);
    return a;
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const AudioClip& clip) {
    auto it = chunks_.find(clip.path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = clip.path.empty() ? nullptr : Mix_LoadWAV(clip.path.c_str());
    if (!c)
        Log::error("Cannot load the sound " + clip.name + (clip.path.empty() ? ": it has no file" : " from " + clip.path + ": " + Mix_GetError()));
    chunks_.emplace(clip.path, c);
    return c;
}

int MixerAudio::channelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    for (size_t i = 0; i < owner_.size(); ++i)
        if (owner_[i] == voice) return Mix_Playing(int(i)) ? int(i) : -1;
    return -1;
}

VoiceId MixerAudio::start(const VoiceRequest& r) {
    Mix_Chunk* c = chunk(r.clip);
    if (!c) return 0;
    const int ch = Mix_PlayChannel(-1, c, r.loop ? -1 : 0);
    if (ch < 0) {
        Log::error("No free sound channel for " + r.clip.name + ".");
        return 0;
    }
    Mix_Volume(ch, mixVolume(r.volume));
    if (paused_) Mix_Pause(ch);
    const VoiceId id = nextId_++;
    owner_[size_t(ch)] = id;
    return id;
}

void MixerAudio::stop(VoiceId voice) {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    owner_[size_t(ch)] = 0;
}

void MixerAudio::setVolume(VoiceId voice, float volume) {
    if (const int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

bool MixerAudio::isPlaying(VoiceId voice) const { return channelOf(voice) >= 0; }

void MixerAudio::pauseAll() {
    paused_ = true;
    Mix_Pause(-1);
}

void MixerAudio::resumeAll() {
    paused_ = false;
    Mix_Resume(-1);
}

}  // namespace engine::sdl
