/*
 * Tests TCMiniGameModel, a row of pieces whose kinds are dealt by weighted chance into fixed-width
 * slots and which drift in from the panel's right edge to rest from kFirstX. WithSlots builds each
 * model with equal slots and a panel width before any piece is added. AddResting brings new pieces
 * straight to rest by running one step at a huge speed and then restoring the old one. The tests
 * check how weights are scaled, how a kind is chosen, when resting pieces count as a chain, how
 * pieces move, how capacity drops the oldest piece, and how taken pieces keep their slots until
 * released.
 */
#include "game/sim/TCMiniGameModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Model = TCMiniGameModel;
// The width of every slot: resting pieces sit this far apart, so the second one stops at kFirstX +
// 40.
constexpr float kWidth = 40.0f;
// Pieces enter at this x, so one half-pixel step leaves the first at 1023.5.
constexpr float kPanel = 1024.0f;

Model WithSlots(int slots = Model::kMaxPieces)
{
    Model model;
    model.SetSlots(std::vector<float>(size_t(slots), kWidth));
    model.SetPanelWidth(kPanel);
    return model;
}

// Pieces by letter (c coin, h happy, l clean, s speed, i ice), all brought to rest in one step.
void AddResting(Model& model, const std::string& kinds)
{
    const float speed = model.GetSpeed();
    for (char letter : kinds)
        model.Add(int(std::string("chlsi").find(letter)), true, false);
    // 1e7 px/s over one second covers any distance on the panel, so every piece added above has
    // reached its resting place after this step.
    model.SetSpeed(1e7f);
    model.Step(1.0f);
    model.SetSpeed(speed);
}

