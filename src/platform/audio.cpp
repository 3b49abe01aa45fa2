/*
 * Plays effects and music through SDL_mixer behind the driver interface, with one open flag that
 * gates loading, playback and volume. Opening tries the real device and then the dummy one; after
 * that, files are decoded into objects that own their mixer handles, and those objects are passed
 * back in to be played. Raw sound is first wrapped as a WAV in memory, and for music that memory
 * travels with the track. Failures are formatted into a line and handed to the log callback. The
 * CD functions stand apart and answer with failure.
 */
#include "platform/audio.h"

#include "platform/files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

namespace {

using bytes = std::vector<std::uint8_t>;

// Maps 0..255 onto the mixer's 0..128, rounding down: 255 gives 128, 128 gives 64 and 1 gives 0,
// which is silence. Values outside the range are clamped first.
int mixer_volume(int volume) { return std::clamp(volume, 0, 255) * MIX_MAX_VOLUME / 255; }

// Appends the lowest size bytes of value, least significant first, whatever the machine's byte
// order: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void put_le(bytes& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Raw files carry no header. They are taken as 16-bit stereo at 44.1 kHz and given a WAV
// header in memory, so the ordinary decoders accept them. Empty when the file is unreadable.
bytes wav_from_raw(const std::string& path) {
    std::ifstream file(resolve_path(path), std::ios::binary);
    bytes pcm((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (pcm.empty())
        return {};

    constexpr std::uint32_t rate = 44100, channels = 2, bytes_per_frame = channels * 2;
    const auto size = static_cast<std::uint32_t>(pcm.size());
    bytes wav;
    // The header is 44 bytes: 12 for the RIFF part, 24 for the format chunk and 8 for the data
    // chunk's tag and length.
    wav.reserve(44 + pcm.size());
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length leaves out its own tag and length field, so it is 44 - 8 = 36 plus the sound
    // data.
    put_le(wav, 36 + size, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the format fields that follow; the 16 further down is the bits per sample.
    put_le(wav, 16, 4);
    put_le(wav, 1, 2);  // PCM
    put_le(wav, channels, 2);
    put_le(wav, rate, 4);
    // Bytes per second: 44100 frames of 4 bytes make 176400.
    put_le(wav, rate * bytes_per_frame, 4);
    put_le(wav, bytes_per_frame, 2);
    put_le(wav, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put_le(wav, size, 4);
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    return wav;
}

// Owns the chunk and frees it when the last shared reference goes.
class mixer_sample final : public audio_sample {
public:
    explicit mixer_sample(Mix_Chunk* chunk) : m_chunk(chunk) {}
    ~mixer_sample() override { Mix_FreeChunk(m_chunk); }
    Mix_Chunk* chunk() const { return m_chunk; }

private:
    Mix_Chunk* m_chunk;
};

class mixer_music final : public audio_music {
public:
    // source: the file's bytes when the track is decoded from memory; they must outlive it.
    mixer_music(Mix_Music* track, bytes source) : m_track(track), m_source(std::move(source)) {}
    // The track is freed in the destructor's body, before the members are destroyed, so the bytes
    // it may still be reading from exist until it is gone.
    ~mixer_music() override { Mix_FreeMusic(m_track); }
    Mix_Music* track() const { return m_track; }

private:
    Mix_Music* m_track;
    bytes m_source;
};

class mixer_audio final : public audio_driver {
public:
    explicit mixer_audio(audio_log log) : m_log(std::move(log)) {}
    ~mixer_audio() override { close(); }

    bool open(int samplingRate, int channels) override {
        if (m_open)
            return true;
        // A machine without a sound card still runs the game, silently, as players expect:
        // the dummy device takes the sound instead.
        if (!open_device(samplingRate)) {
            // The override priority is needed so that the hint wins over a driver chosen through
            // the environment.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            const bool opened = open_device(samplingRate);
            // The next opening looks for a real device again.
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            if (!opened)
                return false;
            report("Audio: no sound device could be opened; the game plays without sound\n");
        }
        // Keeps the count the mixer really allocated, which later bounds every channel number.
        m_channels = Mix_AllocateChannels(channels);
        m_open = true;
        return true;
    }

    void close() override {
        if (!m_open)
            return;
        // Playback is halted before the device is closed. Clearing the flag and the count
        // afterwards makes a second close do nothing and every channel number invalid.
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_open = false;
        m_channels = 0;
    }

    std::shared_ptr<audio_sample> load_sample(const std::string& path, audio_format format) override {
        if (!can_load(path, format))
            return nullptr;
        Mix_Chunk* chunk = nullptr;
        if (format == audio_format::raw) {
            // The WAV bytes need to live only until the load returns, because the whole sound is
            // decoded there.
            bytes wav = wav_from_raw(path);
            if (SDL_RWops* source = wav.empty() ? nullptr : SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())))
                chunk = Mix_LoadWAV_RW(source, 1);  // the chunk holds its own converted copy
        } else if (SDL_RWops* source = SDL_RWFromFile(resolve_path(path).c_str(), "rb")) {
            // The 1 hands the source to the mixer, which closes it even when decoding fails.
            chunk = Mix_LoadWAV_RW(source, 1);
        }
        if (chunk == nullptr) {
            report("Audio: could not decode %s: %s\n", path.c_str(), Mix_GetError());
            return nullptr;
        }
        return std::make_shared<mixer_sample>(chunk);
    }

    // The sample must come from this driver, as the cast is not checked. The loop count 0 plays it
    // once, and any_channel has the same value, -1, that the mixer takes as a request for a free
    // channel.
    int play_sample(int channel, const audio_sample& sample) override {
        if (!m_open || (channel != any_channel && !valid_channel(channel)))
            return -1;
        int used = Mix_PlayChannel(channel, static_cast<const mixer_sample&>(sample).chunk(), 0);
        if (used < 0)
            return -1;
        // A channel keeps the pan of its previous effect; each new one starts in the middle.
        Mix_SetPanning(used, 255, 255);
        return used;
    }

    // Set the pan after play_sample, which resets it to the middle. Pan 0 gives left 255 and right
    // 0; 64 gives 255 and 128; 128 gives 254 and 255; 255 gives 0 and 255.
    bool set_pan(int channel, int pan) override {
        if (!valid_channel(channel))
            return false;
        pan = std::clamp(pan, 0, 255);
        // Full volume on both sides in the middle, fading one side out towards the edges.
        auto left = static_cast<Uint8>(std::min(255, 2 * (255 - pan)));
        auto right = static_cast<Uint8>(std::min(255, 2 * pan));
        return Mix_SetPanning(channel, left, right) != 0;
    }

    // The volume belongs to the channel, not to the sample, so it carries over to the next effect
    // played there.
    bool set_volume(int channel, int volume) override {
        if (!valid_channel(channel))
            return false;
        Mix_Volume(channel, mixer_volume(volume));
        return true;
    }

    bool is_playing(int channel) override { return valid_channel(channel) && Mix_Playing(channel) != 0; }

    std::unique_ptr<audio_music> open_stream(const std::string& path, audio_format format) override {
        if (!can_load(path, format))
            return nullptr;
        // For raw files the reader points into these bytes, and the mixer goes on reading them
        // while the track plays.
        bytes source;
        SDL_RWops* reader = nullptr;
        if (format == audio_format::raw) {
            source = wav_from_raw(path);
            if (!source.empty())
                reader = SDL_RWFromConstMem(source.data(), static_cast<int>(source.size()));
        } else {
            reader = SDL_RWFromFile(resolve_path(path).c_str(), "rb");
        }
        Mix_Music* track = reader == nullptr ? nullptr : Mix_LoadMUSType_RW(reader, stream_type(format), 1);
        // Moving a vector hands over its buffer without relocating it, so the reader's pointer
        // stays good all the way into the music object.
        return wrap(track, path, std::move(source));
    }

    // No format is passed: the mixer works out the kind of song from the file itself.
    std::unique_ptr<audio_music> load_song(const std::string& path) override {
        if (!device_open_for(path))
            return nullptr;
        return wrap(Mix_LoadMUS(resolve_path(path).c_str()), path, {});
    }

    bool play_music(audio_music& music, bool forever) override {
        if (!m_open)
            return false;
        // The mixer's loop count: -1 plays the track for ever.
        if (Mix_PlayMusic(static_cast<mixer_music&>(music).track(), forever ? -1 : 0) != 0) {
            report("Audio: could not start the music: %s\n", Mix_GetError());
            return false;
        }
        return true;
    }

    // Succeeds whenever the device is open, even with no track to pause or resume.
    bool pause_music(bool paused) override {
        if (!m_open)
            return false;
        if (paused)
            Mix_PauseMusic();
        else
            Mix_ResumeMusic();
        return true;
    }

    bool set_music_volume(int volume) override {
        if (!m_open)
            return false;
        Mix_VolumeMusic(mixer_volume(volume));
        return true;
    }

    bool music_playing() override { return m_open && Mix_PlayingMusic() != 0; }

    // The mixer does not measure its own time.
    float cpu_usage() override { return 0.0f; }

private:
    // Lines longer than 1023 characters are cut. The attribute lets the compiler check the
    // arguments; it counts the hidden this as the first, so the format is number 2.
    void report(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
        if (!m_log)
            return;
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        m_log(line);
    }

    // On failure the audio subsystem is shut down again, so each successful call leaves exactly
    // one start for close to undo.
    bool open_device(int samplingRate) const {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            report("Audio: no sound device: %s\n", SDL_GetError());
            return false;
        }
        // A decoder missing here only makes its own files fail to load.
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MOD | MIX_INIT_MP3);
        // SDL's close plays out two to three buffers before it returns, and the game's end waits
        // for it; buffers of about 12 ms keep that near 35 ms while still giving the mixer a
        // steady margin (the same latency as 512 samples at 44.1 kHz).
        const auto rate = static_cast<unsigned>(std::max(samplingRate, 1000));
        // Rounds down to a power of two: 44100 Hz gives 529 and then 512, 22050 Hz gives 264 and
        // then 256. The floor of 1000 Hz keeps the result at 8 or more, never 0.
        const int samples = static_cast<int>(std::bit_floor(rate * 12u / 1000u));
        if (Mix_OpenAudio(samplingRate, AUDIO_S16SYS, 2, samples) != 0) {
            report("Audio: could not open the sound device at %i Hz: %s\n", samplingRate, Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    // The lower bound also matters because the mixer reads channel -1 as all channels, so a stray
    // -1 would change the volume of every one.
    bool valid_channel(int channel) const { return m_open && channel >= 0 && channel < m_channels; }

    // Loading needs an open device because the mixer converts samples to the device's format as it
    // loads them.
    bool device_open_for(const std::string& path) const {
        if (!m_open)
            report("Audio: cannot load %s: the sound device is not open\n", path.c_str());
        return m_open;
    }

    bool can_load(const std::string& path, audio_format format) const {
        if (!device_open_for(path))
            return false;
        if (format == audio_format::wma) {
            report("Audio: cannot load %s: wma files are not supported\n", path.c_str());
            return false;
        }
        return true;
    }

    // Raw data counts as WAV because it has been given a header by then. can_load turns wma away
    // before this point, so its case only completes the switch.
    static Mix_MusicType stream_type(audio_format format) {
        switch (format) {
        case audio_format::ogg: return MUS_OGG;
        case audio_format::mp2: return MUS_MP3;
        case audio_format::wav:
        case audio_format::raw:
        case audio_format::wma: break;
        }
        return MUS_WAV;
    }

    // Takes over the track and, for raw music, the bytes behind it. Files read from disk or as
    // songs leave source empty.
    std::unique_ptr<audio_music> wrap(Mix_Music* track, const std::string& path, bytes source) const {
        if (track == nullptr) {
            report("Audio: could not open the music %s: %s\n", path.c_str(), Mix_GetError());
            return nullptr;
        }
        return std::make_unique<mixer_music>(track, std::move(source));
    }

    audio_log m_log;
    bool m_open = false;
    int m_channels = 0;
};

} // namespace

// No device is touched until open is called; loading and playing fail before that.
std::unique_ptr<audio_driver> make_mixer_audio(audio_log log) { return std::make_unique<mixer_audio>(std::move(log)); }

bool cd_set_play_mode(char, int) { return false; }
bool cd_play(char, int) { return false; }
bool cd_set_paused(char, bool) { return false; }
bool cd_stop(char) { return false; }
bool cd_eject(char) { return false; }
bool cd_set_volume(char, int) { return false; }
int cd_track_count(char) { return 0; }
int cd_current_track(char) { return 0; }

} // namespace platform
