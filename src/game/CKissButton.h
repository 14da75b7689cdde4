#pragma once
// The main menu's buttons: each owns five kiss sounds and, when the mouse
// rests on it, plays one of them (picked at random) as its rollover sound
// on sound channel 7. A new one is picked at construction and after every
// play, so the kisses vary.

#include <memory>

#include "orb/COrbButton.h"

class CxWave;

class CKissButton : public COrbButton {
public:
  static constexpr int kSoundCount = 5;
  static constexpr int kChannel = 7;
  static constexpr int kRolloverPause = 500;  // ms after the mouse came
  /// "Common\sfx_kiss%d.mp3" with 1 to 5.
  static constexpr const char* kSoundPattern = "Common\\sfx_kiss%d.mp3";

  /// Loads the five sounds (a missing one reports error 2 and stays silent)
  /// and picks the first.
  CKissButton();
  /// The button lets go of the sound it borrows before the five go.
  ~CKissButton() override;

  /// The base's play, then a new pick when the sound plays now.
  void PlayRolloverSound() override;

  /// The index (0–4) of the sound the button plays next.
  int GetPick() const { return m_pick; }
  CxWave* GetKissSound(int index) const;

private:
  void Pick();

  std::unique_ptr<CxWave> m_kisses[kSoundCount];
  int m_pick = 0;
};
