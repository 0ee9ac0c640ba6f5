/*
 * Gives every widget of the UI an effect-driven look: an optional effect, textures drawn through a
 * cached 2-D transform, and named children. Update advances the effect and its particles and marks
 * the transform stale down the tree. It then pushes the recomputed transform and its
 * screen-clipped bounds to every texture before ticking them. GetTransform composes the parent's
 * matrix with the widget's own, so any change to position, offset, scale or scale point must reach
 * InvalidateTransform. Show and Hide hand visibility to an "onshow" or "onhide" effect event when
 * one runs, else call SetVisible. SetVisible walks OnShown or OnHidden over the visible subtree to
 * lock or unlock texture frames.
 */
#include "engine/ui/TCCandyWidget.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EffectFile.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCParticleRegistry.h"
#include "engine/core/TCTexture.h"
#include "engine/core/XmlHelpers.h"
#include "framework/app/NubraAppBase.h"
#include "framework/graphics/Graphics.h"

namespace {

// The fixed screen that texture clip rectangles and screen clip rectangles are cut to.
const Nubra::Rect kScreen(0, 0, TCCandyWidget::kScreenWidth, TCCandyWidget::kScreenHeight);

} // namespace

// The flag is set directly rather than through SetVisible, so no OnHidden hook runs at
// construction.
TCCandyWidget::TCCandyWidget(TCCandyWidget* parent) : parent_(parent) { visible = false; }

TCCandyWidget::~TCCandyWidget()
{
    // The effect goes first: SetEffect bound it to this widget's fields and to childRecords_.
    effect_.reset();
    textures_.clear();
    RemoveAllWidgets(true, false);
}

void TCCandyWidget::LoadFromXml(pugi::xml_node node)
{
    // Attributes that are absent leave these zeros.
    int left = 0, top = 0, w = 0, h = 0;
    XmlGetInt(node, "x", left);
    XmlGetInt(node, "y", top);
    XmlGetInt(node, "width", w);
    XmlGetInt(node, "height", h);
    bool shown = false;
    // Visibility changes only when the attribute is present, and then through SetVisible and its
    // hooks.
    if (XmlGetBool(node, "visible", shown))
        SetVisible(shown);
    // Resize records layout_ and leaves the transform dirty, so the scale point and scale read
    // below take effect at the next GetTransform.
    Resize(left, top, w, h);

    // Both flags default to true before the optional attribute may override them.
    hasAlpha = true;
    XmlGetBool(node, "has_alpha", hasAlpha);
    mouseVisible = true;
    XmlGetBool(node, "mousevisible", mouseVisible);

    std::string effectName;
    XmlGetString(node, "effect", effectName);
    // An empty name leaves the widget without an effect.
    if (!effectName.empty())
        SetEffect(CreateEffect(effectName.c_str()));
    XmlGetInt(node, "scalepointx", scalePoint_.x);
    XmlGetInt(node, "scalepointy", scalePoint_.y);
    XmlGetFloat(node, "scale", scale_);
}

float TCCandyWidget::UpdateStep()
{
    // The period divided by 1000 gives seconds; for example, 10 gives 0.01, which is also the step
    // used when there is no application object.
    return Nubra::gNubraAppBase ? float(Nubra::gNubraAppBase->updatePeriod) / 1000.0f : 0.01f;
}

void TCCandyWidget::Update()
{
    const float dt = UpdateStep();
    if (effect_) {
        effect_->UpdateTimers(dt);
        UpdateParticlesOf(effect_.get(), dt);
        // The effect may have moved offset, scale or scale point through its bindings, so this
        // widget and every descendant recompute their transforms.
        InvalidateTransform();
    }
    Nubra::Widget::Update();
    // Textures get a new matrix and clip only when something invalidated them.
    if (transformDirty_ || boundsDirty_)
        PushTransformToTextures();
    for (auto& [id, texture] : textures_)
        texture->Update(dt);
    // Marked dirty on every update, since textures and effect may animate each frame.
    MarkDirty();
}

