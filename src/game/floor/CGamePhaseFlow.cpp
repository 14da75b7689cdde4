// The floor's level flow: the tick of each state, the state entries, the
// routing of the children's notifications, the keys, pausing and the
// tutorial's game events.

#include <algorithm>
#include <cstdlib>

#include "app/CxGameApp.h"
#include "base/CxKeyCodes.h"
#include "core/CxRandom.h"
#include "game/CHeartlineApp.h"
#include "game/floor/CGamePhase.h"
#include "game/floor/C_RoomAmbient.h"
#include "game/floor/C_SelectScore.h"
#include "game/floor/C_Single.h"
#include "game/floor/C_Table.h"
#include "game/floor/FloorTypes.h"

namespace {

// Played by QueueForHost each time a target joins the host's queue.
constexpr const char* kCheck = "GamePhase/Sfx/sfx_Check.wav";
// Shared by EndRound and the board's time-up, so both ways of ending a round sound the same.
constexpr const char* kRoundEnd = "GamePhase/Sfx/sfx_RoundEnd.wav";
// Each sprite made in MoveGuestsOn loads this definition, and BlurState picks its state.
constexpr const char* kBlurFile = "zipBlur.xni";

}  // namespace

// Each report is stored before it is passed to ReportEvent, so GetReports lists every tutorial
// report of the level in the order it was made, including the automatic triggers for snack, date
// start and end, game done or wrong, and chemistry full.
void CGamePhase::ReportTutorial(const char* condition, int code) {
  m_reports.push_back(stReport{condition, code});
  ReportEvent(code, condition);
}

// The ambient and the alert slide advance in every state. Between rounds (round over, move on,
// level over) only the host, tutorial, blips and candles move, so tables, needs, minigames,
// survey, upgrade bar and board stay still until kRound.
void CGamePhase::OnTick(int elapsedMs) {
  if (m_ambient) m_ambient->Update();
  m_alert.SlideStep();
  switch (GetState()) {
    case kPanel:
      if (m_panel) m_panel->Update();
      break;
    case kMoveOn:
    case kRoundOver:
    case kLevelOver:
      m_host.Step(elapsedMs);
      UpdateTutorial(elapsedMs);
      m_alert.SlideStep();
      m_blips.Update(elapsedMs);
      m_candles.Update(elapsedMs);
      break;
    case kRound:
      // The trigger is reported once: with 30 ms left and a 50 ms tick the countdown drops to −20,
      // the report goes out, and the > 0 guard skips every later tick.
      if (m_settings.snackCountdown > 0) {
        m_settings.snackCountdown -= elapsedMs;
        // The free snack itself comes with the service.
        if (m_settings.snackCountdown < 1) ReportTutorial("GAME_TRIGGER", eTRIGGER_SNACK);
      }
      UpdateTutorial(elapsedMs);
      for (auto& table : m_tables) table->Tick(elapsedMs);
      for (auto& dater : m_daters) dater->NeedTick(elapsedMs);
      m_host.Step(elapsedMs);
      m_alert.SlideStep();
      m_blips.Update(elapsedMs);
      m_candles.Update(elapsedMs);
      m_gameManager.Update(elapsedMs);
      m_survey.Update();
      m_upgradeBar.Update(elapsedMs);
      m_board.Update();
      break;
    default:
      break;
  }
}

// Loop of a level: kPanelGone starts kRound 100 ms later; time-up or EndRound leads to kRoundOver,
// then kMoveOn after 1000 ms, then kRound after another 1000 ms. After the last round it goes to
// kLevelOver, and the outro's OK leads to kHandOver.
void CGamePhase::OnStateChange(int state) {
  switch (state) {
    case kPanelGone:
      RemovePanel();
      SetStateAfter(kRound, 100);
      break;
    case kRound:
      StartRound();
      break;
    case kRoundOver:
      CloseRound();
      break;
    case kMoveOn:
      MoveGuestsOn();
      break;
    case kLevelOver:
      FinishLevel();
      break;
    case kHandOver:
      HandOver();
      break;
    default:
      break;
  }
}

