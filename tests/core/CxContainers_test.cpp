/*
 * Checks the core containers and value types: CxDynamicArray and its iterator under changes made
 * mid-walk, CxLinkedList, CxStack, CxQueue, CxRect, CxVec3 and CxRandom. Most tests are small case
 * tables checked in a loop, with the case named in each failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CxArray.h"
#include "core/CxDynamicArray.h"
#include "core/CxLinkedList.h"
#include "core/CxRandom.h"
#include "core/CxRect.h"
#include "core/CxStack.h"
#include "core/CxVec3.h"

TEST(CxDynamicArray, RemovingDuringAWalkSkipsNothingAndRepeatsNothing) {
  // Each case removes some entries while the walk stands on a given index.
  struct Case {
    int at;                  // index being visited when the removal happens
    std::vector<int> remove; // values removed at that moment
    std::vector<int> visited;
  };
  // The array holds 0..4, so values equal indices until the first removal. In these cases, only
  // the entry right after the current one goes unvisited when it is removed. Removals at or before
  // the cursor neither skip nor repeat an entry.
  const Case cases[] = {
      {2, {2}, {0, 1, 2, 3, 4}},     // the current entry removes itself
      {2, {0}, {0, 1, 2, 3, 4}},     // an entry before the current one
      {2, {3}, {0, 1, 2, 4}},        // the next entry: never visited
      {2, {1, 2, 3}, {0, 1, 2, 4}},  // several around the current one
      {4, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CxDynamicArray<int> array;
    for (int i = 0; i < 5; ++i) array.Add(i);
    std::vector<int> visited;
    CxDynamicArrayIterator<int> walk(array);
    for (walk.First(); walk.Valid(); walk.Next()) {
      const int value = walk.Current();
      visited.push_back(value);
      if (value == c.at)
        for (int r : c.remove) array.Remove(r);
    }
    EXPECT_EQ(visited, c.visited) << "at " << c.at;
  }
}

TEST(CxDynamicArray, AdditionsDuringAWalkAreVisitedAndTwoWalksStayCorrect) {
  CxDynamicArray<int> array;
  array.Add(1);
  array.Add(2);
  CxDynamicArrayIterator<int> outer(array);
  std::vector<int> seen;
  for (outer.First(); outer.Valid(); outer.Next()) {
    seen.push_back(outer.Current());
    if (outer.Current() == 1) {
      // The 3 added mid-walk is still reached by the outer walk.
      array.Add(3);
      // A nested walk that removes the entry the outer walk stands on.
      CxDynamicArrayIterator<int> inner(array);
      // Removing 1 here shifts the array under the outer walk, which still moves on to 2 and then
      // 3 without repeating or skipping.
      for (inner.First(); inner.Valid(); inner.Next())
        if (inner.Current() == 1) array.RemoveAt(inner.Position());
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(CxLinkedList, KeepsOrderAndLinksThroughRemovals) {
  CxLinkedList<int> list;
  list.AddTail(2);
  list.AddHead(1);
  list.AddTail(4);
  list.InsertAfter(list.Find(2), 3);
  std::vector<int> values(list.begin(), list.end());
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(list.RemoveValue(1));
  EXPECT_TRUE(list.RemoveValue(4));
  EXPECT_FALSE(list.RemoveValue(9));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Head()->Value(), 2);
  EXPECT_EQ(list.Tail()->Value(), 3);
  // After both ends are removed, the two remaining nodes still link to each other.
  EXPECT_EQ(list.Tail()->Prev(), list.Head());
}

TEST(CxStack, FullStackIgnoresPushesAndEmptyStackGivesDefaults) {
  CxStack<int> stack;
  stack.SetCapacity(2);
  EXPECT_TRUE(stack.Push(1));
  EXPECT_TRUE(stack.Push(2));
  // At capacity 2 the stack is full, so the third push is refused and 2 stays on top.
  EXPECT_FALSE(stack.Push(3));
  EXPECT_EQ(stack.Peek(), 2);
  EXPECT_EQ(stack.Pop(), 2);
  EXPECT_EQ(stack.Pop(), 1);
  // An empty stack gives int's default 0 from Pop and Peek instead of failing.
  EXPECT_EQ(stack.Pop(), 0);
  EXPECT_EQ(stack.Peek(), 0);
  stack.Push(5);
  stack.SetCapacity(3);  // discards the contents
  EXPECT_TRUE(stack.IsEmpty());
}

TEST(CxQueue, FirstInFirstOut) {
  CxQueue<int> queue;
  queue.Push(1);
  queue.Push(2);
  EXPECT_EQ(queue.Pop(), 1);
  EXPECT_EQ(queue.Pop(), 2);
  EXPECT_EQ(queue.Pop(), 0);
}

TEST(CxRect, InclusiveEdgesIntersectionAndBound) {
  const CxRect a{0, 0, 9, 9};
  // Edges are inclusive: 0 to 9 spans 10 pixels, so FromSize(5, 5, 1, 1) is the single pixel {5,
  // 5, 5, 5}.
  EXPECT_EQ(a.Width(), 10);
  EXPECT_TRUE(CxRect{}.IsEmpty());
  EXPECT_EQ(CxRect::FromSize(5, 5, 1, 1), (CxRect{5, 5, 5, 5}));

  CxRect out;
  EXPECT_TRUE(CxRect::Intersect(a, CxRect{9, 9, 20, 20}, &out));  // one shared pixel
  EXPECT_EQ(out, (CxRect{9, 9, 9, 9}));
  EXPECT_FALSE(CxRect::Intersect(a, CxRect{10, 0, 20, 9}, &out));  // touching, not overlapping
  // A failed intersection still writes out, setting it to an empty rectangle.
  EXPECT_TRUE(out.IsEmpty());

  EXPECT_EQ(CxRect::Bound(a, CxRect{20, -5, 25, 0}), (CxRect{0, -5, 25, 9}));
  // Bound ignores an empty rectangle instead of stretching to include its corners.
  EXPECT_EQ(CxRect::Bound(CxRect{}, a), a);

  CxRect moved = a;
  moved.Offset(3, -2);
  EXPECT_EQ(moved, (CxRect{3, -2, 12, 7}));
  EXPECT_TRUE(a.Contains(CxPoint{9, 0}));
  EXPECT_FALSE(a.Contains(CxPoint{10, 0}));
}

TEST(CxVec3, HeadingIsMeasuredFromUpClockwise) {
  const float pi = 3.14159265f;
  struct Case {
    CxVec3 v;
    float heading;
  };
  // Heading 0 points along -y and grows clockwise. +x is pi/2, +y is pi, -x is 3pi/2, and (1, -1)
  // is pi/4.
  const Case cases[] = {
      {{0, -1, 0}, 0.0f}, {{1, 0, 0}, pi / 2}, {{0, 1, 0}, pi}, {{-1, 0, 0}, 3 * pi / 2}, {{1, -1, 0}, pi / 4},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.v.Heading(), c.heading, 1e-5f) << c.v.x << "," << c.v.y;
  // A tiny negative x just left of straight up must land in [0, 2pi) rather than come out
  // negative.
  EXPECT_GE((CxVec3{-1e-7f, -1, 0}.Heading()), 0.0f);
  EXPECT_LT((CxVec3{-1e-7f, -1, 0}.Heading()), 2 * pi);
}

TEST(CxVec3, LengthsRotationAndAngles) {
  EXPECT_FLOAT_EQ((CxVec3{3, 4, 0}).Length(), 5.0f);
  EXPECT_EQ(CxVec3{}.Normalized(), CxVec3{});
  EXPECT_FLOAT_EQ((CxVec3{0, 0, 9}).Normalized().z, 1.0f);
  EXPECT_FLOAT_EQ((CxVec3{1, 1, 0}).Distance(CxVec3{4, 5, 0}), 5.0f);
  const CxVec3 r = CxVec3{1, 0, 0}.RotatedZ(3.14159265f / 2);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
  EXPECT_NEAR((CxVec3{1, 0, 0}).AngleTo(CxVec3{0, 2, 0}), 3.14159265f / 2, 1e-6f);
  EXPECT_FLOAT_EQ((CxVec3{1, 1, 0}).AngleTo(CxVec3{2, 2, 0}), 0.0f);  // cosine rounding past 1 is clamped
  EXPECT_EQ((CxVec3{1, 0, 0}).AngleTo(CxVec3{}), 0.0f);
}

TEST(CxRandom, SameSeedSameSequenceAndRangesHold) {
  // Reseeding with the same value replays the same sequence.
  CxRandom::Seed(1234);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(CxRandom::Next());
  CxRandom::Seed(1234);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CxRandom::Next(), first[i]);
  // The classic generator: seed 1 starts 41, 18467, 6334.
  CxRandom::Seed(1);
  EXPECT_EQ(CxRandom::Next(), 41);
  EXPECT_EQ(CxRandom::Next(), 18467);
  EXPECT_EQ(CxRandom::Next(), 6334);

  for (int i = 0; i < 1000; ++i) {
    const int r = CxRandom::Range(-3, 3);
    EXPECT_GE(r, -3);
    EXPECT_LE(r, 3);
  }
  CxRandom::SetGenerator([] { return 150; });
  EXPECT_EQ(CxRandom::Range(10, 19), 10);  // 10 + 150 mod 10
  EXPECT_TRUE(CxRandom::Chance(51));       // 150 mod 100 = 50 < 51
  // Chance(n) holds only when the value mod 100 is below n: 50 < 51 passes and 50 < 50 fails.
  EXPECT_FALSE(CxRandom::Chance(50));
  CxRandom::SetGenerator(nullptr);
}
