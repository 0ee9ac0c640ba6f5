/*
 * A drawable piece of an object. Its constructor points one effect slot at the part's own offset,
 * scale, alpha, visibility and colours, so effects drive the part by writing those members.
 * LoadFromXml reads placement, fonts, a skin exchange table and depth data, then creates the
 * effect and the animation controller. Each frame Update moves the bound origin, ticks the effect
 * and advances the clip, asking the owner to schedule the next animation on a cue or a stop. Draw
 * layers ghosts, frame, highlight, progress bar, effect particles and text.
 */
#include "game/sim/TCItemPart.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ContentFaults.h"
#include "engine/core/EffectFile.h"
#include "engine/core/GameClock.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCParticleRegistry.h"
#include "engine/core/TCEngine.h"
#include "engine/core/XmlHelpers.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/text/Font.h"
#include "game/sim/TCItem.h"

namespace {

enum PartBinding { kBindOrigin = 264, kBindClipWidth = 265, kBindMirror = 266 };

// How much lighter a highlighted part is drawn.
constexpr int kHighlightAlpha = 50;

Nubra::Color FromRgba(uint32_t rgba)
{
    // The colour is packed with red in the top byte and alpha in the lowest.
    return Nubra::Color(int(rgba >> 24), int((rgba >> 16) & 0xFF), int((rgba >> 8) & 0xFF), int(rgba & 0xFF));
}

// No font is found before the engine exists.
Nubra::Font* FindFont(const std::string& name) { return gTCEngine ? gTCEngine->GetFont(name) : nullptr; }

} // namespace

TCItemPart::TCItemPart(TCItem& owner) : owner_(owner)
{
    // Slot fields hold addresses of this part's members; a copy would leave them pointing at the
    // original, so copying is deleted.
    EffectPartSlot& slot = ownBlock_.slot[0];
    slot.offset = &effectOffset_;
    slot.scale = &scale_;
    slot.scalePoint = &scalePoint_;
    slot.alpha = &alpha_;
    slot.visible = &visible_;
    slot.checkmark = &checkmark_;
    slot.colour1 = &textColour_;
    slot.colour2 = &shadowColour_;
    ownBlock_.count = 1;
    owner_.BindPart(slot);
}

TCItemPart::~TCItemPart()
{
    if (animation_)
        animation_->Unload();
}

bool TCItemPart::IsOwnerVisible() const { return owner_.IsVisible(); }

bool TCItemPart::IsShown() const { return visible_ && owner_.IsVisible(); }

bool TCItemPart::IsOwnerHighlighted() const { return owner_.IsMouseOver(); }

void TCItemPart::LoadFromXml(pugi::xml_node node)
{
    std::string effect;
    XmlGetString(node, "name", name_);
    XmlGetString(node, "effect", effect);
    std::string font, subFont;
    // The part counts as showing text when reading "font" succeeds, even if the font itself is not
    // found.
    showsText_ = XmlGetString(node, "font", font);
    if (showsText_)
        font_ = FindFont(font);
    if (XmlGetString(node, "sub_font", subFont))
        subFont_ = FindFont(subFont);
    XmlGetInt(node, "offs_x", offset_.x);
    XmlGetInt(node, "offs_y", offset_.y);
    XmlGetInt(node, "scale_point_x", scalePoint_.x);
    XmlGetInt(node, "scale_point_y", scalePoint_.y);
    int mirror = 0;
    XmlGetInt(node, "mirror", mirror);
    mirror_ = mirror != 0;
    std::string orient;
    // Orient is read after "mirror" and overrides it: "mleft" mirrors and keeps "left", while
    // "left" clears the mirror.
    if (XmlGetString(node, "orient", orient) && !orient.empty())
        SetOrient(orient, false);
    for (pugi::xml_node exchange : node.children("exchange_skin")) {
        std::string from, to;
        XmlGetString(exchange, "from", from);
        XmlGetString(exchange, "to", to);
        exchange_[from] = to;
    }
    XmlGetBool(node, "zover", zOver_);
    // A part drawn over everything keeps an empty z parent and a zero floor line.
    if (!zOver_) {
        XmlGetString(node, "parent_z", zParent_);
        for (int i = 0; i < 3; ++i) {
            const std::string index = std::to_string(i);
            XmlGetInt(node, ("order" + index + "_x").c_str(), floor_[i].x);
            XmlGetInt(node, ("order" + index + "_y").c_str(), floor_[i].y);
        }
    }
    checkmark_ = name_ == "checkmark";
    LoadEffect(effect);
    // The animation is read last, after showsText_ is known, because its missing-file warning
    // depends on that flag.
    LoadAnimation();
}

