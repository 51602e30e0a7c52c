#include "host/sound/pulse_audio_backend.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace host {

// The server and the thread its events run on; everything in it is used
// under the thread's lock.
struct PulseStream;

struct PulseConnection {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  std::string default_sink, default_source;
  bool answered = false, timed_out = false;
  std::atomic<bool> failed{false};
  // Closed playback streams playing out what the server holds of them.
  std::vector<PulseStream*> draining;
};

namespace {
// How long an exit waits for the last sounds to play out.
constexpr auto drain_limit = std::chrono::milliseconds(600);

class Lock {
 public:
  explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Lock() { pa_threaded_mainloop_unlock(loop_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

std::string server_error(const char* what, PulseConnection& c) {
  return std::string(what) + ": " + pa_strerror(pa_context_errno(c.context));
}

void on_context_state(pa_context* context, void* data) {
  auto& c = *static_cast<PulseConnection*>(data);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) c.failed = true;
  pa_threaded_mainloop_signal(c.loop, 0);
}

void on_server_info(pa_context*, const pa_server_info* info, void* data) {
  auto& c = *static_cast<PulseConnection*>(data);
  if (info != nullptr) {
    c.default_sink = info->default_sink_name != nullptr ? info->default_sink_name : "";
    c.default_source = info->default_source_name != nullptr ? info->default_source_name : "";
  }
  c.answered = true;
  pa_threaded_mainloop_signal(c.loop, 0);
}

void on_time_out(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
  auto& c = *static_cast<PulseConnection*>(data);
  c.timed_out = true;
  api->time_free(event);
  pa_threaded_mainloop_signal(c.loop, 0);
}

// Waits under the lock until `done` holds or the time is up; false then.
template <typename Done>
bool wait_until(PulseConnection& c, std::chrono::milliseconds limit, const Done& done) {
  c.timed_out = false;
  pa_time_event* timer = pa_context_rttime_new(
      c.context, pa_rtclock_now() + static_cast<pa_usec_t>(limit.count()) * 1000, &on_time_out, &c);
  while (!done() && !c.timed_out && !c.failed) pa_threaded_mainloop_wait(c.loop);
  if (!c.timed_out) pa_threaded_mainloop_get_api(c.loop)->time_free(timer);
  return done();
}

// An operation not waited for.
void unref(pa_operation* op) {
  if (op != nullptr) pa_operation_unref(op);
}

pa_sample_format_t pulse_sample(SampleType sample) {
  return sample == SampleType::s16 ? PA_SAMPLE_S16NE : PA_SAMPLE_U8;
}

// A period of `frames` as the server's buffer: a period queued ahead of
// playback (the server sets its device's latency by it, and plays a gap
// when it holds less), asked for half a period at a time; capture
// delivered a period at a time.
pa_buffer_attr buffer_for(AudioDirection direction, const AudioFormat& format, int frames) {
  const auto period = static_cast<std::uint32_t>(frames * format.frame_bytes());
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  if (direction == AudioDirection::playback) {
    attr.tlength = period;
    attr.minreq = period / 2;
    attr.fragsize = static_cast<std::uint32_t>(-1);
  } else {
    attr.tlength = attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = period;
  }
  return attr;
}

}  // namespace

// One stream; it lives on past its device while a close plays it out.
struct PulseStream {
  pa_stream* stream = nullptr;
  AudioDirection direction;
  AudioFormat format;
  AudioCallback callback;
  void* client;
  bool started = false, ready = false, closed = false;
  std::atomic<bool> lost{false};
  pa_operation* drain = nullptr;

  // Under the lock, with the stream done with: the server lets it go.
  static void end(PulseStream* s) {
    unref(s->drain);
    pa_stream_set_state_callback(s->stream, nullptr, nullptr);
    pa_stream_set_write_callback(s->stream, nullptr, nullptr);
    pa_stream_set_read_callback(s->stream, nullptr, nullptr);
    pa_stream_disconnect(s->stream);
    pa_stream_unref(s->stream);
    delete s;
  }

  void fill(std::size_t bytes) {
    const std::size_t frame = format.frame_bytes();
    // A period at most, which the client has ready: the server may ask
    // more (it rounds its buffer up, a late answer leaves requests to add
    // up), and asks again soon.
    bytes = std::min(bytes, static_cast<std::size_t>(format.period_frames) * frame);
    while (bytes >= frame) {
      void* data = nullptr;
      std::size_t size = bytes - bytes % frame;
      if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
      size -= size % frame;
      if (size == 0) {
        pa_stream_cancel_write(stream);
        return;
      }
      callback(client, static_cast<std::uint8_t*>(data), size);
      pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
      bytes -= size;
    }
  }