TEST(MiniGameModelTest, WeightsAreScaledToOneAndTooSmallOrNegativeOnesDealNothing)
{
    struct Row {
        Model::Weights raw, expected;
    };
    // Negative weights count as zero before scaling: {2, 6} sums to 8 and gives 0.25 and 0.75,
    // while {1.5, -0.5} leaves 1.5 alone and scales it to 1. A total as small as 0.008 clears
    // every weight.
    const Row rows[] = {
        {{0.004f, 0.004f, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {{2, 6, 0, 0, 0}, {0.25f, 0.75f, 0, 0, 0}},
        {{1.5f, -0.5f, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {{-1, -2, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {{1, 1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
    };
    for (const Row& row : rows) {
        Model model = WithSlots();
        model.SetWeights(row.raw);
        for (size_t kind = 0; kind < row.expected.size(); ++kind)
            EXPECT_FLOAT_EQ(model.GetWeights()[kind], row.expected[kind]) << "kind " << kind;
    }
}

TEST(MiniGameModelTest, RandomKindsFollowTheWeightsAndSkipTheKindOfTwoAlikeNewestPieces)
{
    Model model = WithSlots();
    model.SetWeights({0.004f, 0.004f, 0, 0, 0});
    // -1 is the answer when nothing can be dealt.
    EXPECT_EQ(model.ChooseKind(0.5f), -1) << "a total of 0.008 deals nothing";

    model.SetWeights({0, 0, 0, 3, 0});
    // A weight of 3 on its own scales to 1, so any r picks it.
    EXPECT_EQ(model.ChooseKind(0.99f), Model::kSpeed) << "the only kind";

    model.SetWeights({1, 3, 0, 0, 0});
    struct Row {
        float r;
        int kind;
    };
    // r is matched against running totals of the scaled weights {0.25, 0.75}: up to and including
    // 0.25 gives coin, and anything above gives happy.
    for (Row row : {Row{0.0f, Model::kCoin}, Row{0.25f, Model::kCoin}, Row{0.26f, Model::kHappy}, Row{0.999f, Model::kHappy}})
        EXPECT_EQ(model.ChooseKind(row.r), row.kind) << row.r;

    AddResting(model, "cc");
    // With two coins newest, coin is left out and happy is the only kind left, so every r, even
    // 1.0, picks it.
    for (float r : {0.0f, 0.1f, 0.25f, 0.5f, 0.999f, 1.0f})
        EXPECT_EQ(model.ChooseKind(r), Model::kHappy) << r;
    AddResting(model, "h");
    EXPECT_EQ(model.ChooseKind(0.1f), Model::kCoin) << "the two newest differ";
}

TEST(MiniGameModelTest, ANegativeWeightCannotTrapTheDealWhenTheOnlyOtherKindIsLeftOut)
{
    // {3, -1, 1} behaves as {0.75, 0, 0.25}. With coin left out, r = 0.7 must land on clean, not
    // on the negative happy and not back on coin.
    Model model = WithSlots();
    model.SetWeights({3, -1, 1, 0, 0});
    AddResting(model, "cc");
    EXPECT_EQ(model.ChooseKind(0.7f), Model::kClean);
}

// A row of resting pieces, then pieces still on their way in; the first chain found.
TEST(MiniGameModelTest, ChainsAreRunsOfThreeOrMoreAmongTheRestingPiecesInFront)
{
    // Step returns the first chain among the resting pieces, with the index of its first piece,
    // its length, and a Strength of length minus 2 (4 alike give 2).
    struct Row {
        const char* resting;
        const char* moving;
        int kind; // -1: no chain
        size_t first;
        int length;
    };
    const Row rows[] = {
        {"ccc", "", Model::kCoin, 0, 3},
        {"cccc", "", Model::kCoin, 0, 4},
        {"cc", "", -1, 0, 0},
        {"hccc", "", Model::kCoin, 1, 3},
        {"ccch", "", Model::kCoin, 0, 3},
        {"hhcccch", "", Model::kCoin, 2, 4},
        {"ccchhh", "", Model::kCoin, 0, 3},
        {"chchc", "", -1, 0, 0},
        {"cc", "c", -1, 0, 0},
        {"ccc", "c", Model::kCoin, 0, 3},
        {"h", "iii", -1, 0, 0},
    };
    for (const Row& row : rows) {
        Model model = WithSlots();
        AddResting(model, row.resting);
        // At 1 px/s a 0.01 s step moves the later pieces by a hundredth of a pixel, so they are
        // still moving when Step looks for chains and are never counted: "cc" plus a moving "c"
        // makes no chain.
        model.SetSpeed(1.0f);
        for (const char* letter = row.moving; *letter; ++letter)
            model.Add(int(std::string("chlsi").find(*letter)), true, false);
        const auto chain = model.Step(0.01f);
        SCOPED_TRACE(std::string(row.resting) + "|" + row.moving);
        ASSERT_EQ(chain.has_value(), row.kind >= 0);
        if (!chain)
            continue;
        EXPECT_EQ(chain->kind, row.kind);
        EXPECT_EQ(chain->first, row.first);
        EXPECT_EQ(chain->length, row.length);
        EXPECT_EQ(chain->Strength(), row.length - 2);
    }
}

TEST(MiniGameModelTest, SlowPiecesDriftInBySubPixelsAndCloseUpFromTheLeft)
{
    Model model = WithSlots();
    // At 50 px/s and 0.01 s a step moves a piece 0.5 px. The first check makes sure a step smaller
    // than a pixel still moves the piece.
    model.SetSpeed(50.0f);
    model.Add(Model::kCoin, true, false);
    model.Add(Model::kHappy, true, false);
    model.Step(0.01f);
    EXPECT_FLOAT_EQ(model.GetPieces()[0].x, kPanel - 0.5f) << "half a pixel a step, not nothing";

    int steps = 1;
    // Exact float compares are deliberate, because resting pieces are placed exactly; the
    // 10000-step limit ends the loop if they never settle.
    while (model.GetPieces()[1].x != Model::kFirstX + kWidth && steps < 10000) {
        model.Step(0.01f);
        ++steps;
    }
    EXPECT_EQ(model.GetPieces()[0].x, Model::kFirstX) << "stopped exactly at the first place";
    EXPECT_EQ(model.GetPieces()[1].x, Model::kFirstX + kWidth);
    // The count matches the front piece's whole trip, (1024 - kFirstX) / 0.5 steps, within 2.
    EXPECT_NEAR(steps, (kPanel - Model::kFirstX) / 0.5f, 2) << "at 50 px/s";

    // A third argument of true puts the piece at index 0, starting at x 0.
    model.Add(Model::kClean, true, true);
    EXPECT_EQ(model.GetPieces()[0].kind, Model::kClean) << "a piece at the front comes in from the left";
    EXPECT_EQ(model.GetPieces()[0].x, 0.0f);
}

TEST(MiniGameModelTest, TheRowHoldsAtMostItsCapacityAndDropsTheOldestForANewPiece)
{
    struct Row {
        int slots, capacity;
    };
    // Capacity comes from the slot count but goes no higher than 18 in these rows: 30 slots give
    // 18, while 18 and 5 give themselves.
    for (Row row : {Row{30, 18}, Row{18, 18}, Row{5, 5}}) {
        Model model = WithSlots(row.slots);
        EXPECT_EQ(model.GetCapacity(), row.capacity);
        std::optional<Model::Piece> dropped;
        // i % kKindCount begins with coin at i = 0, so the oldest piece, which is the one dropped,
        // is a coin.
        for (int i = 0; i < row.capacity; ++i) {
            model.Add(i % Model::kKindCount, true, false, &dropped);
            EXPECT_FALSE(dropped);
        }
        const int oldestSlot = model.GetPieces().front().slot;
        // The fourth argument receives the piece pushed out to make room; it stays empty while the
        // row has space.
        const Model::Piece* added = model.Add(Model::kIce, true, false, &dropped);
        ASSERT_TRUE(added && dropped);
        EXPECT_EQ(dropped->kind, Model::kCoin);
        EXPECT_EQ(added->slot, oldestSlot) << "the dropped piece's slot is free again";
        EXPECT_EQ(int(model.GetPieces().size()), row.capacity);
    }
    Model none = WithSlots(0);
    EXPECT_EQ(none.Add(Model::kCoin, true, false), nullptr) << "a panel without trays deals nothing";
}

TEST(MiniGameModelTest, TakenPiecesHoldTheirSlotsUntilReleased)
{
    Model model = WithSlots(2);
    AddResting(model, "cc");
    // Take removes the piece at that index and returns it, but its slot stays busy.
    const Model::Piece taken = model.Take(0);
    EXPECT_FALSE(model.IsSlotFree(taken.slot));
    model.Take(0);
    // Both slots are held by taken pieces, so Add finds no free slot and returns null.
    EXPECT_EQ(model.Add(Model::kHappy, true, false), nullptr) << "both slots are still flying";
    model.ReleaseSlot(taken.slot);
    // The second argument false adds the piece disabled, which the enabled checks below start
    // from.
    const Model::Piece* added = model.Add(Model::kHappy, false, false);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->slot, taken.slot);
    // FindSlot maps a slot back to the piece's index in the row.
    EXPECT_EQ(model.FindSlot(taken.slot), 0u);

    EXPECT_FALSE(model.GetPieces()[0].enabled);
    model.SetEnabled(0, true);
    EXPECT_TRUE(model.GetPieces()[0].enabled);
    model.DisableAll();
    EXPECT_FALSE(model.GetPieces()[0].enabled);
    // Clear empties the row and frees every slot, taken or not.
    model.Clear();
    EXPECT_TRUE(model.GetPieces().empty());
    EXPECT_TRUE(model.IsSlotFree(0) && model.IsSlotFree(1));
}

} // namespace
