#pragma once
// Audio clips by name, and the library of the clips a program has.
//
// A clip is a plain value that scenes keep in their fields: a name, and the length and file when
// known. A clip with an empty name is "no clip". The library lists the clips that exist; the back
// end fills it from the sound folder of the assets (addFolder), tests fill it by hand.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    float duration = -1.0f;  // seconds; negative when not known
    std::string path;        // the sound file; empty for clips made in code

    bool empty() const { return name.empty(); }
    bool durationKnown() const { return duration >= 0.0f; }
};

class AudioLibrary {
public:
    // Adds a clip, replacing one of the same name. A clip without a name is ignored.
    void add(AudioClip clip);
    // By name; "click.wav" also finds a clip named "click". Null when absent.
    const AudioClip* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    size_t size() const { return clips_.size(); }
    std::vector<std::string> names() const;  // sorted
    void clear() { clips_.clear(); }

    // Adds every sound file (.wav, .ogg, .mp3, .flac) of a folder under its file name without the
    // extension. The length of a WAV file is read from its header; other lengths stay unknown, as does
    // that of a WAV file whose header cannot be read. A missing folder is logged as an error and adds
    // nothing. Returns the number of clips added.
    size_t addFolder(const std::filesystem::path& folder);

    // Length in seconds of a PCM WAV file, or negative when it cannot be read.
    static float wavDuration(const std::filesystem::path& file);

private:
    std::unordered_map<std::string, AudioClip> clips_;
};

}  // namespace engine
