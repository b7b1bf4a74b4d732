/*
 * Plays an outcome sound through a single QSoundEffect, made on first play and reused for every
 * later one.
 */
#include "jobdeck/outcome_sound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "platform/files/files.h"

namespace jobdeck {

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const std::string& path) {
  if (!qv::is_regular_file(path) || QMediaDevices::audioOutputs().isEmpty()) return;
  if (!effect_) effect_ = std::make_unique<QSoundEffect>();
  // Stops a sound still playing, so the new source replaces it.
  effect_->stop();
  effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  effect_->play();
}

}  // namespace jobdeck