// Each guest holding a table is placed at its guest seat. Every table with a guest starts its date
// at the chemistry the panel passed in. The round counter becomes one-based here, so the first
// round is 1.
void CGamePhase::StartRound() {
  // The jumps are over once the daters sit.
  m_blurs.clear();
  for (auto& dater : m_daters) {
    if (!dater->IsGuest() || !dater->GetTable()) continue;
    C_Table* table = dater->GetTable();
    dater->SetAlone(false);
    dater->Show(table->SeatPoint(C_Table::kGuestSeat), 2);
  }
  for (auto& table : m_tables)
    if (table->GetGuest()) table->StartDate(static_cast<float>(m_firstDateChemistry));
  ++m_round;
  bool spoke = false;
  for (auto& dater : m_daters) {
    dater->OnRoundStart(m_round, m_settings.roundTime);
    // spoke only turns true when Speak succeeds, so after a failed line the next seated dater
    // still gets its 10% chance; at most one speaks per round.
    if (!spoke && dater->GetTable() && CxRandom::Chance(10)) spoke = dater->Speak(6);
  }
  PlaySound("GamePhase/Sfx/sfx_MenSit.wav");
  // The board takes a zero-based index: round 1 is passed as 0.
  m_board.RoundStart(m_round - 1);
  ReportTutorial("GAME_TRIGGER", eTRIGGER_DATE_START);
}

// Only tables with full chemistry and both seats taken count, and the couple is stored both ways,
// each dater adding the other.
void CGamePhase::RecordCouples() {
  for (auto& table : m_tables) {
    C_Single* seated = table->GetSeated();
    C_Single* guest = table->GetGuest();
    if (!table->IsChemistryFull() || !seated || !guest) continue;
    seated->AddDated(guest);
    guest->AddDated(seated);
  }
}

// One dater at most makes a remark, and every dater is told the round ended. Then each seated
// guest ends its date, is taken off the table if still its guest, and stands at the table's stand
// point.
void CGamePhase::StandGuestsUp() {
  bool spoke = false;
  for (auto& dater : m_daters) {
    if (!spoke && CxRandom::Chance(10)) spoke = dater->Speak(7);
    dater->OnRoundEnd();
  }
  for (auto& dater : m_daters) {
    C_Table* table = dater->GetTable();
    if (!dater->IsGuest() || !table) continue;
    table->EndDate();
    if (table->GetGuest() == dater.get()) table->SetGuest(nullptr);
    dater->SetAlone(true);
    const CxPoint stand = table->SeatPoint(C_Table::kGuestStand);
    // Clamped at 0: a stand point at y 400 gives 623, and any y above 1023 gives 0.
    dater->SetZOrder(static_cast<uint32_t>(std::max(0, 1023 - stand.y)));
    dater->Show(stand, 2);
  }
  PlaySound("GamePhase/Sfx/sfx_MenStand.wav");
}

// RecordCouples must come first: StandGuestsUp clears each table's guest, and RecordCouples skips
// tables without one, so the other order would record no couples.
void CGamePhase::CloseRound() {
  RecordCouples();
  StandGuestsUp();
  ReportTutorial("GAME_TRIGGER", eTRIGGER_DATE_END);
  m_survey.Close();
  m_board.RoundStop();
  m_gameManager.StopGame();
  SetStateAfter(kMoveOn, 1000);
}

// Jumps with a vertical change of 25 or less get state 0; otherwise the horizontal direction picks
// 1 or 2. Example: (100,100) to (50,200) gives dy 100 and leftward, so 2. With equal x, a positive
// dy gives 1 and a negative dy gives 2.
int CGamePhase::BlurState(const CxPoint& from, const CxPoint& to) {
  const int dy = to.y - from.y;
  if (std::abs(dy) <= 25) return 0;
  if (dy > 0) return to.x < from.x ? 2 : 1;
  return to.x <= from.x ? 2 : 1;
}

