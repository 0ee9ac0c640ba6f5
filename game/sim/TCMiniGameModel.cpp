/*
 * Keeps the bonus row's rules free of any widget: it normalises the deal weights, holds a fixed
 * pool of slots, adds and removes pieces, closes up the row and finds chains. SetSlots sizes the
 * pool and empties the row. Add takes the lowest free slot, first dropping the front piece when
 * the row or pool is full. Step moves pieces and reports the first chain of three or more among
 * the pieces that are resting. Pieces leave through Take or TakeChain with their slots still held,
 * so the caller must call ReleaseSlot for each one before that slot can be reused.
 */
#include "game/sim/TCMiniGameModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/XmlHelpers.h"

// For example, raw {2, 2, 0, -1, 0} clamps to {2, 2, 0, 0, 0} with a total of 4 and becomes {0.5,
// 0.5, 0, 0, 0}. A total of 0.01 or less zeroes every weight, and ChooseKind then returns -1.
void TCMiniGameModel::SetWeights(const Weights& raw)
{
    float total = 0.0f;
    for (size_t kind = 0; kind < raw.size(); ++kind) {
        weights_[kind] = std::max(raw[kind], 0.0f);
        total += weights_[kind];
    }
    for (float& weight : weights_)
        weight = total > kMinWeightTotal ? weight / total : 0.0f;
}

void TCMiniGameModel::SetSlots(std::vector<float> widths)
{
    // Widths past the capacity are cut off by the resize, so widths_ and held_ always have one
    // entry per usable slot.
    capacity_ = std::min(int(widths.size()), kMaxPieces);
    widths_ = std::move(widths);
    widths_.resize(size_t(capacity_));
    pieces_.clear();
    held_.assign(size_t(capacity_), false);
}

int TCMiniGameModel::ChooseKind(float r) const
{
    const auto weighted = std::count_if(weights_.begin(), weights_.end(), [](float w) { return w > 0.0f; });
    if (weighted == 0)
        return -1;
    // With a single weighted kind the repeat rule is skipped, because excluding that kind would
    // leave nothing to deal.
    if (weighted == 1)
        return int(std::find_if(weights_.begin(), weights_.end(), [](float w) { return w > 0.0f; }) - weights_.begin());
    // The two pieces at the back of the row decide this; a kind already twice in a row there is
    // not dealt a third time.
    int excluded = -1;
    if (pieces_.size() >= 2 && pieces_.back().kind == pieces_[pieces_.size() - 2].kind)
        excluded = pieces_.back().kind;
    // At least two kinds are weighted and at most one is excluded, so cycle is above 0 and fmod is
    // well defined.
    float cycle = 0.0f;
    for (int kind = 0; kind < kKindCount; ++kind)
        if (kind != excluded)
            cycle += weights_[size_t(kind)];
    // Going round the kinds as often as r needs is going round once with what is left over.
    r = std::fmod(std::max(r, 0.0f), cycle);
    // For example, weights {0.5, 0.3, 0.2, 0, 0} with kind 0 excluded give a cycle of 0.5, so r
    // 0.7 becomes 0.2. Kind 1 then takes 0.2 - 0.3 = -0.1, which is at or below 0, so kind 1 is
    // returned.
    int last = -1;
    for (int kind = 0; kind < kKindCount; ++kind) {
        // A kind without weight is never dealt, not even for an r of exactly 0.
        if (kind == excluded || weights_[size_t(kind)] <= 0.0f)
            continue;
        last = kind;
        r -= weights_[size_t(kind)];
        if (r <= 0.0f)
            return kind;
    }
    return last; // rounding left a sliver over
}

const TCMiniGameModel::Piece* TCMiniGameModel::Add(int kind, bool enabled, bool atFront, std::optional<Piece>* dropped)
{
    // dropped holds a value afterwards only when a piece actually left.
    if (dropped)
        dropped->reset();
    const bool full = int(pieces_.size()) >= capacity_;
    // If the row is empty but every slot is still held by taken pieces, nothing can be dropped,
    // and TakeFreeSlot returns -1.
    if ((full || std::find(held_.begin(), held_.end(), false) == held_.end()) && !pieces_.empty()) {
        Piece oldest = Take(0);
        ReleaseSlot(oldest.slot);
        if (dropped)
            *dropped = oldest;
    }
    const int slot = TakeFreeSlot();
    if (slot < 0)
        return nullptr;
    const Piece piece{kind, slot, atFront ? 0.0f : panelWidth_, widths_[size_t(slot)], enabled};
    // The returned pointer points into pieces_, so it is valid only until the next insert or erase
    // on the row.
    return atFront ? &*pieces_.insert(pieces_.begin(), piece) : &pieces_.emplace_back(piece);
}