  void deliver(const std::uint8_t* data, std::size_t bytes) {
    bytes -= bytes % format.frame_bytes();
    if (data != nullptr) {
      // The capture callback only reads what it is given.
      callback(client, const_cast<std::uint8_t*>(data), bytes);
      return;
    }
    // A gap in the capture: silence, so that time keeps its place.
    using Silence = std::array<std::uint8_t, 4096>;
    static Silence u8_silence = [] {
      Silence s;
      s.fill(0x80);
      return s;
    }();
    static Silence s16_silence{};
    Silence& silence = format.sample == SampleType::u8 ? u8_silence : s16_silence;
    while (bytes > 0) {
      const std::size_t part = std::min(bytes, silence.size());
      callback(client, silence.data(), part);
      bytes -= part;
    }
  }

  // Playback starts with the first period, not once the server's buffer
  // is full: a period changed on the way never leaves it waiting for more.
  void begin() {
    if (direction == AudioDirection::playback) fill(pa_stream_writable_size(stream));
    unref(pa_stream_cork(stream, 0, nullptr, nullptr));
    if (direction == AudioDirection::playback) unref(pa_stream_trigger(stream, nullptr, nullptr));
  }

  static void on_state(pa_stream* stream, void* data) {
    auto& s = *static_cast<PulseStream*>(data);
    switch (pa_stream_get_state(stream)) {
      case PA_STREAM_READY:
        s.ready = true;
        if (s.started) s.begin();
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        s.lost = true;
        break;
      default:
        break;
    }
  }
  static void on_write(pa_stream*, std::size_t bytes, void* data) {
    auto& s = *static_cast<PulseStream*>(data);
    if (s.started && !s.closed) s.fill(bytes);
  }
  static void on_read(pa_stream* stream, std::size_t, void* data) {
    auto& s = *static_cast<PulseStream*>(data);
    const void* taken = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_peek(stream, &taken, &bytes) == 0 && bytes > 0) {
      if (s.started && !s.closed) s.deliver(static_cast<const std::uint8_t*>(taken), bytes);
      pa_stream_drop(stream);
    }
  }
};

namespace {
// Under the lock: lets go of the streams whose playing out has ended, or
// every one when `all`.
void end_drained(PulseConnection& c, bool all) {
  std::erase_if(c.draining, [all](PulseStream* s) {
    if (!all && !s->lost && pa_operation_get_state(s->drain) == PA_OPERATION_RUNNING) return false;
    PulseStream::end(s);
    return true;
  });
}

void on_deferred_end(pa_mainloop_api* api, pa_defer_event* event, void* data) {
  api->defer_free(event);
  auto& c = *static_cast<PulseConnection*>(data);
  end_drained(c, false);
  pa_threaded_mainloop_signal(c.loop, 0);
}

// The drain's operation ends once its callback has returned: the stream
// is let go of on the loop's next round.
void on_drained(pa_stream*, int, void* data) {
  auto& c = *static_cast<PulseConnection*>(data);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(c.loop);
  api->defer_new(api, &on_deferred_end, &c);
}

class PulseAudioDevice : public AudioDevice {
 public:
  PulseAudioDevice(PulseConnection& connection, AudioDirection direction, const AudioFormat& format,
                   AudioCallback callback, void* client)
      : connection_(connection),
        stream_(new PulseStream{nullptr, direction, format, callback, client}) {
    const bool capture = direction == AudioDirection::capture;
    const pa_sample_spec samples{pulse_sample(format.sample),
                                 static_cast<std::uint32_t>(format.rate_hz),
                                 static_cast<std::uint8_t>(format.channels)};
    Lock lock(connection.loop);
    stream_->stream = pa_stream_new(
        connection.context, capture ? "Quillmere input" : "Quillmere output", &samples, nullptr);
    if (stream_->stream == nullptr) {
      delete stream_;
      throw std::runtime_error(
          server_error(capture ? "no sound input" : "no sound output", connection));
    }
    pa_stream_set_state_callback(stream_->stream, &PulseStream::on_state, stream_);
    pa_stream_set_write_callback(stream_->stream, &PulseStream::on_write, stream_);
    pa_stream_set_read_callback(stream_->stream, &PulseStream::on_read, stream_);
    const pa_buffer_attr attr = buffer_for(direction, format, format.period_frames);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    const int connected = capture ? pa_stream_connect_record(stream_->stream, nullptr, &attr, flags)
                                  : pa_stream_connect_playback(stream_->stream, nullptr, &attr,
                                                               flags, nullptr, nullptr);
    if (connected < 0) {
      const std::string reason =
          server_error(capture ? "no sound input" : "no sound output", connection);
      PulseStream::end(stream_);
      throw std::runtime_error(reason);
    }
  }
  ~PulseAudioDevice() override { close(); }
  PulseAudioDevice(const PulseAudioDevice&) = delete;
  PulseAudioDevice& operator=(const PulseAudioDevice&) = delete;

