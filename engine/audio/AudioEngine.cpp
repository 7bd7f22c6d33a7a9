/*
 * Keeps one engine instance that turns paths into music and effects and plays them through
 * SDL_mixer. The device opens on the spot or on a worker, and both ways end on the main thread in
 * takeOpened and, with a device, setUpMixer. While a worker is opening, play, stop, pause and load
 * calls queue themselves in pending_, and finishOpening replays them. Loading tries SDL_mixer
 * first and FFmpeg only when that fails. Loaded data is held by shared pointers from the preload
 * maps, the current music and the channels, so it lives until the last of them lets go.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/SoundLibraryMessages.h"
#include "engine/audio/DecodedTrack.h"
#include "engine/audio/MusicStreamPlayer.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

namespace engine {
namespace {

constexpr int kInitialChannels = 16;
// Ends the doubling in freeChannel (16, 32, 64). With this many channels busy, a new effect is
// dropped.
constexpr int kMaxChannels = 64;
constexpr int kChunkFrames = 1024;  // about 23 ms at 44.1 kHz: low latency, no underruns
constexpr int kSilentChunkFrames = 4096;

// Hands out the pointer itself, not the engine, so that callers can test, fill and reset it.
std::unique_ptr<AudioEngine>& instance() {
  static std::unique_ptr<AudioEngine> engine;
  return engine;
}

// Clamps before scaling, so out-of-range volumes stay within the mixer's range: 0.5 gives 64 of
// 128, and 1.7 gives 128.
int toMixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

std::string resolve(const std::string& path) { return FileUtils::getInstance()->fullPathForFilename(path); }

}  // namespace

// One loaded music: streamed by SDL_mixer, or decoded by FFmpeg.
struct AudioEngine::Music {
  // The path as the caller gave it, not the resolved file; findMusic and the preload map compare
  // this form.
  std::string path;
  // After a successful loadMusic either this or `decoded` is set, and playMusic picks the playback
  // route by it.
  Mix_Music* native = nullptr;
  std::unique_ptr<DecodedTrack> decoded;

  ~Music() {
    if (native != nullptr) Mix_FreeMusic(native);
  }
};

// One loaded effect. Chunks made from FFmpeg's PCM point into `pcm`.
struct AudioEngine::Effect {
  Mix_Chunk* chunk = nullptr;
  std::vector<std::uint8_t> pcm;

  ~Effect() {
    // Runs before `pcm` is destroyed, so the chunk is gone before the bytes it may point into.
    if (chunk != nullptr) Mix_FreeChunk(chunk);
  }
};

// What a mixer channel plays: the id handed out, and the effect it keeps alive.
struct AudioEngine::Channel {
  EffectId id = kNoEffect;
  std::shared_ptr<Effect> effect;
  // Kept so that a later change of the effects volume can be combined with it again.
  float gain = 1.0f;
};

// The device the worker is opening, and what it found.
struct AudioEngine::Opening {
  std::thread worker;
  // Publishes `opened` and `report`: the main thread reads them only after it has seen this set or
  // has joined the worker.
  std::atomic<bool> done{false};
  Opened opened = Opened::Nothing;  // written by the worker before `done`
  Report report;
  // Where the worker posts its end; kept alive until the worker is joined.
  RefPtr<Scheduler> scheduler;
};

// After openInBackground the instance already exists, so this returns at once, perhaps with the
// device still opening. If no device opens at all, the instance remains, with open_ false, and its
// calls return early.
AudioEngine* AudioEngine::getInstance() {
  auto& engine = instance();
  if (!engine) {
    engine.reset(new AudioEngine());
    Report report;
    const Opened opened = openDevice(report);
    engine->open_ = engine->takeOpened(opened, report);
    if (engine->open_) engine->setUpMixer();
  }
  return engine.get();
}

void AudioEngine::openInBackground(Scheduler& scheduler) {
  auto& engine = instance();
  if (engine) return;
  engine.reset(new AudioEngine());
  engine->startOpening(scheduler);
}

void AudioEngine::destroyInstance() { instance().reset(); }

AudioEngine::AudioEngine() = default;

// Needs an open device and open_ already true, because the volume setters below stop early
// otherwise. They pass on volumes that were set before the device was there.
void AudioEngine::setUpMixer() {
  streamPlayer_ = std::make_unique<MusicStreamPlayer>(format_);
  // Sized by what the mixer really allocated, so that index i here and mixer channel i stay the
  // same thing.
  channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)));
  setMusicVolume(musicVolume_);
  setEffectsVolume(effectsVolume_);
}

void AudioEngine::startOpening(Scheduler& scheduler) {
  opening_ = std::make_unique<Opening>();
  opening_->scheduler = &scheduler;
  // The worker uses this raw pointer; it stays valid because opening_ is reset only after the
  // worker has been joined.
  Opening* opening = opening_.get();
  opening->worker = std::thread([opening] {
    opening->opened = openDevice(opening->report);
    // The music of the first scene is likely FFmpeg's to decode: its module
    // loads here rather than when that music starts.
    AudioDecoder::loadModule();
    // SDL keeps its error text per thread; a thread it did not make must free it.
    SDL_TLSCleanup();
    // Set after the slow work, so the join in finishOpening waits for little more than the post
    // below.
    opening->done = true;
    opening->scheduler->performInMainThread([] {
      // Looks the instance up afresh instead of capturing it, since the engine may have been
      // destroyed before this callback runs.
      if (auto& engine = instance()) engine->stillOpening();
    });
  });
}

// More than a query: once the worker is done, this takes the device over and replays the queue.
// Methods call it first, so the older queued calls run before the one now being made.
bool AudioEngine::stillOpening() {
  if (!opening_) return false;
  if (!opening_->done) return true;
  finishOpening();
  return false;
}

void AudioEngine::finishOpening() {
  opening_->worker.join();
  open_ = takeOpened(opening_->opened, opening_->report);
  // Must come before setUpMixer and the replay: both go through stillOpening, which would
  // otherwise enter finishOpening again.
  opening_.reset();
  if (open_) setUpMixer();
  // The calls made meanwhile, now for real; the queries answer from the device again.
  std::vector<std::function<void()>> calls;
  // Emptied before the replay, so the loop runs over a list that no replayed call can change.
  calls.swap(pending_);
  pendingMusicPlaying_ = false;
  pendingEffects_.clear();
  // Cleared so that the flag reflects only what the replay does. If the queued music fails to
  // load, playMusic returns before touching it, and a stale pause would remain.
  musicPaused_ = false;
  for (auto& call : calls) call();
}

AudioEngine::~AudioEngine() {
  if (opening_) {
    // Waits for the worker even in the middle of opening, as a thread must be joined before its
    // object is destroyed. Queued calls are dropped without being run.
    opening_->worker.join();
    open_ = opening_->opened == Opened::Device;
    opening_.reset();
  }
  if (!open_) {
    // Only Mix_Init has to be undone here; the failed opening paths have already shut the audio
    // subsystem down or never started it.
    Mix_Quit();
    return;
  }
  // Playback stops and the hook goes first, so the mixer's thread no longer reads the data freed
  // next. The music and chunks are freed while the mixer is still open, and the device closes
  // last.
  Mix_HaltChannel(-1);
  Mix_HookMusic(nullptr, nullptr);
  Mix_HaltMusic();
  channels_.clear();
  currentMusic_.reset();
  preloadedMusic_.clear();
  preloadedEffects_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

bool openMixer() {
  const PcmFormat format;  // 44.1 kHz stereo S16, exactly: no changes allowed at open
  // Nobody hears the dummy driver's latency: it takes the mix in larger
  // steps and so wakes its thread a quarter as often.
  const char* driver = SDL_GetCurrentAudioDriver();
  const int chunk = driver && SDL_strcmp(driver, "dummy") == 0 ? kSilentChunkFrames : kChunkFrames;
  return Mix_OpenAudioDevice(format.sampleRate, AUDIO_S16SYS, format.channels, chunk, nullptr, 0) == 0;
}

}  // namespace

AudioEngine::Opened AudioEngine::openDevice(Report& report) {
  auto say = [&report](LogLevel level, const std::string& line) { report.emplace_back(level, line); };
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
  // The sound library's own complaints while the device opens, as one line.
  SoundLibraryMessages libraryMessages;
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // Keeps two failures apart: without `started` there is no driver at all, while `started` without
  // `opened` means a driver whose device would not open.
  const bool opened = started && openMixer();
  libraryMessages.stop();
  for (const std::string& message : libraryMessages.messages()) say(LogLevel::Debug, "audio: " + message);
  const std::string complaints = libraryMessages.summary();
  if (opened) {
    say(LogLevel::Info, std::string("audio: ") + SDL_GetCurrentAudioDriver() + " at " +
                            std::to_string(PcmFormat{}.sampleRate) + " Hz");
    if (!complaints.empty()) say(LogLevel::Warning, "audio: while opening the device " + complaints);
    return Opened::Device;
  }
  // A machine without a sound device still runs the reader: the dummy driver
  // consumes the mix in real time, so music still starts, ends and loops.
  say(LogLevel::Warning, std::string("audio: no sound device (") + Mix_GetError() + "); continuing without sound" +
                             (complaints.empty() ? "" : "; " + complaints));
  // A driver that came up without a device (ALSA without a sound card) is
  // swapped for the dummy one under the running subsystem: no hint to write,
  // which is not safe beside the main thread.
  if (!started) return Opened::NeedsDummy;
  if (SDL_AudioInit("dummy") == 0 && openMixer()) return Opened::Device;
  say(LogLevel::Error, std::string("audio: cannot open even the dummy driver: ") + Mix_GetError());
  // Balances the SDL_InitSubSystem above; with open_ false the destructor will not do it.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return Opened::Nothing;
}

bool AudioEngine::openDummy() {
  // Override priority lets the hint win even over an SDL_AUDIODRIVER environment variable.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (opened && !openMixer()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opened = false;
  }
  // Undone at once, so that a later opening chooses its driver normally again.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!opened) logError("audio: cannot open even the dummy driver: %s", Mix_GetError());
  return opened;
}

bool AudioEngine::takeOpened(Opened opened, const Report& report) {
  // Passed through "%s" because a line may hold a percent sign, which must not be read as a
  // format.
  for (const auto& [level, line] : report) logAt(level, "%s", line.c_str());
  return opened == Opened::Device || (opened == Opened::NeedsDummy && openDummy());
}

// --- music ---

std::shared_ptr<AudioEngine::Music> AudioEngine::findMusic(const std::string& path) const {
  // Music played without a preload is held only here, so it is looked at before the map.
  if (currentMusic_ && currentMusic_->path == path) return currentMusic_;
  auto it = preloadedMusic_.find(path);
  return it == preloadedMusic_.end() ? nullptr : it->second;
}

std::shared_ptr<AudioEngine::Music> AudioEngine::loadMusic(const std::string& path) {
  if (!open_) return nullptr;
  if (auto known = findMusic(path)) return known;

  const std::string file = resolve(path);
  if (file.empty()) {
    logError("audio: music %s not found", path.c_str());
    return nullptr;
  }
  auto music = std::make_shared<Music>();
  music->path = path;
  music->native = Mix_LoadMUS(file.c_str());
  if (music->native != nullptr) return music;

  // Copied now, because later SDL calls may overwrite the error text before it is logged.
  const std::string mixerError = Mix_GetError();
  std::string error;
  // Returns with the decoding still running; the track's buffer fills while the music plays.
  music->decoded = DecodedTrack::start(file, format_, error);
  if (!music->decoded) {
    logError("audio: cannot play music %s: %s (%s)", path.c_str(), error.c_str(), mixerError.c_str());
    return nullptr;
  }
  return music;
}

void AudioEngine::preloadMusic(const std::string& path) {
  if (stillOpening()) {
    pending_.push_back([this, path] { preloadMusic(path); });
    return;
  }
  if (auto music = loadMusic(path)) preloadedMusic_[path] = music;
}

void AudioEngine::playMusic(const std::string& path, bool loop) {
  if (stillOpening()) {
    pending_.push_back([this, path, loop] { playMusic(path, loop); });
    pendingMusicPlaying_ = true;
    musicPaused_ = false;
    return;
  }
  if (!open_) return;
  // Loaded before anything is stopped, so a missing or unreadable file leaves the running music
  // alone.
  auto music = loadMusic(path);
  if (!music) return;

  // Detach the running music before the old data can be freed below.
  streamPlayer_->stop();
  Mix_HookMusic(nullptr, nullptr);
  Mix_HaltMusic();
  musicPaused_ = false;
  // May free the previous music if it was not preloaded; for a decoded track that includes joining
  // its thread.
  currentMusic_ = music;

  if (music->native != nullptr) {
    // This count is of plays, so 1 means once; Mix_PlayChannel in startEffect counts repeats,
    // where once is 0.
    if (Mix_PlayMusic(music->native, loop ? -1 : 1) != 0) {
      logError("audio: cannot play music %s: %s", path.c_str(), Mix_GetError());
    }
    return;
  }
  // The player keeps a bare pointer into the track, which currentMusic_ holds alive. It is
  // attached before the hook is set, so the first callback already finds it.
  streamPlayer_->play(&music->decoded->pcm(), loop);
  Mix_HookMusic(&MusicStreamPlayer::mix, streamPlayer_.get());
}

void AudioEngine::stopMusic(bool releaseData) {
  if (stillOpening()) {
    pending_.push_back([this, releaseData] { stopMusic(releaseData); });
    pendingMusicPlaying_ = false;
    musicPaused_ = false;
    return;
  }
  if (!open_) return;
  streamPlayer_->stop();
  Mix_HookMusic(nullptr, nullptr);
  Mix_HaltMusic();
  musicPaused_ = false;
  if (releaseData && currentMusic_) {
    // Both holders must let go, or findMusic would still return the data. The map goes first,
    // because the key is stored in the music itself.
    preloadedMusic_.erase(currentMusic_->path);
    currentMusic_.reset();
  }
}

void AudioEngine::pauseMusic() {
  if (stillOpening()) {
    pending_.push_back([this] { pauseMusic(); });
    if (pendingMusicPlaying_) musicPaused_ = true;
    return;
  }
  // isMusicPlaying is false while paused, so a second pause changes nothing.
  if (!open_ || !isMusicPlaying()) return;
  streamPlayer_->setPaused(true);
  Mix_PauseMusic();
  musicPaused_ = true;
}

void AudioEngine::resumeMusic() {
  if (stillOpening()) {
    pending_.push_back([this] { resumeMusic(); });
    musicPaused_ = false;
    return;
  }
  if (!open_ || !musicPaused_) return;
  streamPlayer_->setPaused(false);
  Mix_ResumeMusic();
  musicPaused_ = false;
}

bool AudioEngine::isMusicPlaying() const {
  // Tests opening_ rather than calling stillOpening, so a const query never takes the device over;
  // it answers from the pending state until another call does.
  if (opening_) return pendingMusicPlaying_ && !musicPaused_;
  if (!open_ || musicPaused_ || !currentMusic_) return false;
  if (currentMusic_->native != nullptr) return Mix_PlayingMusic() != 0;
  return streamPlayer_->playing();
}

// Not queued while opening: the value is stored, and setUpMixer applies it.
void AudioEngine::setMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (stillOpening() || !open_) return;
  Mix_VolumeMusic(toMixVolume(musicVolume_));
  streamPlayer_->setVolume(toMixVolume(musicVolume_));
}

// --- effects ---

std::shared_ptr<AudioEngine::Effect> AudioEngine::loadEffect(const std::string& path) {
  if (!open_) return nullptr;
  auto known = preloadedEffects_.find(path);
  // Only preloadEffect fills this map; an effect played without a preload is read and decoded
  // again on each play.
  if (known != preloadedEffects_.end()) return known->second;

  const std::string file = resolve(path);
  if (file.empty()) {
    logError("audio: effect %s not found", path.c_str());
    return nullptr;
  }
  auto effect = std::make_shared<Effect>();
  // SDL_mixer leaks the stream of a file it cannot read when it owns it; we close it.
  if (SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb")) {
    effect->chunk = Mix_LoadWAV_RW(stream, 0);
    SDL_RWclose(stream);
  }
  if (effect->chunk != nullptr) return effect;

  const std::string mixerError = Mix_GetError();
  std::string error;
  if (!AudioDecoder::decodeFile(file, format_, effect->pcm, error) || effect->pcm.empty()) {
    logError("audio: cannot play effect %s: %s (%s)", path.c_str(),
             error.empty() ? "no sound in it" : error.c_str(), mixerError.c_str());
    return nullptr;
  }
  // The chunk points straight into `pcm`, which must not be resized from here on, as that could
  // move the bytes.
  effect->chunk = Mix_QuickLoad_RAW(effect->pcm.data(), static_cast<Uint32>(effect->pcm.size()));
  if (effect->chunk == nullptr) {
    logError("audio: cannot play effect %s: %s", path.c_str(), Mix_GetError());
    return nullptr;
  }
  return effect;
}

void AudioEngine::preloadEffect(const std::string& path) {
  if (stillOpening()) {
    pending_.push_back([this, path] { preloadEffect(path); });
    return;
  }
  if (auto effect = loadEffect(path)) preloadedEffects_[path] = effect;
}

void AudioEngine::unloadEffect(const std::string& path) {
  if (stillOpening()) {
    pending_.push_back([this, path] { unloadEffect(path); });
    return;
  }
  // Channels still playing it keep it alive until they are done.
  preloadedEffects_.erase(path);
}

// Nothing reports the end of an effect, so its slot keeps the id and the data until the next
// startEffect sweeps here.
void AudioEngine::releaseFinishedChannels() {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].effect && Mix_Playing(static_cast<int>(i)) == 0) channels_[i] = Channel{};
  }
}

int AudioEngine::freeChannel() {
  int channel = Mix_GroupAvailable(-1);
  if (channel >= 0 || static_cast<int>(channels_.size()) >= kMaxChannels) return channel;
  const int before = static_cast<int>(channels_.size());
  // Doubles from 16 to 32 to 64, keeping channels_ the same length as the mixer's own list.
  channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(std::min(kMaxChannels, before * 2))));
  return Mix_GroupAvailable(-1);
}

void AudioEngine::applyChannelVolume(int channel) {
  const Channel& use = channels_[static_cast<std::size_t>(channel)];
  // The two factors multiply: an effects volume of 0.5 and a gain of 0.5 give 0.25, which is 32 of
  // 128.
  Mix_Volume(channel, toMixVolume(effectsVolume_ * use.gain));
}

AudioEngine::EffectId AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                              float gain) {
  if (stillOpening()) {
    // The id is given out before the effect exists, so the caller can already stop or query it;
    // startEffect later uses this same id.
    const EffectId id = nextEffectId_++;
    pendingEffects_.insert(id);
    pending_.push_back([=] { startEffect(id, path, loop, pitch, pan, gain); });
    return id;
  }
  return startEffect(kNoEffect, path, loop, pitch, pan, gain);
}

AudioEngine::EffectId AudioEngine::startEffect(EffectId id, const std::string& path, bool loop, float pitch,
                                               float pan, float gain) {
  if (!open_) return kNoEffect;
  releaseFinishedChannels();
  auto effect = loadEffect(path);
  if (!effect) return kNoEffect;
  if (pitch != 1.0f) logDebug("audio: pitch %.2f of %s is not supported", pitch, path.c_str());

  const int channel = freeChannel();
  if (channel < 0) {
    logWarning("audio: all %d channels busy; effect %s dropped", kMaxChannels, path.c_str());
    return kNoEffect;
  }
  Channel& use = channels_[static_cast<std::size_t>(channel)];
  // kNoEffect as `id` asks for a new one; a replayed call brings the id its caller already has.
  use = Channel{id == kNoEffect ? nextEffectId_++ : id, effect, std::clamp(gain, 0.0f, 1.0f)};
  // Volume and panning go on before the channel starts, so no buffer plays without them.
  applyChannelVolume(channel);
  pan = std::clamp(pan, -1.0f, 1.0f);
  // Only the side away from the pan gets quieter: 0.5 gives left 128 and right 255, -1 gives left
  // 255 and right 0. At 0 both are 255, which SDL_mixer takes as no panning.
  const auto left = static_cast<Uint8>(std::lround(pan <= 0 ? 255 : 255 * (1 - pan)));
  const auto right = static_cast<Uint8>(std::lround(pan >= 0 ? 255 : 255 * (1 + pan)));
  Mix_SetPanning(channel, left, right);
  if (Mix_PlayChannel(channel, effect->chunk, loop ? -1 : 0) < 0) {
    logError("audio: cannot play effect %s: %s", path.c_str(), Mix_GetError());
    // Frees the slot again, so the id is not found later and the effect's data is released.
    use = Channel{};
    return kNoEffect;
  }
  return use.id;
}

void AudioEngine::stopEffect(EffectId id) {
  if (stillOpening()) {
    pendingEffects_.erase(id);
    // Still queued, since the start is in the queue too: the replay starts the effect and then
    // stops it.
    pending_.push_back([this, id] { stopEffect(id); });
    return;
  }
  // Idle slots carry kNoEffect as their id, so without this test the loop would match one of them.
  if (!open_ || id == kNoEffect) return;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].id == id) {
      Mix_HaltChannel(static_cast<int>(i));
      channels_[i] = Channel{};
      return;
    }
  }
}

void AudioEngine::stopAllEffects() {
  if (stillOpening()) {
    pendingEffects_.clear();
    pending_.push_back([this] { stopAllEffects(); });
    return;
  }
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& use : channels_) use = Channel{};
}

bool AudioEngine::isEffectPlaying(EffectId id) const {
  if (opening_) return pendingEffects_.count(id) > 0;
  if (!open_ || id == kNoEffect) return false;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].id == id) return Mix_Playing(static_cast<int>(i)) != 0;
  }
  return false;
}

void AudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (stillOpening() || !open_) return;
  // Idle channels are set as well, which does no harm: startEffect applies the volume anew before
  // playing.
  for (std::size_t i = 0; i < channels_.size(); ++i) applyChannelVolume(static_cast<int>(i));
}

}  // namespace engine