// The k-th guest in dater order moves to table (round + k) % table count. With 3 tables after
// round 1: guest 0 goes to table 1, guest 1 to table 2, guest 2 to table 0. With no tables the
// break comes before the modulo, so it never divides by zero.
void CGamePhase::MoveGuestsOn() {
  m_blurs.clear();
  int k = 0;
  for (auto& dater : m_daters) {
    if (!dater->IsGuest()) continue;
    // Only the first table-count guests turn; the rest never had a seat.
    if (k >= m_tableCount) break;
    C_Table* table = m_tables[static_cast<size_t>((m_round + k) % m_tableCount)].get();
    ++k;
    const CxPoint from = dater->GetPosition(2);
    // A guest with no want (negative) arriving at empty dishes takes the clean want. Arriving at a
    // table without them, a leftover clean want is settled with Serve(0).
    if (table->ShowsEmptyDishes()) {
      if (dater->GetWant() < 0) dater->SetWant(eWANT_CLEAN);
    } else if (dater->GetWant() == eWANT_CLEAN) {
      dater->Serve(0);
    }
    table->SetGuest(dater.get());
    dater->SitAt(table);
    const CxPoint to = table->SeatPoint(C_Table::kGuestSeat);
    dater->Show(to, 2);
    // One blur sprite per jump, owned by m_blurs until the next move or round start. It sits
    // halfway between the two points and 50 pixels higher, layered 5 below the table (never under
    // 0).
    auto blur = std::make_unique<COrbSprite>();
    blur->LoadDefinition(kBlurFile, nullptr);
    blur->SetState(BlurState(from, to));
    blur->AttachTo(this);
    blur->SetZOrder(static_cast<uint32_t>(std::max(0, table->GetLayer() - 5)));
    blur->SetInputMask(0);
    blur->Show((from.x + to.x) / 2, (from.y + to.y) / 2 - 50, 7);
    m_blurs.push_back(std::move(blur));
  }
  // The host's queue and the bar and shop orders are cleared so no target from the last round is
  // carried into the next.
  m_host.DropQueue();
  m_bar.Empty();
  m_shop.Empty();
  PlaySound("GamePhase/Sfx/sfx_MenMove.wav");
  m_survey.RefreshMiniTables(nullptr);
  SetStateAfter(kRound, 1000);
}

// When the app exists, the profile is saved before the daters stand up. Then the round is closed
// the same way as CloseRound, and the outro is shown.
void CGamePhase::FinishLevel() {
  if (CHeartlineApp* app = CHeartlineApp::Get()) {
    CDatingGame& game = app->GetGame();
    stPlayerProfile& profile = game.Profile(game.GetCurrentPlayer());
    // The level loaded, whatever its script says of itself.
    profile.lastMap = m_playMap;
    profile.lastLevel = m_playLevel;
    profile.curScore = m_board.GetScore();
    game.SaveAll();
  }
  RecordCouples();
  StandGuestsUp();
  m_board.RoundStop();
  m_survey.Close();
  const int score = m_board.GetScore();
  const bool passed = score >= m_settings.passScore;
  // Passing measures the gap to the expert score, failing the gap to the pass score. With pass
  // 1000 and expert 2000: score 1500 gives 500, 2500 gives 0 (clamped), and 700 fails with 300.
  const int shortfall = std::max(0, (passed ? m_settings.expertScore : m_settings.passScore) - score);
  // The outro reports back to this window; its code 0 during kLevelOver leads to kHandOver.
  m_outro.SetNotifyTarget(this);
  m_outro.Show(score, shortfall, passed);
}

// Without the app nothing is handed over and the room stays in kHandOver. Otherwise one record per
// dater is built in m_daters order and added to the app's hand-over list before the room changes.
void CGamePhase::HandOver() {
  CHeartlineApp* app = CHeartlineApp::Get();
  if (!app) return;
  for (auto& dater : m_daters) {
    auto record = std::make_unique<stSingleData>();
    record->name = dater->GetDaterName();
    record->id = dater->GetId();
    record->type = dater->GetType();
    for (int i = 0; i < stSingleData::kInterests; ++i) {
      const int interest = dater->GetInterests()[i];
      // For male daters, nonzero interests not yet revealed are sent as unknown. Zero interests,
      // and every interest of other daters, pass through unchanged.
      record->interests[i] =
          dater->IsMale() && interest != 0 && !dater->IsRevealed(i) ? stSingleData::kUnknownInterest : interest;
    }
    record->hairColor = dater->GetHairColor();
    record->favColor = dater->GetFavColor();
    const auto& dated = dater->GetDated();
    // Partners beyond kPartners are dropped; the earliest ones are kept.
    for (size_t i = 0; i < dated.size() && i < static_cast<size_t>(stSingleData::kPartners); ++i)
      record->dated[i] = dated[i]->GetId();
    app->GetDaterHandOver().AddTail(std::move(record));
  }
  app->GotoRoom("MatchPhase");
}

// The next state follows the round count: with 3 tables, rounds 1 and 2 go to kRoundOver and round
// 3 goes to kLevelOver. The board's time-up uses the same rule.
void CGamePhase::EndRound() {
  if (GetState() != kRound) return;
  m_board.ClockReset();
  PlaySound(kRoundEnd);
  SetState(m_round < m_tableCount ? kRoundOver : kLevelOver);
}

void CGamePhase::EndLevel() {
  const int state = GetState();
  if (state == kLevelOver || state == kHandOver) return;
  // Its OK would otherwise start a round after the level ended.
  RemovePanel();
  SetState(kLevelOver);
}

void CGamePhase::QueueForHost(CxDisplayObject* target) {
  m_host.QueueTarget(target);
  PlaySound(kCheck);
}