void TCItemPart::LoadEffect(const std::string& name)
{
    // Any earlier effect goes first, so an empty or unknown name leaves the part with no effect.
    effect_.reset();
    if (name.empty())
        return;
    effect_ = CreateEffect(name.c_str());
    if (!effect_)
        return;
    effect_->SetBinding(kBindTargetBlock, &ownBlock_);
    effect_->SetBinding(kBindVisibleFlag, &visible_);
    BindPlacement(*effect_);
    effect_->SetTarget(this);
    effect_->SetParticleHost(true);
    // "oncreate" runs only after every binding is set, so the event can already write the part's
    // slot, visibility and placement.
    effect_->RunEvent("oncreate");
}

void TCItemPart::LoadAnimation()
{
    animation_ = std::make_unique<TCAnimController>(static_cast<TCAnimOwner*>(this));
    if (animation_->LoadAnm(name_.c_str()))
        return;
    animation_.reset();
    // A part that shows text needs no clips; any other would stay unseen.
    const std::string file = "anm\\" + name_ + ".anm";
    if (!showsText_ && WhyUnusable(file, "an animation") == "missing")
        WarnOptionalFile(file, "missing");
}

void TCItemPart::SetSkin(const std::string& skin)
{
    const auto exchanged = exchange_.find(skin);
    // With an exchange from "red" to "blue", SetSkin("red") stores "blue"; a skin with no entry is
    // stored as given.
    skin_ = exchanged != exchange_.end() ? exchanged->second : skin;
}

bool TCItemPart::HasSkin(const std::string& skin) const
{
    const auto exchanged = exchange_.find(skin);
    // Only the prefix of name plus skin is tested, so a clip of any orientation or animation in
    // that skin counts.
    return animation_ && animation_->HasClipStartingWith(name_ + (exchanged != exchange_.end() ? exchanged->second : skin));
}

void TCItemPart::SetOrient(const std::string& orient, bool replay)
{
    if (orient.empty())
        return;
    mirror_ = orient[0] == 'm';
    orient_ = mirror_ ? orient.substr(1) : orient;
    // The replay keeps the clip's position and reuses the recorded animation, so only the
    // orientation in the clip name changes.
    if (replay && animation_ && animation_->GetCurrentClip())
        animation_->Play(ClipName(clip_).c_str(), true);
}

std::string TCItemPart::ClipName(const std::string& animation) const
{
    // Name "cook", skin "red", orientation "left" and animation "idle" make "cookredleftidle"; a
    // check mark would make "checkmarkredidle".
    return name_ + skin_ + (checkmark_ ? std::string() : orient_) + animation;
}

bool TCItemPart::PlayAnimation(const std::string& name, bool keepPosition)
{
    if (!animation_ || name.empty())
        return false;
    // The animation is recorded even when Play fails, so a later orientation change asks for it
    // again.
    clip_ = name;
    return animation_->Play(ClipName(name).c_str(), keepPosition);
}

void TCItemPart::PlayLooped(const std::string& name)
{
    if (!animation_)
        return;
    clip_ = name;
    animation_->SelectClip(ClipName(name).c_str());
}

void TCItemPart::SetText(const std::wstring& text, uint32_t colour, uint32_t shadowColour)
{
    text_ = text;
    textColour_ = colour;
    shadowColour_ = shadowColour;
}

void TCItemPart::SetVisible(bool visible)
{
    const char* event = visible ? "onshow" : "onhide";
    // When the effect scripts the event, visibility is left to it through the bound flag;
    // otherwise the flag is set at once.
    if (effect_ && effect_->HasEvent(event))
        effect_->RunEvent(event);
    else
        SetEffectVisible(visible);
}

bool TCItemPart::RunEvent(const char* name) { return effect_ && effect_->RunEvent(name); }

void TCItemPart::BindPlacement(TCEffect& effect)
{
    effect.SetBinding(kBindOrigin, &origin_);
    effect.SetBinding(kBindClipWidth, &clipWidth_);
    effect.SetBinding(kBindMirror, &mirror_);
}

