/*
 * Drives the bonus row's widgets from a TCMiniGameModel. The model decides which slot each piece
 * holds, where it sits and when a chain forms, and this code mirrors every piece on the tray and
 * the effect element of that slot, with a pool of coin pop-ups beside them. Each Update steps the
 * model unless the tutorial forbids it, moves the trays to their pieces, grants any chain the step
 * reports and advances the flights of chained pieces towards the display. A slot goes back to the
 * model only when its tray is done: at once for a silent or clicked piece, or when its flight
 * lands. LoadLevel's parameters reach the model only at Clear.
 */
#include "game/shell/TCMiniGame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EffectFile.h"
#include "engine/core/EngineHelpers.h"
#include "engine/core/GameClock.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCSound.h"
#include "engine/core/TCTexture.h"
#include "engine/core/XmlHelpers.h"
#include "engine/ui/TCButton.h"
#include "framework/util/StringUtils.h"
#include "game/sim/TCLevelGoals.h"
#include "game/sim/TutorialPort.h"

namespace {

using Model = TCMiniGameModel;

// Indexed by piece kind, so its order must follow the model's kind numbers; LeaveChain runs the
// chained piece's entry on its effect element.
constexpr const char* kChainEvents[Model::kKindCount] = {"onchaincoin", "onchainhappy", "onchaincleaning",
                                                         "onchainmomentready", "onchainice"};
// The coin's pop-up sits over the middle of the chain.
constexpr int kCoinStepX = 50, kCoinShiftX = 200, kCoinShiftY = 210;

// std::lround rounds halves away from zero: 12.5 gives 13 and -12.5 gives -13.
int Round(float value) { return int(std::lround(value)); }

// Gone at once, whatever its effect was doing.
void Silence(TCCandyWidget* widget)
{
    // The effect's timers are stopped first so that a running effect does not carry on with a
    // widget that is already hidden.
    if (TCEffect* effect = widget->GetEffect())
        effect->StopTimers();
    widget->SetVisible(false);
}

// Gone through its effect's event, or at once without one.
void Vanish(TCCandyWidget* widget, const char* event)
{
    // When RunEffect reports that it could not run the event, the widget is hidden directly;
    // otherwise hiding is left to the effect.
    if (!widget->RunEffect(event))
        widget->SetVisible(false);
}

// The texture slot is created on first use and reused by later calls, which only repoint it at the
// image found by id.
void SetImage(TCCandyWidget* widget, const std::string& id, int textureId = 0)
{
    if (!widget->GetTexture(textureId))
        widget->AddTexture(textureId, new TCTexture);
    widget->GetTexture(textureId)->SetImage(FindTexture(id));
}

void SetPieceLook(TCCandyWidget* tray, const TCMiniGamePieceImages& images)
{
    // Trays that are buttons get per-state images; any other tray gets only the plain image.
    auto* button = dynamic_cast<TCButton*>(tray);
    if (!button) {
        SetImage(tray, images.normal);
        return;
    }
    // Every state takes the normal image first, then the hover state alone is given the "_e"
    // image.
    button->SetStateImages(images.normal);
    button->SetStateImage(images.over, TCButton::kOverTexture);
}

} // namespace

TCMiniGamePieceImages TCMiniGamePieceImages::ForKind(int kind)
{
    // Kind numbers are shown 1-based in two digits, so kind 0 gives "bonus0100", "bonus0100_e" and
    // "bonus0100_s".
    const std::string normal = Nubra::StrFormat("bonus%02d00", kind + 1);
    return {kind, normal, normal + "_e", normal + "_s"};
}

TCMiniGame::TCMiniGame(TCCandyWidget* parent, TCEngine* app) : TCDialog(parent, app) {}

