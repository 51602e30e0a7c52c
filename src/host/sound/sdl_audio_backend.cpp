#include "host/sound/sdl_audio_backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace host {

namespace {
// While alive, the process's stderr goes to /dev/null: ALSA and friends
// report every device they fail to find there.
class StderrSilenced {
 public:
  StderrSilenced() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~StderrSilenced() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_;
};

// What SDL's thread calls back through: it outlives the device object
// until SDL has closed the device.
struct Relay {
  AudioCallback callback;
  void* client;
  bool closed = false;  // under SDL's device lock
};
}  // namespace

// Closes devices, one after another, on its own thread; shared with that
// thread, so that a close that never ends keeps what it uses.
class DeviceCloser : public std::enable_shared_from_this<DeviceCloser> {
 public:
  void start() {
    thread_ = std::thread([self = shared_from_this()] { self->run(); });
  }
  void close(SDL_AudioDeviceID id, std::unique_ptr<Relay> relay, bool started) {
    std::lock_guard lock(mutex_);
    if (!started) ++unstarted_;
    pending_.push_back({id, std::move(relay), started});
    changed_.notify_all();
  }
  // Waits up to `limit` for every close asked and ends the thread; false
  // when a close has not finished, whose thread is then left to run on.
  // The close of a device never started is not waited for: SDL's thread
  // for it may wait for the server's first request (an idle PulseAudio
  // sink makes it 2 s), and a run that sounded nothing ends at once.
  bool finish(std::chrono::milliseconds limit) {
    bool done = false;
    {
      std::unique_lock lock(mutex_);
      done = changed_.wait_for(lock, unstarted_ > 0 ? std::chrono::milliseconds(0) : limit,
                               [this] { return pending_.empty() && !busy_; });
      stop_ = true;
      changed_.notify_all();
    }
    if (done)
      thread_.join();  // the sound library's own data for the thread goes with it
    else
      thread_.detach();
    return done;
  }

 private:
  struct Pending {
    SDL_AudioDeviceID id;
    std::unique_ptr<Relay> relay;
    bool started;
  };
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      if (pending_.empty()) return;
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      busy_ = true;
      lock.unlock();
      SDL_CloseAudioDevice(next.id);
      next.relay.reset();
      lock.lock();
      if (!next.started) --unstarted_;
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> pending_;
  int unstarted_ = 0;  // closes asked or under way of devices never started
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

namespace {
SDL_AudioFormat sdl_sample(SampleType sample) {
  return sample == SampleType::s16 ? AUDIO_S16SYS : AUDIO_U8;
}

// One SDL audio device, opened paused.
class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(DeviceCloser& closer, AudioDirection direction, const AudioFormat& wanted,
                 AudioFreedom freedom, AudioCallback callback, void* client)
      : closer_(closer), relay_(std::make_unique<Relay>(Relay{callback, client})) {
    SDL_AudioSpec asked{};
    asked.freq = wanted.rate_hz;
    asked.format = sdl_sample(wanted.sample);
    asked.channels = static_cast<Uint8>(wanted.channels);
    asked.samples = static_cast<Uint16>(wanted.period_frames);
    asked.callback = &SdlAudioDevice::run_callback;
    asked.userdata = relay_.get();
    const int changes = (freedom.rate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0) |
                        (freedom.channels ? SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0) |
                        (freedom.period ? SDL_AUDIO_ALLOW_SAMPLES_CHANGE : 0);
    const bool capture = direction == AudioDirection::capture;
    SDL_AudioSpec obtained{};
    {
      StderrSilenced quiet;
      id_ = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &asked, &obtained, changes);
    }
    if (id_ == 0)
      throw std::runtime_error(std::string("no sound ") + (capture ? "input" : "output") + ": " +
                               SDL_GetError());
    granted_ = {obtained.freq, obtained.channels, obtained.samples, wanted.sample};
  }
  ~SdlAudioDevice() override { close(); }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  const AudioFormat& granted() const override { return granted_; }
  void start() override {
    SDL_PauseAudioDevice(id_, 0);
    started_ = true;
  }
  // SDL stops a device whose server has gone; an open one is paused or playing.
  bool lost() const override {
    return id_ != 0 && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED;
  }
  void close() override {
    if (id_ == 0) return;
    // SDL calls back under this lock: once it is let go, no callback runs.
    SDL_LockAudioDevice(id_);
    relay_->closed = true;
    SDL_UnlockAudioDevice(id_);
    closer_.close(id_, std::move(relay_), started_);
    id_ = 0;
  }

 private:
  static void SDLCALL run_callback(void* relay, Uint8* stream, int bytes) {
    const auto& r = *static_cast<Relay*>(relay);
    if (r.closed)
      SDL_memset(stream, 0, static_cast<std::size_t>(bytes));  // silence until SDL has closed it
    else
      r.callback(r.client, stream, static_cast<std::size_t>(bytes));
  }

  DeviceCloser& closer_;
  std::unique_ptr<Relay> relay_;
  SDL_AudioDeviceID id_ = 0;
  bool started_ = false;
  AudioFormat granted_;
};
}  // namespace

SdlAudioBackend::SdlAudioBackend() : closer_(std::make_shared<DeviceCloser>()) {
  StderrSilenced quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    throw std::runtime_error(std::string("no sound: ") + SDL_GetError());
  closer_->start();
}

SdlAudioBackend::~SdlAudioBackend() {
  // A device whose close has not ended in this time is left to the
  // process's end, and SDL with it: quitting would wait for that close.
  if (closer_->finish(std::chrono::milliseconds(100))) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL tells a device's format only by opening it: one is opened and
// closed at once, its close on the closer's thread.
AudioFormat SdlAudioBackend::probe(AudioDirection direction, const AudioFormat& wanted,
                                   AudioFreedom freedom) {
  auto device = open(
      direction, wanted, freedom, [](void*, std::uint8_t*, std::size_t) {}, nullptr);
  AudioFormat granted = device->granted();
  device->close();
  return granted;
}

std::unique_ptr<AudioDevice> SdlAudioBackend::open(AudioDirection direction,
                                                   const AudioFormat& wanted, AudioFreedom freedom,
                                                   AudioCallback callback, void* client) {
  return std::make_unique<SdlAudioDevice>(*closer_, direction, wanted, freedom, callback, client);
}

}  // namespace host