void TCCandyWidget::PushTransformToTextures()
{
    Nubra::Matrix3 matrix = GetTransform();
    Nubra::Rect bounds;
    // The draw offset is added to the translation column of a copy only, so the cached transform
    // and the children keep their own placement.
    if (drawOffset_.x != 0 || drawOffset_.y != 0) {
        matrix.m[0][2] += float(drawOffset_.x);
        matrix.m[1][2] += float(drawOffset_.y);
        bounds = GetBoundsFor(matrix);
    } else {
        bounds = GetBounds();
    }
    // For example, bounds (1000,700,100,100) become (1000,700,24,68) on the 1024x768 screen.
    bounds = bounds.Intersection(kScreen);
    for (auto& [id, texture] : textures_) {
        texture->SetTransform(matrix);
        texture->SetClipRect(bounds);
    }
}

void TCCandyWidget::Draw(Nubra::Graphics* g)
{
    // Textures are drawn over the base widget, and the effect's "render_ps" event draws last.
    Nubra::Widget::Draw(g);
    for (auto& [id, texture] : textures_)
        texture->DrawInRect(g);
    if (effect_) {
        // The graphics object is bound again on each draw, since the effect renders into whatever
        // it is given.
        effect_->SetBinding(kBindGraphics, g);
        effect_->RunEvent("render_ps");
    }
}

void TCCandyWidget::ClipToSelf(Nubra::Graphics* g) { g->clipRect = g->clipRect.Intersection(GetScreenClipRect()); }

void TCCandyWidget::SetVisible(bool shown)
{
    // This early return keeps OnShown and OnHidden paired: repeating a state fires neither.
    if (shown == visible)
        return;
    // A direct change of visibility ends any show or hide that an effect had in progress.
    hiding_ = false;
    showing_ = false;
    if (shown) {
        // Visibility is set before the walk, because Walk runs nothing for a widget that is not
        // visible in the tree.
        Nubra::Widget::SetVisible(true);
        Walk(&TCCandyWidget::OnShown);
    } else {
        // The walk runs before visibility is cleared, for the same reason.
        Walk(&TCCandyWidget::OnHidden);
        Nubra::Widget::SetVisible(false);
    }
}

void TCCandyWidget::Walk(void (TCCandyWidget::*hook)())
{
    // The parent_ chain decides this, so a widget under a hidden ancestor gets no hook.
    if (!IsVisibleInTree())
        return;
    (this->*hook)();
    // Hidden children are skipped, together with their whole subtrees.
    ForEachCandyChild([hook](TCCandyWidget* child) {
        if (child->visible)
            child->Walk(hook);
    });
}

bool TCCandyWidget::IsVisibleInTree() const
{
    // The walk follows parent_, the parent given at construction, up to the root.
    for (const TCCandyWidget* widget = this; widget; widget = widget->parent_)
        if (!widget->visible)
            return false;
    return true;
}

void TCCandyWidget::OnShown()
{
    // Locked here, unlocked in OnHidden, once for each real change of visibility.
    for (auto& [id, texture] : textures_)
        texture->LockFrames();
}

void TCCandyWidget::OnHidden()
{
    for (auto& [id, texture] : textures_)
        texture->UnlockFrames();
}

void TCCandyWidget::Show()
{
    // A Show repeated while the show effect runs is ignored.
    if (showing_)
        return;
    OnShow();
    // When the effect runs "onshow", the widget stays in the showing state and the effect decides
    // when it becomes visible.
    if (RunEffect("onshow")) {
        hiding_ = false;
        showing_ = true;
        return;
    }
    // With no effect, or no such event, the widget is shown at once.
    SetVisible(true);
}

void TCCandyWidget::Hide()
{
    // A Hide repeated while the hide effect runs is ignored.
    if (hiding_)
        return;
    OnHide();
    if (RunEffect("onhide")) {
        showing_ = false;
        hiding_ = true;
        return;
    }
    SetVisible(false);
}

void TCCandyWidget::ShowChildren()
{
    // Only named children, in name order, each through its own effect.
    for (auto& [name, child] : namedChildren_)
        child->Show();
}

