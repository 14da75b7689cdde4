#pragma once
// The numbers the dating floor, the tutorial, the mini-games and the match
// phase share: wants, item kinds, game triggers, floor upgrades and the
// control ids of the floor's children. The tutorial scripts use the names.

/// A dater's need or a table's alert, reported with "REQUEST_NEED".
enum eWANT : int {
  eWANT_FOOD = 0,
  eWANT_DRINK = 1,
  eWANT_GIFT = 2,
  eWANT_CLEAN = 3,
  eWANT_MOOD = 4,
  eWANT_TALK = 5,
};
/// A table alert that makes a host visit start a joke.
constexpr int kAlertJoke = 6;

/// Item kinds, reported with "ITEM_CREATED", "ITEM_PICKEDUP", "ITEM_DELIVERED".
enum eREQ : int {
  eREQ_FOOD = 0,
  eREQ_DRINK = 1,
  eREQ_GIFT = 2,
  eREQ_EMPTY = 3,
};

/// Codes of the "GAME_TRIGGER" report.
enum eTRIGGER : int {
  eTRIGGER_SNACK = 0,
  eTRIGGER_JOKE_START,
  eTRIGGER_JOKE_END,
  eTRIGGER_JOKE_SKIP,
  eTRIGGER_DATE_START,
  eTRIGGER_DATE_END,
  eTRIGGER_CANDLE_START,
  eTRIGGER_CANDLE_END,
  eTRIGGER_CANDLE_ALLSTART,
  eTRIGGER_CANDLE_ALLEND,
  eTRIGGER_UPGRADE_SHOW,
  eTRIGGER_UPGRADE_FULL,
  eTRIGGER_UPGRADE_SELECT,
  eTRIGGER_UPGRADE_EXPIRE,
  eTRIGGER_UPGRADE_RESOLVED,
  eTRIGGER_UPGRADE_SKIPPED,
  eTRIGGER_GAME_SPIN,  // 16 + mini-game type
  eTRIGGER_GAME_METER,
  eTRIGGER_GAME_SHELL,
  eTRIGGER_GAME_RECALL,
  eTRIGGER_GAME_TAG,
  eTRIGGER_GAME_COMBO,
  eTRIGGER_GAME_WIN,
  eTRIGGER_GAME_WRONG,
  eTRIGGER_GAME_DONE,
};

/// Floor upgrades; −1 is none.
enum eUPGRADE : int {
  eUPGRADE_FAST_HOST1 = 0,
  eUPGRADE_FAST_HOST2,
  eUPGRADE_SEXY_HOST1,
  eUPGRADE_SEXY_HOST2,
  eUPGRADE_FUNNY_HOST1,
  eUPGRADE_FUNNY_HOST2,
  eUPGRADE_AUTO_BUS,
  eUPGRADE_AUTO_RESOLVE,
  eUPGRADE_AUTO_VISIT,
};

/// Who reports to the floor room: each child's control id.
enum eFLOOR_SENDER : int {
  kSenderBoard = 0,
  kSenderDater = 1,
  kSenderHost = 2,
  kSenderTable = 3,
  kSenderBar = 4,
  kSenderShop = 5,
  kSenderPodium = 6,
  kSenderBusStation = 7,
  kSenderGameManager = 8,
  kSenderSurvey = 9,
  kSenderPanel = 10,
  kSenderCandles = 11,
  kSenderUpgradeBar = 12,
  kSenderOutro = 13,
};

/// The game events a tutorial passes to the floor.
enum eGAME_EVENT : int {
  kFreezeGame = 0,
  kUnfreezeGame,
  kTriggerDrink,
  kTriggerTalk,
  kTriggerGift,
  kFillUpgrade,
  kEndRound,
  kEndGame,
  kRevealInterests,
};

/// Dater types 0–14 are male, 15–29 female.
constexpr int kFirstFemaleType = 15;
constexpr int kDaterTypes = 30;

class CxSprite;
/// 32-bit pictures draw with their own alpha; others keep their colour key.
void ElkUseAlphaWhenDeep(CxSprite& sprite);