void TCItemPart::Update()
{
    if (!IsShown())
        return;
    // The origin is recomputed each shown frame for effects bound through BindPlacement; a hidden
    // part's timers, particles and clip stand still.
    origin_ = owner_.GetScreenPoint(offset_);
    if (effect_) {
        effect_->UpdateTimers(gFrameTime);
        UpdateParticlesOf(effect_.get(), gFrameTime);
    }
    if (!animation_)
        return;
    bool cueReached = false;
    animation_->Update(&cueReached);
    const AnmClip* clip = animation_->GetCurrentClip();
    clipWidth_ = clip ? clip->width : 0;
    if (cueReached)
        owner_.ScheduleAnimation(this, clip_);
}

void TCItemPart::OnAnimationStopped() { owner_.ScheduleAnimation(this, clip_); }

float TCItemPart::GetClipDuration() const { return animation_ ? animation_->GetClipDuration() : 0.0f; }

void TCItemPart::ReleaseClipImages()
{
    // Ghosts point into the images.
    trail_.clear();
    if (animation_)
        animation_->ReleaseImages();
}

void TCItemPart::LoadClipImages()
{
    if (animation_)
        animation_->LoadImages(name_ + skin_ + (checkmark_ ? std::string() : orient_));
}

void TCItemPart::AddTrailEntry()
{
    const AnmFrame* frame = animation_ ? animation_->GetCurrentFrame() : nullptr;
    Nubra::MemoryImage* sheet = animation_ ? animation_->GetCurrentImage() : nullptr;
    // A ghost records the scaled outline where the frame is drawn now, so it stays there as the
    // part moves on.
    if (frame && sheet && IsShown())
        trail_.push_back({sheet, {frame->srcX, frame->srcY, frame->width, frame->height}, GetOutline(), mirror_,
                          kTrailLife});
}

void TCItemPart::AgeTrail(float amount)
{
    for (TrailEntry& entry : trail_)
        entry.life -= amount;
    // With a life of 70, aging by 10 per call removes a ghost after seven calls.
    std::erase_if(trail_, [](const TrailEntry& entry) { return entry.life <= 0.0f; });
}

void TCItemPart::DrawTrail(Nubra::Graphics& graphics) const
{
    for (const TrailEntry& entry : trail_) {
        graphics.PushState();
        graphics.SetColorizeImages(true);
        // Half as strong as the part at most, fading with the ghost's life.
        graphics.SetColor(Nubra::Color(255, 255, 255, int(alpha_ * 127.0f * entry.life / kTrailLife)));
        graphics.DrawImageMirror(entry.sheet, entry.at, entry.source, entry.mirror);
        graphics.PopState();
    }
}

Nubra::Rect TCItemPart::FrameRect() const
{
    const AnmFrame* frame = animation_ ? animation_->GetCurrentFrame() : nullptr;
    // The part's offset plus the effect's offset, placed through the owner, anchors the frame;
    // without a frame the rectangle is empty at that point.
    const Nubra::Point at = owner_.GetScreenPoint({offset_.x + effectOffset_.x, offset_.y + effectOffset_.y});
    if (!frame)
        return {at.x, at.y, 0, 0};
    const AnmClip* clip = animation_->GetCurrentClip();
    // A mirrored frame is placed from the clip's right edge: clip width 100, frame offset 10 and
    // width 30 give 60.
    const int placeX = mirror_ ? clip->width - frame->offsetX - frame->width : frame->offsetX;
    return {at.x + placeX, at.y + frame->offsetY, frame->width, frame->height};
}

Nubra::Rect TCItemPart::GetOutline() const
{
    const Nubra::Rect frame = FrameRect();
    if (scale_ == 1.0f)
        return frame;
    // Scaled about the scale point, which lies in the frame's own pixels.
    const float pivotX = float(frame.x + scalePoint_.x), pivotY = float(frame.y + scalePoint_.y);
    // Frame x 100, scale point x 20 and scale 2 put the pivot at 120 and the left edge at 80, and
    // double the width, so the pivot pixel stays put.
    return {int(pivotX - float(scalePoint_.x) * scale_), int(pivotY - float(scalePoint_.y) * scale_),
            int(float(frame.width) * scale_), int(float(frame.height) * scale_)};
}