// The dater and table branches of OnControlNotify cast their data only after this check or IsTable
// finds it among the floor's own objects.
bool CGamePhase::IsDater(intptr_t data) const {
  return std::any_of(m_daters.begin(), m_daters.end(),
                     [data](const auto& d) { return reinterpret_cast<intptr_t>(d.get()) == data; });
}

bool CGamePhase::IsTable(intptr_t data) const {
  return std::any_of(m_tables.begin(), m_tables.end(),
                     [data](const auto& t) { return reinterpret_cast<intptr_t>(t.get()) == data; });
}

// The glitter bursts 50 and 30 pixels into the table rect. Both daters present get the
// chemistry-full look, and the speaker is picked 50/50; if the picked seat is empty, nobody
// speaks.
void CGamePhase::OnChemistryFull(C_Table* table) {
  ReportTutorial("CHEMISTRY_FULL", -1);
  const CxRect rect = table->GetTableRect();
  if (CHeartlineApp* app = CHeartlineApp::Get()) app->GlitterBurst(0, 3, rect.left + 50, rect.top + 30);
  C_Single* seated = table->GetSeated();
  C_Single* guest = table->GetGuest();
  for (C_Single* dater : {seated, guest}) {
    if (!dater) continue;
    dater->SetChemistryFull(true);
    dater->UpdateLook();
  }
  C_Single* speaker = CxRandom::Chance(50) ? seated : guest;
  if (speaker) speaker->Speak(12);
  PlaySound("GamePhase/Sfx/sfx_ChemistryFull.wav");
}

// Negative sender ids go to the base class. Each known sender returns 0, and an unknown one
// returns its own id.
int CGamePhase::OnControlNotify(int senderId, int code, intptr_t data) {
  if (senderId < 0) return CBaseWindow::OnControlNotify(senderId, code, data);
  const int state = GetState();
  switch (senderId) {
    case kSenderBoard:
      if (code == C_Board::kCountdown) PlaySound("Common/sfx_countdown.wav");
      else if (code == C_Board::kTimeUp && state == kRound) {
        PlaySound(kRoundEnd);
        SetState(m_round < m_tableCount ? kRoundOver : kLevelOver);
      } else if (code == C_Board::kPausePressed) {
        ShowPauseDialog();
      }
      return 0;
    case kSenderDater:
      if (!IsDater(data)) return 0;
      if (code == 0) {
        if (C_Single* dater = reinterpret_cast<C_Single*>(data); dater->GetTable()) QueueForHost(dater->GetTable());
      } else if (code == 1) {
        reinterpret_cast<C_Single*>(data)->Speak(11);
      }
      return 0;
    case kSenderHost:
      if (code == 0) PlaySound("GamePhase/Sfx/sfx_superfastPippa.wav");
      // 1, 2: the host leaves its last target; a joke there is skipped with the service.
      return 0;
    case kSenderTable:
      if (code == C_Table::kChemistryFull && IsTable(data)) OnChemistryFull(reinterpret_cast<C_Table*>(data));
      else if (code == C_Table::kClickedEmpty && IsTable(data)) QueueForHost(reinterpret_cast<C_Table*>(data));
      else if (code == C_Table::kClickedDate && IsDater(data)) {
        if (C_Table* table = reinterpret_cast<C_Single*>(data)->GetTable()) QueueForHost(table);
      }
      // kJokeDone: the table is served a joke once scoring is in.
      return 0;
    case kSenderBar:
    case kSenderShop:
      if (code == 1) QueueForHost(reinterpret_cast<CxDisplayObject*>(data));
      return 0;
    case kSenderPodium:
    case kSenderBusStation:
      if (code == 0) QueueForHost(reinterpret_cast<CxDisplayObject*>(data));
      return 0;
    case kSenderGameManager:
      // 101 calls Serve(0) on both daters and reports game done. 103 applies the GameWrong row of
      // the score tables: chemistry to the table and happiness to each dater.
      if (code == 101 && IsTable(data)) {
        C_Table* table = reinterpret_cast<C_Table*>(data);
        for (C_Single* dater : {table->GetSeated(), table->GetGuest()})
          if (dater) dater->Serve(0);
        ReportTutorial("GAME_TRIGGER", eTRIGGER_GAME_DONE);
      } else if (code == 103 && IsTable(data)) {
        C_Table* table = reinterpret_cast<C_Table*>(data);
        table->AddChemistry(m_scoreTables.chemistry[stScoreTables::GameWrong]);
        for (C_Single* dater : {table->GetSeated(), table->GetGuest()})
          if (dater) dater->AddHappiness(m_scoreTables.happy[stScoreTables::GameWrong]);
        ReportTutorial("GAME_TRIGGER", eTRIGGER_GAME_WRONG);
      }
      // 102: the table is served a won game once scoring is in.
      return 0;
    case kSenderSurvey:
      if (code == 0) PlaySound("GamePhase/Sfx/sfx_Reveal.wav");
      return 0;
    case kSenderPanel:
      // The panel's OK counts only while the panel is up, and its data becomes the first-date
      // chemistry that StartRound gives every table.
      if (code == 0 && state == kPanel && m_panel) {
        PlaySound("Common/sfx_click.wav");
        m_panel->Hide();
        m_firstDateChemistry = static_cast<int>(data);
        SetStateAfter(kPanelGone, 1000);
      }
      return 0;
    case kSenderCandles:
      if (code == 0) QueueForHost(reinterpret_cast<CxDisplayObject*>(data));
      return 0;
    case kSenderUpgradeBar:
      return 0;
    case kSenderOutro:
      if (code == 0 && state == kLevelOver) SetStateAfter(kHandOver, 100);
      return 0;
    default:
      return senderId;  // unknown senders are ignored
  }
}