void TCCandyWidget::HideChildren()
{
    for (auto& [name, child] : namedChildren_)
        child->Hide();
}

void TCCandyWidget::SetEffect(std::unique_ptr<TCEffect> effect)
{
    // Replacing the effect destroys the previous one; a null effect just removes it.
    effect_ = std::move(effect);
    if (!effect_)
        return;
    // These pointers reach into this widget and its child records, so they stay valid only as long
    // as the widget.
    effect_->SetBinding(kBindWidgetOffset, &offset_);
    effect_->SetBinding(kBindWidgetScalePoint, &scalePoint_);
    effect_->SetBinding(kBindWidget, this);
    effect_->SetBinding(kBindChildRecords, &childRecords_);
    effect_->SetTarget(this);
    effect_->SetParticleHost(true);
}

bool TCCandyWidget::RunEffect(const char* event) { return effect_ && effect_->RunEvent(event); }

void TCCandyWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    // layout_ keeps the last requested rectangle, which TCList reapplies after loading.
    layout_ = {newX, newY, newWidth, newHeight};
    Nubra::Widget::Resize(newX, newY, newWidth, newHeight);
    // x and y feed GetTransform, so this widget and every descendant go stale.
    InvalidateTransform();
}

// Moving keeps the size and goes through Resize, so layout_ and the transform follow.
void TCCandyWidget::Move(int newX, int newY) { Resize(newX, newY, width, height); }

void TCCandyWidget::MouseEnter()
{
    Nubra::Widget::MouseEnter();
    // The task is not owned here; it runs after the base widget has handled the event.
    if (enterTask_)
        enterTask_->Run();
}

void TCCandyWidget::MouseLeave()
{
    Nubra::Widget::MouseLeave();
    if (leaveTask_)
        leaveTask_->Run();
}

void TCCandyWidget::AddChild(const std::string& name, TCCandyWidget* child)
{
    // The record points into the child, so it is valid only while the child lives.
    childRecords_.push_back({&child->offset_, &child->scalePoint_, child});
    child->name_ = name;
    AddWidget(child);
    // emplace never replaces: for a duplicate name the first child stays in the map, and the later
    // one is still added and recorded, and ForEachCandyChild reaches it in its second pass.
    namedChildren_.emplace(name, child);
}

TCCandyWidget* TCCandyWidget::FindChild(const std::string& name) const
{
    // Only direct named children are searched.
    auto found = namedChildren_.find(name);
    return found == namedChildren_.end() ? nullptr : found->second;
}

TCCandyWidget* FindBelow(const TCCandyWidget* root, const std::string& name)
{
    if (!root)
        return nullptr;
    if (TCCandyWidget* child = root->FindChild(name))
        return child;
    // Past the root's own named children the search is depth first in widget order, and widgets
    // that are not TCCandyWidget are skipped.
    for (Nubra::Widget* widget : root->children)
        if (auto* child = dynamic_cast<TCCandyWidget*>(widget))
            if (TCCandyWidget* found = FindBelow(child, name))
                return found;
    return nullptr;
}

bool TCCandyWidget::IsNamedChild(const TCCandyWidget* child) const
{
    // A child counts as named only when the map holds that exact pointer under its name, so a
    // child that lost a duplicate name does not.
    auto found = namedChildren_.find(child->name_);
    return found != namedChildren_.end() && found->second == child;
}

void TCCandyWidget::AddTexture(int id, TCTexture* texture)
{
    if (!texture)
        return;
    // The multimap keeps several textures under one id, each new one after the ones already there.
    textures_.emplace(id, texture);
    // The new texture needs the transform pushed at the next update.
    transformDirty_ = true;
}

TCTexture* TCCandyWidget::GetTexture(int id, int index) const
{
    // index counts down along the textures with that id; for example, with three under id 5, index
    // 1 returns the second. A negative or too large index gives null.
    auto [first, last] = textures_.equal_range(id);
    for (; first != last; ++first, --index)
        if (index == 0)
            return first->second.get();
    return nullptr;
}

void TCCandyWidget::ClearTextures() { textures_.clear(); }

