#pragma once

#include <string>

namespace pc {

// What the program tells the person beside its screen, for a host's status
// line (never the PC's screen): what the screen shown offers, standing
// until that screen is left, and what the program has just done, until
// the next command. Program thread only; hosts read it there, or while
// that thread is held in a wait for a key.
class StatusNotes {
 public:
  const std::string& screen() const { return screen_; }
  const std::string& event() const { return event_; }
  void set_screen(std::string text) { screen_ = std::move(text); }
  void tell(std::string text) { event_ = std::move(text); }
  void forget_event() { event_.clear(); }

 private:
  std::string screen_;
  std::string event_;
};

// A screen's note for the life of a scope; the one before comes back after
// it, however the scope is left (the view opened from the replay).
class [[nodiscard]] ScreenNote {
 public:
  ScreenNote(StatusNotes& notes, std::string text) : notes_(notes), before_(notes.screen()) {
    notes_.set_screen(std::move(text));
  }
  ~ScreenNote() { notes_.set_screen(std::move(before_)); }
  ScreenNote(const ScreenNote&) = delete;
  ScreenNote& operator=(const ScreenNote&) = delete;

 private:
  StatusNotes& notes_;
  std::string before_;
};

}  // namespace pc