std::optional<TCMiniGameModel::Chain> TCMiniGameModel::Step(float dt)
{
    // Each piece heads for the right edge of the piece before it (the first piece heads for
    // kFirstX) and moves at most reach. For example, speed 200 and dt 0.05 give a reach of 10, so
    // a piece at x 40 aiming at 17 moves to 30.
    const float reach = speed_ * dt;
    float target = kFirstX;
    size_t resting = pieces_.size();
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        if (piece.x != target) {
            // Snapping to the exact target when it is within reach is what lets the exact != test
            // treat the piece as resting on later steps.
            if (std::fabs(target - piece.x) <= reach)
                piece.x = target;
            else
                piece.x += piece.x < target ? reach : -reach;
            // resting ends up as the index of the first piece that moved. Only pieces in front of
            // it are scanned for chains.
            resting = std::min(resting, i);
        }
        target = piece.x + piece.width;
    }

    Chain run;
    // For example, resting kinds 1, 1, 2, 2, 2, 0 give a run of kind 2 starting at index 2 with
    // length 3. That run is returned when the 0 breaks it.
    for (size_t i = 0; i < resting; ++i) {
        if (run.length > 0 && pieces_[i].kind == run.kind) {
            ++run.length;
            continue;
        }
        if (run.length >= 3)
            return run;
        run = {pieces_[i].kind, i, 1};
    }
    if (run.length >= 3)
        return run;
    return std::nullopt;
}

TCMiniGameModel::Piece TCMiniGameModel::Take(size_t index)
{
    // at() throws std::out_of_range for a bad index. The piece's slot stays held.
    Piece piece = pieces_.at(index);
    pieces_.erase(pieces_.begin() + std::ptrdiff_t(index));
    return piece;
}

std::vector<TCMiniGameModel::Piece> TCMiniGameModel::TakeChain(const Chain& chain)
{
    const auto first = pieces_.begin() + std::ptrdiff_t(chain.first);
    // The pieces are copied out before the erase, because erasing invalidates first.
    std::vector<Piece> taken(first, first + chain.length);
    pieces_.erase(first, first + chain.length);
    return taken;
}

void TCMiniGameModel::ReleaseSlot(int slot)
{
    if (slot >= 0 && size_t(slot) < held_.size())
        held_[size_t(slot)] = false;
}

void TCMiniGameModel::Clear()
{
    pieces_.clear();
    // The slot count is kept; only the held marks are cleared.
    held_.assign(held_.size(), false);
}

void TCMiniGameModel::SetEnabled(size_t index, bool enabled)
{
    if (index < pieces_.size())
        pieces_[index].enabled = enabled;
}

void TCMiniGameModel::DisableAll()
{
    for (Piece& piece : pieces_)
        piece.enabled = false;
}

std::optional<size_t> TCMiniGameModel::FindSlot(int slot) const
{
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i].slot == slot)
            return i;
    return std::nullopt;
}

bool TCMiniGameModel::IsSlotFree(int slot) const
{
    return slot >= 0 && size_t(slot) < held_.size() && !held_[size_t(slot)];
}

int TCMiniGameModel::TakeFreeSlot()
{
    // The lowest-numbered free slot is taken, and it is marked held before its index is returned.
    const auto free = std::find(held_.begin(), held_.end(), false);
    if (free == held_.end())
        return -1;
    *free = true;
    return int(free - held_.begin());
}

namespace {

// These names are listed in Kind order, so an index into this table is also a kind.
constexpr const char* kWeightAttributes[TCMiniGameModel::kKindCount] = {"bonus_coin", "bonus_happy", "bonus_clean",
                                                                        "bonus_speed", "bonus_ice"};
// Weights share out the kinds; past this one kind would crowd out every other for good.
constexpr float kMostWeight = 100.0f;
// Faster, and a piece would cross the row between two frames.
constexpr float kMostSpeed = 5000.0f;

} // namespace

TCMiniGameParams TCMiniGameParams::Read(pugi::xml_node level)
{
    TCMiniGameParams params;
    // Each value is read from the level's "partparams" child within the bounds passed to
    // XmlGetFloatIn. A value that is not set there stays at 0.
    const pugi::xml_node node = level.child("partparams");
    for (size_t kind = 0; kind < params.weights.size(); ++kind)
        XmlGetFloatIn(node, kWeightAttributes[kind], 0.0f, kMostWeight, params.weights[kind]);
    XmlGetFloatIn(node, "speed", 0.0f, kMostSpeed, params.speed);
    return params;
}