  const AudioFormat& granted() const override { return stream_->format; }
  void start() override {
    Lock lock(connection_.loop);
    stream_->started = true;
    if (stream_->ready) stream_->begin();
  }
  bool lost() const override { return stream_ == nullptr || stream_->lost || connection_.failed; }
  void flush() override {
    Lock lock(connection_.loop);
    if (!stream_->ready) return;
    unref(pa_stream_flush(stream_->stream, nullptr, nullptr));
  }
  bool period_changes() const override { return true; }
  bool set_period(int frames) override {
    Lock lock(connection_.loop);
    if (!stream_->ready || lost()) return false;
    const pa_buffer_attr attr = buffer_for(stream_->direction, stream_->format, frames);
    pa_operation* op = pa_stream_set_buffer_attr(stream_->stream, &attr, nullptr, nullptr);
    if (op == nullptr) return false;
    pa_operation_unref(op);
    stream_->format.period_frames = frames;
    return true;
  }
  // A playback that has sounded plays out what the server holds of it.
  void close() override {
    if (stream_ == nullptr) return;
    Lock lock(connection_.loop);
    end_drained(connection_, false);
    stream_->closed = true;
    if (stream_->direction == AudioDirection::playback && stream_->started && stream_->ready &&
        !lost())
      stream_->drain = pa_stream_drain(stream_->stream, &on_drained, &connection_);
    if (stream_->drain != nullptr)
      connection_.draining.push_back(stream_);
    else
      PulseStream::end(stream_);
    stream_ = nullptr;
  }

 private:
  PulseConnection& connection_;
  PulseStream* stream_;
};
}  // namespace

PulseAudioBackend::PulseAudioBackend(std::chrono::milliseconds limit)
    : limit_(limit), connection_(std::make_shared<PulseConnection>()) {
  connection_->loop = pa_threaded_mainloop_new();
  if (connection_->loop == nullptr || pa_threaded_mainloop_start(connection_->loop) < 0) {
    if (connection_->loop != nullptr) pa_threaded_mainloop_free(connection_->loop);
    throw std::runtime_error("no sound server: its client library did not start");
  }
  try {
    connect();
  } catch (...) {
    {
      Lock lock(connection_->loop);
      pa_context_disconnect(connection_->context);
      pa_context_unref(connection_->context);
    }
    pa_threaded_mainloop_stop(connection_->loop);
    pa_threaded_mainloop_free(connection_->loop);
    throw;
  }
}

// Connects (again, after the server was lost) and asks the server for its
// default devices, each step bounded by the limit.
void PulseAudioBackend::connect() {
  PulseConnection& c = *connection_;
  Lock lock(c.loop);
  if (c.context != nullptr) {
    pa_context_disconnect(c.context);
    pa_context_unref(c.context);
  }
  c.failed = false;
  c.answered = false;
  c.context = pa_context_new(pa_threaded_mainloop_get_api(c.loop), "Quillmere");
  pa_context_set_state_callback(c.context, &on_context_state, &c);
  if (pa_context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    throw std::runtime_error(server_error("no sound server", c));
  if (!wait_until(c, limit_, [&c] { return pa_context_get_state(c.context) == PA_CONTEXT_READY; }))
    throw std::runtime_error(c.failed ? server_error("no sound server", c)
                                      : std::string("no sound server: it does not answer"));
  unref(pa_context_get_server_info(c.context, &on_server_info, &c));
  if (!wait_until(c, limit_, [&c] { return c.answered; }))
    throw std::runtime_error("no sound server: it does not say what its devices are");
}

PulseAudioBackend::~PulseAudioBackend() {
  PulseConnection& c = *connection_;
  // What the last sounds left in the server is heard out, within bounds.
  for (auto waited = std::chrono::milliseconds(0); waited < drain_limit;
       waited += std::chrono::milliseconds(5)) {
    {
      Lock lock(c.loop);
      end_drained(c, false);
      if (c.draining.empty() || c.failed) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    Lock lock(c.loop);
    end_drained(c, true);
    pa_context_disconnect(c.context);
    pa_context_unref(c.context);
  }
  pa_threaded_mainloop_stop(c.loop);
  pa_threaded_mainloop_free(c.loop);
}

AudioFormat PulseAudioBackend::probe(AudioDirection direction, const AudioFormat& wanted,
                                     AudioFreedom) {
  if (connection_->failed) connect();
  Lock lock(connection_->loop);
  const bool capture = direction == AudioDirection::capture;
  if ((capture ? connection_->default_source : connection_->default_sink).empty())
    throw std::runtime_error(std::string("no sound ") + (capture ? "input" : "output") +
                             ": the sound server has no default " + (capture ? "source" : "sink"));
  return wanted;  // the server converts to its device's format
}

std::unique_ptr<AudioDevice> PulseAudioBackend::open(AudioDirection direction,
                                                     const AudioFormat& wanted, AudioFreedom,
                                                     AudioCallback callback, void* client) {
  if (connection_->failed) connect();
  return std::make_unique<PulseAudioDevice>(*connection_, direction, wanted, callback, client);
}

}  // namespace host