void TCItemPart::Draw(Nubra::Graphics& graphics, bool highlight)
{
    if (!IsShown())
        return;
    // Painted bottom to top: ghosts, frame, highlight, bar, the effect's particles, then text.
    DrawTrail(graphics);
    DrawFrame(graphics, Nubra::DRAWMODE_NORMAL, int(alpha_ * 255.0f));
    // The additive pass lights every pixel the picture touches, whatever its own cover: a
    // faded part (a faint stain) would shine, so only a part at full strength is lit.
    if (highlight && alpha_ >= 1.0f)
        DrawFrame(graphics, Nubra::DRAWMODE_ADDITIVE, kHighlightAlpha);
    if (progress_ >= 0.0f)
        DrawProgress(graphics);
    if (effect_) {
        // Graphics is bound only for the render event, so the effect holds no drawing target
        // between frames.
        effect_->SetBinding(kBindGraphics, &graphics);
        effect_->RunEvent("render_ps");
        effect_->RemoveBinding(kBindGraphics);
    }
    if (!text_.empty())
        DrawText(graphics);
}

void TCItemPart::DrawFrame(Nubra::Graphics& graphics, int drawMode, int alpha) const
{
    const AnmFrame* frame = animation_ ? animation_->GetCurrentFrame() : nullptr;
    Nubra::MemoryImage* sheet = animation_ ? animation_->GetCurrentImage() : nullptr;
    if (!frame || !sheet)
        return;
    graphics.PushState();
    graphics.SetColorizeImages(true);
    graphics.SetDrawMode(drawMode);
    graphics.SetColor(Nubra::Color(255, 255, 255, alpha));
    graphics.DrawImageMirror(sheet, GetOutline(), {frame->srcX, frame->srcY, frame->width, frame->height}, mirror_);
    graphics.PopState();
}

void TCItemPart::DrawProgress(Nubra::Graphics& graphics) const
{
    constexpr int kHeight = 4;
    const Nubra::Rect frame = GetOutline();
    // An 80-pixel frame gives an inset of 10 and a 60-pixel bar, which progress 0.5 fills to 30. A
    // frame under 3 pixels wide gets no bar.
    const int inset = std::max(1, frame.width / 8);
    const int width = frame.width - 2 * inset;
    if (width < 1)
        return;
    // The bar is 4 pixels tall and sits one pixel above the frame's bottom edge.
    const int top = frame.y + frame.height - kHeight - 1;
    const int done = int(std::lround(std::clamp(progress_, 0.0f, 1.0f) * float(width)));
    const Nubra::Color saved = graphics.GetColor();
    graphics.SetColor(Nubra::Color(60, 40, 20, int(alpha_ * 170.0f)));
    graphics.FillRect(frame.x + inset, top, width, kHeight);
    graphics.SetColor(Nubra::Color(110, 200, 60, int(alpha_ * 255.0f)));
    graphics.FillRect(frame.x + inset, top, done, kHeight);
    graphics.SetColor(saved);
}

void TCItemPart::DrawText(Nubra::Graphics& graphics) const
{
    const Nubra::Rect at = FrameRect();
    int top = at.y;
    // The first line in the part's font, the lines below it in its sub font when it has one.
    Nubra::Font* font = font_;
    // Nothing is drawn without a font. Because the loop runs while start is at most the length, a
    // trailing newline yields one more empty line.
    for (size_t start = 0; start <= text_.size() && font;) {
        const size_t end = std::min(text_.find(L'\n', start), text_.size());
        DrawTextLine(graphics, *font, {at.x, top}, text_.substr(start, end - start));
        // Each line moves down by the height of the font that drew it.
        top += font->GetHeight();
        start = end + 1;
        font = subFont_ ? subFont_ : font_;
    }
}

void TCItemPart::DrawTextLine(Nubra::Graphics& graphics, Nubra::Font& font, Nubra::Point at,
                              const std::wstring& line) const
{
    // Lines are placed by their top, but the font draws from its baseline.
    const int baseline = at.y + font.GetAscent();
    // The shadow, one pixel right and down, is drawn first so the text covers it.
    if (shadowColour_ & 0xFF)
        font.DrawString(&graphics, at.x + 1, baseline + 1, line, FromRgba(shadowColour_), graphics.clipRect);
    font.DrawString(&graphics, at.x, baseline, line, FromRgba(textColour_), graphics.clipRect);
}