void TCMiniGame::Build(pugi::xml_node uiRoot)
{
    FindDialogNode(uiRoot, "minigame");
    // The shorter of the two pools decides the slot count, because a slot needs both a tray and an
    // effect element; extra widgets in the longer pool stay unused.
    const size_t slots = std::min(trays_.size(), effects_.size());
    std::vector<float> widths;
    for (size_t slot = 0; slot < slots; ++slot)
        widths.push_back(float(trays_[slot]->width));
    // The model receives one width per slot, taken from that slot's tray.
    model_.SetSlots(std::move(widths));
    model_.SetPanelWidth(float(width));
    for (int kind = 0; kind < Model::kKindCount; ++kind) {
        const TCMiniGamePieceImages ids = TCMiniGamePieceImages::ForKind(kind);
        // The references are kept per kind so that LockImages can hold every piece image while the
        // dialog is shown.
        images_[size_t(kind)] = {FindTexture(ids.normal), FindTexture(ids.over), FindTexture(ids.glow)};
    }
    // Every pooled widget starts hidden; a tray is shown only when a piece is dealt into its slot.
    for (const auto* pool : {&trays_, &effects_, &coins_})
        for (TCCandyWidget* widget : *pool)
            widget->SetVisible(false);
}

void TCMiniGame::AddChild(const std::string& name, TCCandyWidget* child)
{
    // The base class registers the child first; the pools then take children in the order they are
    // added, and that order is the slot index.
    TCDialog::AddChild(name, child);
    if (name == "tray")
        trays_.push_back(child);
    else if (name == "effect_elem")
        effects_.push_back(child);
    else if (name == "coin_anim")
        coins_.push_back(child);
}

void TCMiniGame::AddRandomPiece()
{
    // A negative kind from the model means that no piece is dealt this time.
    const int kind = model_.ChooseKind(RandomFloat(0.0f, 1.0f));
    if (kind >= 0)
        AddPieceOfKind(kind, true, false);
}

void TCMiniGame::AddPieceOfKind(int kind, bool enabled, bool atFront)
{
    // Out-of-range kinds are ignored, which also keeps kChainEvents and the image ids in range.
    if (kind < 0 || kind >= Model::kKindCount)
        return;
    std::optional<Model::Piece> dropped;
    // Add can push an existing piece out through dropped, and it can return null when the new
    // piece gets no place.
    const Model::Piece* piece = model_.Add(kind, enabled, atFront, &dropped);
    // The model has freed the dropped piece's slot already, and may have handed it on.
    if (dropped)
        Silence(trays_[size_t(dropped->slot)]);
    if (!piece)
        return;
    const TCMiniGamePieceImages images = TCMiniGamePieceImages::ForKind(kind);
    TCCandyWidget* tray = trays_[size_t(piece->slot)];
    // The slot's tray may still be running an effect from its previous piece, so it is stopped
    // before it is reused.
    Silence(tray);
    SetPieceLook(tray, images);
    // This completes a request that EnablePiece recorded earlier. For example, EnablePiece(4) with
    // two pieces in the row stores 4; when the fourth piece is appended at the back, the row size
    // reaches 4 and that piece is enabled in the model and on its tray.
    if (!atFront && awaitedPiece_ == model_.GetPieces().size()) {
        awaitedPiece_ = 0;
        enabled = true;
        model_.SetEnabled(model_.GetPieces().size() - 1, true);
    }
    tray->SetDisabled(!enabled);
    // Pieces share one row height, kRowY; only x comes from the model.
    tray->Move(Round(piece->x), Round(Model::kRowY));
    TCCandyWidget* effect = effects_[size_t(piece->slot)];
    Silence(effect);
    // The effect element is given the kind's glow image but stays hidden until LeaveChain shows
    // it.
    SetImage(effect, images.glow);
    tray->Show();
}

void TCMiniGame::Clear()
{
    for (const Model::Piece& piece : model_.GetPieces())
        Remove(piece, kRemoveSilently);
    // Flights are dropped without LevelGoals().CountTask, so pieces still in the air are not
    // counted.
    for (const Flight& flight : flights_)
        Silence(trays_[size_t(flight.slot)]);
    flights_.clear();
    awaitedPiece_ = 0;
    model_.Clear();
    // Parameters stored by LoadLevel take effect only here, after the model has been emptied.
    model_.SetWeights(pending_.weights);
    model_.SetSpeed(pending_.speed);
}

void TCMiniGame::EnablePiece(int number)
{
    // Numbers are 1-based, so 0 and negative numbers are ignored.
    if (number < 1)
        return;
    const size_t index = size_t(number - 1);
    if (index >= model_.GetPieces().size()) {
        // The pieces of the serves still on their way come later.
        awaitedPiece_ = size_t(number);
        return;
    }
    model_.SetEnabled(index, true);
    // The model flag and the tray's disabled state are changed together; OnButtonClick checks the
    // model flag.
    trays_[size_t(model_.GetPieces()[index].slot)]->SetDisabled(false);
}