// While paused every key goes to the base class. Otherwise these keys act: M fills the upgrade
// meter, Back stops the minigame, Space is swallowed, End and Home end the level or round, and
// Insert adds 500 points.
void CGamePhase::OnKeyHit(int key, int flags) {
  if (IsPaused()) {
    CBaseWindow::OnKeyHit(key, flags);
    return;
  }
  switch (key) {
    case 'M':
    case 'm':
      m_upgradeBar.SetMeter(C_UpgradeBar::kFullMeter);
      return;
    case kKeyBack:
      m_gameManager.StopGame();
      return;
    case kKeySpace:
      return;
    case kKeyEnd:
      EndLevel();
      return;
    case kKeyHome:
      EndRound();
      return;
    case kKeyInsert:
      m_board.AddScore(500);
      return;
    default:
      CBaseWindow::OnKeyHit(key, flags);
  }
}

// The podium is optional, so it is paused only when one exists; OnResume mirrors this list.
void CGamePhase::OnPause() {
  m_host.Pause();
  for (auto& dater : m_daters) dater->Pause();
  for (auto& table : m_tables) table->Pause();
  m_board.Pause();
  m_gameManager.Pause();
  m_bar.Pause();
  m_shop.Pause();
  m_busStation.Pause();
  if (m_podium) m_podium->Pause();
  CBaseWindow::OnPause();
}

void CGamePhase::OnResume() {
  m_host.Resume();
  for (auto& dater : m_daters) dater->Resume();
  for (auto& table : m_tables) table->Resume();
  m_board.Resume();
  m_gameManager.Resume();
  m_bar.Resume();
  m_shop.Resume();
  m_busStation.Resume();
  if (m_podium) m_podium->Resume();
  CBaseWindow::OnResume();
}

// Repeated calls with the same value do nothing. Unlike OnPause, it stops only the daters' needs,
// the tables, the board and the minigames; the host, bar, shop and bus station keep running.
void CGamePhase::Freeze(bool frozen) {
  if (frozen == m_frozen) return;
  for (auto& dater : m_daters) dater->SetNeedsStopped(frozen);
  for (auto& table : m_tables) table->SetFrozen(frozen);
  if (frozen) {
    m_board.Pause();
    m_gameManager.Pause();
  } else {
    m_board.Resume();
    m_gameManager.Resume();
  }
  m_frozen = frozen;
}

void CGamePhase::OnTutorialGameEvent(int code) {
  switch (code) {
    case kFreezeGame:
      Freeze(true);
      break;
    case kUnfreezeGame:
      Freeze(false);
      break;
    case kTriggerDrink:
    case kTriggerTalk:
    case kTriggerGift:
      // Needs are raised through the service's request rule.
      break;
    case kFillUpgrade:
      m_upgradeBar.SetMeter(C_UpgradeBar::kFullMeter);
      break;
    case kEndRound:
      // As Home: in the last round it ends the level, never a fourth round.
      EndRound();
      break;
    case kEndGame:
      EndLevel();
      break;
    // Only guests have all their interests revealed through the survey.
    case kRevealInterests:
      for (auto& dater : m_daters)
        if (dater->IsGuest()) m_survey.RevealAllInterests(dater.get());
      break;
    default:
      break;
  }
}