void TCCandyWidget::RestartTextures()
{
    for (auto& [id, texture] : textures_)
        texture->Restart();
}

bool TCCandyWidget::IsAnyTexturePlaying() const
{
    return std::any_of(textures_.begin(), textures_.end(), [](const auto& entry) { return entry.second->IsPlaying(); });
}

void TCCandyWidget::ResetTextureFrames()
{
    for (auto& [id, texture] : textures_)
        texture->SetFrame(0);
}

void TCCandyWidget::SetDrawOffset(int x, int y)
{
    // Each descendant gets the same offset, replacing its own.
    drawOffset_ = {x, y};
    ForEachCandyChild([x, y](TCCandyWidget* child) { child->SetDrawOffset(x, y); });
    InvalidateTransform();
}

void TCCandyWidget::InvalidateTransform()
{
    transformDirty_ = true;
    boundsDirty_ = true;
    // Recursive, because each child's matrix is built from its parent's.
    ForEachCandyChild([](TCCandyWidget* child) { child->InvalidateTransform(); });
}

const Nubra::Matrix3& TCCandyWidget::GetTransform()
{
    if (!transformDirty_)
        return transform_;
    // The scale point is in the widget's own pixels: scaling or turning about it leaves the
    // position alone, so a scaled widget stays where it was laid out.
    Nubra::Transform2D local;
    // Example: with scale point (10,10), scale 2, x 100 and y 50, the point (10,10) maps to
    // (110,60), while the corner (0,0) maps to (90,40).
    local.Translate(float(-scalePoint_.x), float(-scalePoint_.y));
    local.RotateDeg(rotation_);
    local.Scale(scale_, scale_);
    local.Translate(float(x + offset_.x + scalePoint_.x), float(y + offset_.y + scalePoint_.y));
    // The parent recomputes first if it is stale, so the whole chain to the root is brought up to
    // date.
    transform_ = parent_ ? parent_->GetTransform() * local.GetMatrix() : local.GetMatrix();
    transformDirty_ = false;
    return transform_;
}

const Nubra::Rect& TCCandyWidget::GetBounds()
{
    if (boundsDirty_) {
        // Cached until InvalidateTransform marks it stale.
        bounds_ = GetBoundsFor(GetTransform());
        boundsDirty_ = false;
    }
    return bounds_;
}

Nubra::Rect TCCandyWidget::GetBoundsFor(const Nubra::Matrix3& matrix)
{
    // The widget's own four corners. In the example above, a 20x20 widget gives the box
    // (90,40,40,40).
    const float cornerX[4] = {0.0f, float(width), 0.0f, float(width)};
    const float cornerY[4] = {0.0f, 0.0f, float(height), float(height)};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float in[3] = {cornerX[i], cornerY[i], 1.0f};
        float out[3];
        matrix.Multiply(in, out);
        // The first corner seeds both the minimum and the maximum, so the zero start values never
        // count.
        minX = i == 0 ? out[0] : std::min(minX, out[0]);
        maxX = i == 0 ? out[0] : std::max(maxX, out[0]);
        minY = i == 0 ? out[1] : std::min(minY, out[1]);
        maxY = i == 0 ? out[1] : std::max(maxY, out[1]);
    }
    const Nubra::Rect rect(int(std::trunc(minX)), int(std::trunc(minY)), int(std::trunc(maxX - minX)), int(std::trunc(maxY - minY)));
    // Cut to the parent's bounds, so a child lying outside its parent gets an empty or partial
    // rectangle.
    return parent_ ? rect.Intersection(parent_->GetBounds()) : rect;
}

Nubra::Rect TCCandyWidget::GetScreenClipRect(const Nubra::Rect* rect)
{
    return (rect ? *rect : GetBounds()).Intersection(kScreen);
}

float TCCandyWidget::GetEffectiveAlpha() const
{
    float result = 1.0f;
    // For example, 0.5 under a parent at 0.5 gives 0.25.
    for (const TCCandyWidget* widget = this; widget; widget = widget->parent_)
        result *= widget->alpha_;
    return result;
}