void TCMiniGame::EnableAllPieces()
{
    // A stale request is dropped, so a piece dealt later is not enabled by an earlier EnablePiece
    // call.
    awaitedPiece_ = 0;
    model_.DisableAll();
    for (const Model::Piece& piece : model_.GetPieces())
        trays_[size_t(piece.slot)]->SetDisabled(true);
}

void TCMiniGame::OnButtonClick(intptr_t id)
{
    // Clicks are ignored while the tutorial forbids running or while the blocking check answers
    // true.
    if (TutorialForbids(kTutorialActionRun) || (blocked_ && blocked_()))
        return;
    // The button id is matched by a linear search; trays that are not buttons never match.
    const auto tray = std::find_if(trays_.begin(), trays_.end(), [id](TCCandyWidget* widget) {
        auto* button = dynamic_cast<TCButton*>(widget);
        return button && button->GetId() == id;
    });
    // The tray's pool index is its slot, and FindSlot turns that slot into the piece's row index;
    // there is none when the slot holds no piece in the row, for example while its tray is still
    // flying.
    const std::optional<size_t> index = tray == trays_.end() ? std::nullopt : model_.FindSlot(int(tray - trays_.begin()));
    if (!index || !model_.GetPieces()[*index].enabled)
        return;
    // Effect elements up to and including the clicked piece are moved before Take removes the
    // piece from the row.
    PlaceEffects(*index + 1);
    // Take removes the piece from the model's row; Remove then runs the tray's "onclick" effect
    // and releases the slot.
    Remove(model_.Take(*index), kRemoveByClick);
    PlaySound("minigame_hit");
}

void TCMiniGame::Update()
{
    TCDialog::Update();
    // A tutorial can freeze the row, but flights already under way keep moving.
    if (!TutorialForbids(kTutorialActionBonusPieces))
        StepRow();
    UpdateFlights();
}

void TCMiniGame::OnShown()
{
    TCDialog::OnShown();
    // Images are locked while the dialog is shown; OnHidden unlocks them before the base class
    // handles hiding.
    LockImages(true);
}

void TCMiniGame::OnHidden()
{
    LockImages(false);
    TCDialog::OnHidden();
}

void TCMiniGame::StepRow()
{
    // The model advances by the frame time and returns a chain only when one has formed in this
    // step.
    const std::optional<Model::Chain> chain = model_.Step(gFrameTime);
    // Trays are moved to the model's positions before the chain is granted, so the chain's effects
    // start where its pieces stand.
    PlaceTrays();
    HideFinishedCoins();
    if (chain)
        GrantChain(*chain);
}

void TCMiniGame::PlaceTrays()
{
    for (const Model::Piece& piece : model_.GetPieces())
        trays_[size_t(piece.slot)]->Move(Round(piece.x), Round(Model::kRowY));
}

void TCMiniGame::PlaceEffects(size_t count)
{
    const auto& pieces = model_.GetPieces();
    for (size_t i = 0; i < std::min(count, pieces.size()); ++i)
        effects_[size_t(pieces[i].slot)]->Move(Round(pieces[i].x) - kEffectOffsetX, Round(Model::kRowY) - kEffectOffsetY);
}

void TCMiniGame::GrantChain(const Model::Chain& chain)
{
    // The chain's first piece is read before TakeChain removes it from the row.
    const Model::Piece& first = model_.GetPieces()[chain.first];
    if (applyBonus_)
        applyBonus_(chain.kind, chain.Strength());
    if (chain.kind == Model::kCoin)
        ShowCoin(chain.length * kCoinStepX / 2 + Round(first.x) - kCoinShiftX, Round(Model::kRowY) - kCoinShiftY);
    // Effect elements are moved for every piece up to the chain's end, so each chained piece's
    // effect sits on it.
    PlaceEffects(chain.first + size_t(chain.length));
    // Each piece taken out of the chain glows and either flies off or vanishes; Remove decides
    // whether its slot is released now.
    for (const Model::Piece& piece : model_.TakeChain(chain))
        Remove(piece, kRemoveByChain);
}

