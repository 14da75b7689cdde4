/*
 * Runs the summary panel as a timed sequence. SetUp builds the texts and the hidden OK button and
 * starts the timer; each Update that finds the timer expired runs one step: the appear sound,
 * three Judge calls, then the OK button. SetOwner must come first so that sounds and notifications
 * reach the room, and Release undoes both and unloads every sprite.
 */
#include "game/floor/C_SelectScore.h"

#include <cstdio>

#include "game/CBaseWindow.h"
#include "game/CHeartlineApp.h"
#include "game/floor/FloorTypes.h"

namespace {

constexpr int kMarkX[3] = {210, 400, 586};
constexpr int kNameX[3] = {142, 325, 512};
constexpr int kIconX[3] = {340, 400, 460};
constexpr int kRowY = 248;
constexpr int kIconY = 352;
// The indices match m_addedSound, so Release removes exactly the sounds that SetOwner added.
constexpr const char* kSounds[] = {C_SelectScore::kSoundAppear, C_SelectScore::kSoundRight,
                                   C_SelectScore::kSoundWrong, C_SelectScore::kSoundHighlight};

void SetUpText(CStatusText& text, CxDisplayObject* parent, int x, int y, int width, int height) {
  text.SetFont(CStatusText::SharedFont());
  text.SetTextColor(0xff000000u);
  text.SetTextFlags(kTextCenter | kTextVCenter);
  text.AttachTo(parent);
  text.SetSize(CxSize{width, height});
  text.SetZOrder(18);
  text.Show(x, y, 0);
  text.SetInputMask(0);
}

}  // namespace

C_SelectScore::C_SelectScore() : C_ControlID(10) {}

C_SelectScore::~C_SelectScore() { Release(); }

void C_SelectScore::SetOwner(CBaseWindow* owner) {
  m_owner = owner;
  SetNotifyTarget(owner);
  if (!owner) return;
  for (int i = 0; i < 4; ++i) {
    m_addedSound[i] = !owner->GetSoundList().Find(kSounds[i]);
    if (m_addedSound[i]) owner->AddSound(kSounds[i]);
  }
}

void C_SelectScore::SetUp(const int chosen[3], const int preferred[3], const CxString names[3]) {
  Load(kBackground, 1);
  ElkUseAlphaWhenDeep(*this);
  SetUpText(m_bonusText, this, 305, 430, 185, 30);
  m_bonusText.SetText("0");
  for (int i = 0; i < 3; ++i) {
    SetUpText(m_names[i], this, kNameX[i], kRowY, 152, 26);
    m_names[i].SetText(names[i].c_str());
    m_right[i] = chosen[i] == preferred[i];
  }
  m_ok.Load(kOkButton, 5);
  ElkUseAlphaWhenDeep(m_ok);
  m_ok.SetListener(this);
  m_ok.AttachTo(this);
  m_ok.SetZOrder(15);
  m_ok.SetPosition(351, 485, 0);
  m_ok.Hide();
  m_bonus = 0;
  m_step = 0;
  m_icons = 0;
  // Timeline: the appear sound at 750 ms, judgements at 1500, 2400 and 3300 ms, and the OK button
  // at 4200 ms.
  m_timer.Start(kFirstStepMs);
  Show(0, 0, 0);
}

void C_SelectScore::Update() {
  if (!m_timer.IsRunning() || m_timer.Remaining() > 0) return;
  if (m_step == 0) {
    if (m_owner) m_owner->PlaySound(kSoundAppear);
    m_step = 1;
    m_timer.Start(kFirstStepMs);
    return;
  }
  // Steps 1–3 judge choice m_step − 1; after the third, m_step is 4 and the next expiry ends the
  // sequence.
  if (m_step <= 3) {
    Judge(m_step - 1);
    ++m_step;
    m_timer.Start(kJudgeStepMs);
    return;
  }
  if (m_owner) m_owner->PlaySound(kSoundHighlight);
  m_ok.Show();
  m_timer.Stop();
}

void C_SelectScore::Judge(int i) {
  COrbSprite& mark = m_marks[i];
  // The mark sprite is loaded only on first use; state 0 shows a right choice and state 1 a wrong
  // one.
  if (mark.GetStateCount() == 0) {
    mark.LoadDefinition(kMarkFile, nullptr);
    mark.AttachTo(this);
    mark.SetZOrder(16);
    mark.SetInputMask(0);
  }
  mark.SetState(m_right[i] ? 0 : 1);
  mark.Show(kMarkX[i], kRowY, 8);
  if (!m_right[i]) {
    if (m_owner) m_owner->PlaySound(kSoundWrong);
    return;
  }
  // Each right choice adds 2, so three right choices give a bonus of 6.
  m_bonus += kPointsPerRight;
  char text[16];
  snprintf(text, sizeof(text), "%d", m_bonus);
  m_bonusText.SetText(text);
  if (CHeartlineApp* app = CHeartlineApp::Get()) {
    const CxPoint at = LocalToScreen(CxPoint{kMarkX[i], kRowY});
    app->GlitterBurst(2, 1, at.x, at.y);
  }
  if (m_icons < 3) {
    // Icons fill from the left in the order right answers come, not by column: if choices 0 and 2
    // are right, the icons sit at x 340 and 400.
    CxSprite& icon = m_iconSprites[m_icons];
    icon.Load(kIconFile, 1);
    ElkUseAlphaWhenDeep(icon);
    icon.AttachTo(this);
    icon.SetZOrder(16);
    icon.SetInputMask(0);
    icon.Show(kIconX[m_icons], kIconY, 8);
    ++m_icons;
  }
  if (m_owner) m_owner->PlaySound(kSoundRight);
}

void C_SelectScore::OnButtonEvent(CxButton* button, int event) {
  // Only a click on OK reports, with code 0 and the bonus as the value.
  if (button == &m_ok && event == CxButton::kEventClick) Notify(0, m_bonus);
}

void C_SelectScore::Release() {
  m_timer.Stop();
  // Only the sounds the panel added: the room's list may hold some itself.
  for (int i = 0; i < 4; ++i) {
    if (m_owner && m_addedSound[i]) m_owner->GetSoundList().Remove(kSounds[i]);
    m_addedSound[i] = false;
  }
  // With the owner cleared, a second Release removes no sounds.
  m_owner = nullptr;
  SetNotifyTarget(nullptr);
  for (CxSprite& icon : m_iconSprites) icon.Unload();
  for (COrbSprite& mark : m_marks) mark.Unload();
  m_ok.Unload();
  m_bonusText.Detach();
  for (CStatusText& name : m_names) name.Detach();
  Unload();
}
