/*
 * Stores clips in a hash map keyed by name and fills it from a folder. addFolder lists the sound
 * files, sorts them, measures the WAV files with wavDuration and hands each clip to add; find and
 * names only read the map. A pointer from find refers to the entry inside the map, so it holds
 * until clear(), while a later add of the same name changes the clip behind it.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

// Works on its own copy of the extension, so ".WAV" passes as well. The unsigned char parameter
// matters: std::tolower is undefined for negative char values.
bool soundExtension(std::string ext) {
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".wav" || ext == ".ogg" || ext == ".mp3" || ext == ".flac";
}

// Built byte by byte, so the result does not depend on the host's byte order or on alignment: 10
// 27 00 00 in hex gives 10000.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void AudioLibrary::add(AudioClip clip) {
    if (clip.name.empty()) return;
    // Copied first, because the clip is moved, name included, in the call below.
    std::string key = clip.name;
    clips_.insert_or_assign(std::move(key), std::move(clip));
}

const AudioClip* AudioLibrary::find(std::string_view name) const {
    if (auto it = clips_.find(std::string(name)); it != clips_.end()) return &it->second;
    // The exact name was tried first, so a clip whose own name holds a dot is still found. Only
    // the last suffix is cut: "a.b.wav" looks for "a.b", not "a". A name such as ".wav" would
    // leave nothing to look for.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return nullptr;
    auto it = clips_.find(std::string(name.substr(0, dot)));
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> AudioLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const auto& [name, clip] : clips_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

size_t AudioLibrary::addFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Log::error("Sound folder not found: " + folder.string());
        return 0;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && soundExtension(it->path().extension().string())) files.push_back(it->path());
    // A listing that fails midway is logged, but the files found so far are still added.
    if (ec) Log::error("Could not list the sound folder " + folder.string() + ": " + ec.message());
    // The order also decides between files with the same stem: click.wav comes after click.ogg and
    // replaces it in add.
    std::sort(files.begin(), files.end());  // the same result on every machine

    for (const fs::path& f : files) {
        AudioClip clip{f.stem().string(), -1.0f, f.string()};
        std::string ext = f.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".wav") {
            clip.duration = wavDuration(f);
            if (clip.duration < 0.0f)
                Log::error("Could not read the WAV header of " + f.string() + "; its length is unknown");
        }
        add(std::move(clip));
    }
    return files.size();
}

// Walks the chunks of the RIFF file and divides the size of the sample data by the byte rate:
// 352800 bytes at 176400 bytes per second give 2 seconds. Each failure returns -1, which AudioClip
// reads as an unknown length.
float AudioLibrary::wavDuration(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1.0f;
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0);

    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return -1.0f;
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return -1.0f;

    uint32_t byteRate = 0;
    std::streamoff pos = 12;
    while (pos + 8 <= fileSize) {
        std::array<unsigned char, 8> head{};
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return -1.0f;
        // A chunk header is a four-byte id and a little-endian size that does not count the header
        // itself.
        const uint32_t size = le32(head.data() + 4);
        const std::streamoff body = pos + 8;
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> fmt{};
            // Longer format chunks are accepted too. Their remaining bytes are skipped, since the
            // next seek is absolute.
            if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) return -1.0f;
            byteRate = le32(fmt.data() + 8);
        } else if (std::memcmp(head.data(), "data", 4) == 0) {
            if (byteRate == 0) return -1.0f;  // no format before the samples
            // A streamed file may carry a placeholder size: count what the file holds.
            const std::streamoff have = std::min<std::streamoff>(size, fileSize - body);
            return static_cast<float>(static_cast<double>(have) / byteRate);
        }
        // An odd size takes one more byte: a chunk at 12 with 5 bytes puts the next at 12 + 8 + 5
        // + 1 = 26. The position grows by at least 8 each time, so the loop ends.
        pos = body + size + (size & 1);  // chunks are padded to an even length
    }
    return -1.0f;
}

}  // namespace engine
