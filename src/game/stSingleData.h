#pragma once
// What the dating floor leaves for the match phase about one dater, one
// record per dater in the application's hand-over list.

#include "core/CxString.h"

struct stSingleData {
  static constexpr int kInterests = 6;
  static constexpr int kPartners = 10;
  /// A male dater's interest the player never revealed on the floor.
  static constexpr int kUnknownInterest = 16;

  CxString name;
  /// The dater's index in the floor's dater list, from 0.
  int id = 0;
  /// 0–14 male, 15–29 female.
  int type = 0;
  int interests[kInterests] = {};
  int hairColor = 0;
  int favColor = 0;
  /// Ids of the partners this dater reached full chemistry with, in order;
  /// -1 marks an unused entry.
  int dated[kPartners] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  bool IsMale() const { return type < 15; }
};