void TCMiniGame::ShowCoin(int x, int y)
{
    if (coins_.empty())
        return;
    // Coins are reused round-robin: with three coins, the fourth pop-up takes the first coin again
    // and restarts it.
    TCCandyWidget* coin = coins_[nextCoin_++ % coins_.size()];
    Silence(coin);
    coin->Move(x, y);
    coin->SetVisible(true);
    coin->RunEffect("onshow");
}

void TCMiniGame::HideFinishedCoins()
{
    for (TCCandyWidget* coin : coins_)
        if (coin->visible && !(coin->GetEffect() && coin->GetEffect()->IsRunning()))
            coin->SetVisible(false);
}

void TCMiniGame::Remove(const Model::Piece& piece, RemovalEvent event)
{
    TCCandyWidget* tray = trays_[size_t(piece.slot)];
    if (event == kRemoveSilently) {
        Silence(tray);
    } else if (event == kRemoveByClick) {
        Vanish(tray, "onclick");
    } else if (LeaveChain(piece)) {
        return;
    }
    model_.ReleaseSlot(piece.slot);
}

bool TCMiniGame::LeaveChain(const Model::Piece& piece)
{
    TCCandyWidget* tray = trays_[size_t(piece.slot)];
    // The tray runs "onchain" while its effect element is made visible and runs the event for the
    // piece's kind; if that event cannot run, the element is hidden again.
    tray->RunEffect("onchain");
    TCCandyWidget* effect = effects_[size_t(piece.slot)];
    effect->SetVisible(true);
    if (!effect->RunEffect(kChainEvents[piece.kind]))
        effect->SetVisible(false);
    // A kind the level still counts flies to the display and keeps its slot until it lands.
    if (LevelGoals().GetRemaining(piece.kind) > 0) {
        tray->RunEffect("fly_and_hide");
        // The flight starts from the tray's current position, so the path begins where the piece
        // stood in the row.
        flights_.push_back({piece.slot, piece.kind, {tray->x, tray->y}, FlightTarget(piece.kind)});
        return true;
    }
    Vanish(tray, "simple_hide");
    return false;
}

void TCMiniGame::UpdateFlights()
{
    // All flights advance by the same update step.
    const float step = UpdateStep();
    for (auto flight = flights_.begin(); flight != flights_.end();) {
        flight->elapsed += step;
        // The share is the elapsed time over the fly time, capped at 1; a fly time of zero or less
        // lands the flight at once. With a fly time of 0.5 and 0.2 elapsed, the share is 0.4 and
        // the tray stands 40% of the way along.
        const float share = gMatch3EffectFlyTime > 0.0f ? std::min(flight->elapsed / gMatch3EffectFlyTime, 1.0f) : 1.0f;
        TCCandyWidget* tray = trays_[size_t(flight->slot)];
        tray->Move(flight->from.x + Round(float(flight->to.x - flight->from.x) * share),
                   flight->from.y + Round(float(flight->to.y - flight->from.y) * share));
        if (share < 1.0f) {
            ++flight;
            continue;
        }
        Silence(tray);
        // The slot is freed and the flight erased before the kind is counted, and the kind is
        // copied because erase invalidates the iterator.
        model_.ReleaseSlot(flight->slot);
        const int kind = flight->kind;
        flight = flights_.erase(flight);
        // A kind is counted toward the level's tasks only when its flight lands.
        LevelGoals().CountTask(kind);
    }
}

Nubra::Point TCMiniGame::FlightTarget(int kind) const
{
    // Over the display's achievement entry of that kind when it has one.
    const TCCandyWidget* display = GetParent();
    // Each lookup depends on the one before it, so a missing parent, panel or entry leads to the
    // fallback.
    const TCCandyWidget* panel = display ? display->FindChild("achievments") : nullptr;
    const TCCandyWidget* entry = panel ? panel->FindChild(Nubra::StrFormat("achiev_%d", kind + 1)) : nullptr;
    if (!entry)
        return {Round(gMatch3PosX), 0};
    const Nubra::Point at = entry->GetAbsPos();
    const Nubra::Point origin = GetAbsPos();
    // The entry's absolute position is made relative to this dialog, because trays move in dialog
    // coordinates.
    return {at.x - origin.x, at.y - origin.y};
}

void TCMiniGame::LockImages(bool lock)
{
    for (auto& kind : images_)
        for (TCImageRef& image : kind)
            lock ? image.Lock() : image.Unlock();
}
