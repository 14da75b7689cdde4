/*
 * Gives a button five kiss sounds on one channel. Each time a rollover actually starts playing,
 * the button swaps its borrowed rollover sound for a random one.
 */
#include "game/CKissButton.h"

#include "core/CxRandom.h"
#include "core/CxString.h"
#include "game/CBaseWindow.h"
#include "media/CxWave.h"

CKissButton::CKissButton() {
  for (int i = 0; i < kSoundCount; ++i) {
    m_kisses[i] = std::make_unique<CxWave>();
    m_kisses[i]->SetQueue(kChannel);
    m_kisses[i]->SetVolume(CBaseWindow::GetEffectVolume());
    // The files are numbered from 1, while the array index starts at 0.
    m_kisses[i]->Open(CxString::Format(kSoundPattern, i + 1).c_str());
  }
  Pick();
}

CKissButton::~CKissButton() { BorrowRolloverSound(nullptr, 0); }

CxWave* CKissButton::GetKissSound(int index) const {
  return index >= 0 && index < kSoundCount ? m_kisses[index].get() : nullptr;
}

void CKissButton::Pick() {
  m_pick = CxRandom::Range(0, kSoundCount - 1);
  BorrowRolloverSound(m_kisses[m_pick].get(), kRolloverPause);
}

void CKissButton::PlayRolloverSound() {
  CxWave* sound = GetRolloverSound();
  // Checking both before and after the base play means a new sound is picked only when this call
  // started the sound.
  const bool wasPlaying = sound && sound->IsPlaying();
  COrbButton::PlayRolloverSound();
  if (sound && !wasPlaying && sound->IsPlaying()) Pick();
}
