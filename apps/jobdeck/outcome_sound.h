// The outcome sounds: a sound file played without waiting for it. A
// machine without a sound device, or a missing or unreadable file, plays
// nothing; neither is an error.
#pragma once

#include <memory>
#include <string>

class QSoundEffect;

namespace jobdeck {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(const std::string& path) = 0;
};

// Plays through Qt Multimedia's sound effect, made on the first play (a
// program that never plays never opens the sound system).
class QtSoundPlayer : public SoundPlayer {
 public:
  QtSoundPlayer();
  ~QtSoundPlayer() override;
  void play(const std::string& path) override;

 private:
  std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace jobdeck
