/*
 * Routes mouse, keyboard and application-focus input to the widgets of the tree rooted at the
 * manager, and tracks which widget is hovered, pressed and focused. Every pointer event finds its
 * target through GetWidgetAt, whose HitTest walks the children top-most first and applies each
 * widget's flag bits. Base-modal layers form a stack: each push saves the previous modal widget,
 * focus and below-modal bits, and SetBaseModal takes hover, press and focus away from widgets that
 * fall beneath. UpdateFrame and DrawScreen start each pass from InitModalFlags, and DrawScreen
 * finishes by drawing the deferred overlays in rising priority.
 */
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

#include "framework/app/NubraAppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/SectionProfiler.h"
#include "framework/widgets/Widget.h"

namespace Nubra {
namespace {

// Compared both with KeyChar characters and with KeyDown/KeyUp codes, so Tab has the same value in
// both.
constexpr int kKeyTab = 9;
constexpr int kKeyControl = 17;

// Maps the click convention to one mask bit: 3 gives middle, any negative count right, everything
// else (0 included) left; e.g. -2 gives kRightButton and 2 gives kLeftButton.
uint32_t ButtonBitOf(int clicks)
{
    if (clicks == 3)
        return WidgetManager::kMiddleButton;
    return clicks < 0 ? WidgetManager::kRightButton : WidgetManager::kLeftButton;
}

// Subtracts the widget's absolute origin; e.g. a widget at (100, 50) gets the screen point (130,
// 60) as (30, 10).
Point LocalPoint(const Widget* widget, int screenX, int screenY)
{
    const Point origin = widget->GetAbsPos();
    return Point(screenX - origin.x, screenY - origin.y);
}

// Half-open on both axes: for x 10 and width 5 the columns 10 through 14 are inside and 15 is not.
bool RectContains(const Rect& rect, int pointX, int pointY)
{
    return pointX >= rect.x && pointX < rect.x + rect.width && pointY >= rect.y && pointY < rect.y + rect.height;
}

// The hit test: top-most first, depth first. Everything met after the base-modal widget lies
// beneath it and gets the below-modal bits.
class HitTest {
public:
    HitTest(const Widget* baseModal, const FlagsMod& belowModalMod) : baseModal_(baseModal), belowMod_(belowModalMod) {}

    // `found` is set when the point fell inside a widget that takes the mouse, even one that
    // let the point through: the containers above it then look no further.
    Widget* Search(const WidgetContainer* container, int pointX, int pointY, uint32_t flags, bool& found, Point& local)
    {
        // Children are stored bottom first, so walking in reverse visits the top-most first.
        for (auto at = container->children.rbegin(); at != container->children.rend(); ++at) {
            Widget* child = *at;
            // A child's flags are its parent's flags passed through its own mod, then through the
            // below-modal mod once the walk has passed the base-modal widget.
            uint32_t childFlags = child->widgetFlagsMod.Apply(flags);
            if (belowModal_)
                childFlags = belowMod_.Apply(childFlags);
            // A hidden child, or one that refuses the mouse, is skipped together with its whole
            // subtree.
            if ((childFlags & kWidgetAllowMouse) && child->visible) {
                const int childX = pointX - child->x;
                const int childY = pointY - child->y;
                bool foundInside = false;
                // Descendants lie above their parent, so they are searched first, with the point
                // moved into the child's frame. A descendant that caught the point but let it
                // through yields null with foundInside set, and the point goes no further.
                if (Widget* hit = Search(child, childX, childY, childFlags, foundInside, local); hit || foundInside) {
                    found = true;
                    return hit;
                }
                // The inset rectangle is tested against the point in the parent's frame. When the
                // pixel is not visible, `found` is set but the loop goes on to siblings beneath;
                // only the enclosing containers stop.
                if (child->mouseVisible && RectContains(child->GetInsetRect(), pointX, pointY)) {
                    found = true;
                    if (child->IsPointVisible(childX, childY)) {
                        local = Point(childX, childY);
                        return child;
                    }
                }
            }
            // Checked after the child's own search, so the base-modal widget and its subtree keep
            // the above bits. belowModal_ is never reset, so every widget met later, in any
            // enclosing container, gets the below bits.
            if (child == baseModal_)
                belowModal_ = true;
        }
        return nullptr;
    }

private:
    const Widget* baseModal_;
    FlagsMod belowMod_;
    bool belowModal_ = false;
};

} // namespace

// The root is its own manager, which lets SetFocus and MousePosition accept a widget by comparing
// its manager with this.
WidgetManager::WidgetManager(NubraAppBase* application) : app(application) { manager = this; }

// Non-recursive and non-deleting: only the top-level children are detached.
WidgetManager::~WidgetManager() { RemoveAllWidgets(false, false); }

// While the application lacks focus, lostFocusMod is applied to the default flags.
uint32_t WidgetManager::GetWidgetFlags() const
{
    return hasFocus ? defaultWidgetFlags : lostFocusMod.Apply(defaultWidgetFlags);
}

void WidgetManager::InitModalFlags(ModalFlags& flags) const
{
    // With a base-modal widget, a pass starts beneath it; DrawScreen switches to the above bits
    // once its walk reaches that widget.
    flags.isAbove = baseModalWidget == nullptr;
    flags.aboveFlags = GetWidgetFlags();
    flags.belowFlags = belowModalMod.Apply(flags.aboveFlags);
}

// A null widget only clears the layer. Otherwise, hover, press and focus are taken from widgets
// beneath, but only when belowMod removes the matching bit.
void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowMod)
{
    baseModalWidget = widget;
    belowModalMod = belowMod;
    if (!widget)
        return;
    if (belowMod.removeFlags & kWidgetAllowMouse) {
        if (hoveredWidget && IsBelow(hoveredWidget, widget)) {
            // Cleared before the callback, so a handler that re-enters the manager sees no hovered
            // widget.
            Widget* left = std::exchange(hoveredWidget, nullptr);
            LeaveWidget(left);
        }
        if (pressedWidget && IsBelow(pressedWidget, widget)) {
            Widget* released = std::exchange(pressedWidget, nullptr);
            // The pressed widget gets one MouseUp for each button it held, at the last mouse
            // position.
            ReleaseButtons(released, std::exchange(pressedButtonMask, 0u));
        }
    }
    if ((belowMod.removeFlags & kWidgetAllowFocus) && focusWidget && IsBelow(focusWidget, widget))
        std::exchange(focusWidget, nullptr)->LostFocus();
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagsMod& belowMod)
{
    // The record keeps the widget, so EndLayer can find this layer again, plus the state to
    // restore when the layer ends.
    baseModalStack.push_back({widget, baseModalWidget, focusWidget, belowModalMod});
    SetBaseModal(widget, belowMod);
    // The hovered widget may now be blocked, or a different widget may lie under the still mouse.
    RehupMouse();
}

void WidgetManager::AddBaseModal(Widget* widget) { AddBaseModal(widget, defaultBelowModalMod); }

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    EndLayer(widget);
    // What the layer held off may lie under a mouse that will not move again soon.
    RehupMouse();
}

void WidgetManager::EndLayer(Widget* widget)
{
    // Searched from the top, so when a widget owns several layers the newest one ends first. A
    // widget without a layer is ignored.
    auto top = std::find_if(baseModalStack.rbegin(), baseModalStack.rend(),
                            [widget](const BaseModalRecord& record) { return record.widget == widget; });
    if (top == baseModalStack.rend())
        return;
    if (top == baseModalStack.rbegin()) {
        PopBaseModal();
        // A null restored means the layer beneath lost its widget meanwhile: end it too.
        while (!baseModalWidget && !baseModalStack.empty())
            PopBaseModal();
        return;
    }
    // A layer ended out of order (an older modal widget hidden first): the layer above now
    // restores what this one would have, so closing it does not revive this widget's block.
    auto record = std::prev(top.base());
    // top.base() points just past the matching record in forward order, hence std::prev. A layer
    // above must exist, because top is not the newest. Example: with stack [A, B], ending A copies
    // A's saved state into B. Popping B later then restores the state from before A.
    auto above = std::next(record);
    above->savedBaseModal = record->savedBaseModal;
    above->savedFocus = record->savedFocus;
    above->savedBelowMod = record->savedBelowMod;
    baseModalStack.erase(record);
}

void WidgetManager::PopBaseModal()
{
    // Copied before pop_back, which destroys the element. The stack must not be empty.
    const BaseModalRecord record = baseModalStack.back();
    baseModalStack.pop_back();
    // Setting the saved layer again also takes hover, press and focus from widgets beneath it.
    SetBaseModal(record.savedBaseModal, record.savedBelowMod);
    // Saved focus returns only when nothing holds focus now, so a widget that took focus meanwhile
    // keeps it.
    if (!focusWidget && record.savedFocus)
        SetFocus(record.savedFocus);
}

bool WidgetManager::MouseMove(int mouseX, int mouseY)
{
    NoteInput();
    // While any button is held on the pressed widget, movement is a drag.
    if (pressedButtonMask)
        return MouseDrag(mouseX, mouseY);
    mouseIn = true;
    MousePosition(mouseX, mouseY);
    return true;
}

bool WidgetManager::MouseDrag(int mouseX, int mouseY)
{
    NoteInput();
    mouseIn = true;
    lastMouseX = mouseX;
    lastMouseY = mouseY;
    // During a drag only the pressed widget may stay hovered.
    if (hoveredWidget && hoveredWidget != pressedWidget)
        LeaveWidget(std::exchange(hoveredWidget, nullptr));
    Widget* dragged = pressedWidget;
    if (!dragged)
        return true;
    const Point local = LocalPoint(dragged, mouseX, mouseY);
    dragged->MouseDrag(local.x, local.y);
    // Hovered exactly while the pointer is over the pressed widget.
    Widget* under = GetWidgetAt(mouseX, mouseY);
    // pressedWidget is checked again because the drag handler may have changed it.
    if (pressedWidget && under == pressedWidget) {
        if (!hoveredWidget) {
            hoveredWidget = under;
            EnterWidget(under);
        }
    } else if (hoveredWidget) {
        LeaveWidget(std::exchange(hoveredWidget, nullptr));
    }
    return true;
}

bool WidgetManager::MouseDown(int mouseX, int mouseY, int clicks)
{
    NoteInput();
    const uint32_t button = ButtonBitOf(clicks);
    // The held mask records every press, even one that lands on no widget.
    heldButtonMask |= button;
    MousePosition(mouseX, mouseY);
    if (popupWidget && !popupWidget->Contains(mouseX, mouseY)) {
        // Cleared before RemoveWidget, so code run by the removal no longer sees a popup.
        Widget* popup = std::exchange(popupWidget, nullptr);
        if (popup->parent)
            popup->parent->RemoveWidget(popup);
    }
    // e.g. clicks -1 gives -1, 3 gives 2, and 1 or 2 give 1.
    lastDownButton = clicks < 0 ? -1 : (clicks == 3 ? 2 : 1);
    // A widget that is already pressed captures further buttons, wherever the pointer is.
    Widget* target = pressedWidget ? pressedWidget : GetWidgetAt(mouseX, mouseY);
    // A press on no widget holds nothing: it must not hold up hover tracking until released.
    if (!target)
        return true;
    pressedButtonMask |= button;
    pressedWidget = target;
    // Focus moves before MouseDown is sent, so the handler already has the keyboard.
    if (target->WantsFocus())
        SetFocus(target);
    target->isDown = true;
    const Point local = LocalPoint(target, mouseX, mouseY);
    target->MouseDown(local.x, local.y, clicks);
    return true;
}

bool WidgetManager::MouseUp(int mouseX, int mouseY, int clicks)
{
    NoteInput();
    const uint32_t button = ButtonBitOf(clicks);
    heldButtonMask &= ~button;
    // A release counts only for a button held on the pressed widget. Example: left and right down
    // on W, right released: the mask goes from 3 to 1, W stays pressed and down, and still gets
    // this MouseUp.
    if (pressedWidget && (pressedButtonMask & button)) {
        Widget* released = pressedWidget;
        pressedButtonMask &= ~button;
        // Still down while another button holds it.
        if (!pressedButtonMask) {
            pressedWidget = nullptr;
            released->isDown = false;
        }
        const Point local = LocalPoint(released, mouseX, mouseY);
        released->MouseUp(local.x, local.y, clicks);
    }
    // Run after the release, so hover tracking catches up once capture ends.
    MousePosition(mouseX, mouseY);
    return true;
}

bool WidgetManager::MouseExit(int /*mouseX*/, int /*mouseY*/)
{
    NoteInput();
    mouseIn = false;
    // A press in progress is kept; only hover ends.
    if (hoveredWidget)
        LeaveWidget(std::exchange(hoveredWidget, nullptr));
    return true;
}

bool WidgetManager::MouseWheel(int delta)
{
    NoteInput();
    // The wheel goes to the focus widget, not to the widget under the pointer.
    if (focusWidget)
        focusWidget->MouseWheel(delta);
    return true;
}

bool WidgetManager::KeyChar(char16_t character)
{
    NoteInput();
    // Ctrl+Tab goes to the default tab widget instead of the focus widget, and is dropped when
    // there is none.
    if (character == kKeyTab && IsKeyDown(kKeyControl)) {
        if (defaultTabWidget)
            defaultTabWidget->KeyChar(character);
    } else if (focusWidget) {
        focusWidget->KeyChar(character);
    }
    return true;
}

bool WidgetManager::KeyDown(int key)
{
    NoteInput();
    // Recorded before dispatch, so the handler sees IsKeyDown true for its own key.
    SetKeyHeld(key, true);
    if (focusWidget)
        focusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    NoteInput();
    // Cleared first, so releasing Ctrl itself does not match the Tab test below.
    SetKeyHeld(key, false);
    // Ctrl+Tab went to the default tab widget as a character; its release goes nowhere.
    if (key == kKeyTab && IsKeyDown(kKeyControl))
        return true;
    if (focusWidget)
        focusWidget->KeyUp(key);
    return true;
}

void WidgetManager::SetKeyHeld(int key, bool held)
{
    // Codes outside 0 to kKeyCount-1 are not stored, and IsKeyDown reports false for them.
    if (key >= 0 && key < kKeyCount)
        keyDown[size_t(key)] = held;
}

void WidgetManager::GotFocus()
{
    // Repeated notices are ignored.
    if (hasFocus)
        return;
    hasFocus = true;
    if (focusWidget)
        focusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!hasFocus)
        return;
    // Buttons are forgotten but the pressed widget keeps its capture. ReleaseAllButtons is what
    // ends that.
    heldButtonMask = 0;
    // The releases will not arrive while another window has the keyboard.
    for (int key = 0; key < kKeyCount; ++key)
        if (keyDown[size_t(key)])
            KeyUp(key);
    hasFocus = false;
    if (focusWidget)
        focusWidget->LostFocus();
}

void WidgetManager::ReleaseAllButtons()
{
    if (!pressedWidget || !pressedButtonMask)
        return;
    Widget* released = std::exchange(pressedWidget, nullptr);
    ReleaseButtons(released, std::exchange(pressedButtonMask, 0u));
}

void WidgetManager::MapMousePosition(int& mouseX, int& mouseY) const
{
    // Before the rectangles are known the mapping is the identity.
    if (windowRect.width != 0)
        mouseX = int(int64_t(mouseX - windowRect.x) * screenRect.width / windowRect.width + screenRect.x);
    if (windowRect.height != 0)
        mouseY = int(int64_t(mouseY - windowRect.y) * screenRect.height / windowRect.height + screenRect.y);
}

void WidgetManager::SetScreenRects(const Rect& screen, const Rect& window)
{
    screenRect = screen;
    windowRect = window;
    // The screen rectangle has equal margins on both sides; e.g. x 80 and width 640 give a width
    // of 800.
    width = screen.width + 2 * screen.x;
    height = screen.height + 2 * screen.y;
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == focusWidget)
        return;
    // The old focus is dropped even if the new widget is then refused, so SetFocus(nullptr) just
    // clears focus.
    if (focusWidget)
        std::exchange(focusWidget, nullptr)->LostFocus();
    // A widget outside this tree cannot take the keyboard.
    if (!widget || widget->manager != this)
        return;
    focusWidget = widget;
    // Without application focus, the widget is told later by the manager's GotFocus.
    if (hasFocus)
        widget->GotFocus();
}

void WidgetManager::DisableWidget(Widget* widget)
{
    if (widget == hoveredWidget)
        LeaveWidget(std::exchange(hoveredWidget, nullptr));
    if (widget == pressedWidget) {
        pressedWidget = nullptr;
        ReleaseButtons(widget, std::exchange(pressedButtonMask, 0u));
    }
    if (widget == focusWidget)
        std::exchange(focusWidget, nullptr)->LostFocus();
    // The layer's record stays on the stack. With a null base-modal widget, the hit test and
    // InitModalFlags treat every widget as above.
    if (widget == baseModalWidget)
        baseModalWidget = nullptr;
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    // Saved pointers are cleared so that ending a layer later cannot restore this widget.
    for (BaseModalRecord& record : baseModalStack) {
        if (record.savedBaseModal == widget)
            record.savedBaseModal = nullptr;
        if (record.savedFocus == widget)
            record.savedFocus = nullptr;
    }
    // Its own layers end as if the widget had asked, so no record outlives it.
    auto hasLayer = [this, widget] {
        return std::any_of(baseModalStack.begin(), baseModalStack.end(),
                           [widget](const BaseModalRecord& record) { return record.widget == widget; });
    };
    // The tree is changing: the caller rehups the mouse once it is whole again.
    while (hasLayer())
        EndLayer(widget);
    // Entries are nulled rather than erased. DrawDeferredOverlays skips null entries, and its
    // index loop stays valid.
    for (auto& overlay : deferredOverlays)
        if (overlay.first == widget)
            overlay.first = nullptr;
    if (popupWidget == widget)
        popupWidget = nullptr;
    if (defaultTabWidget == widget)
        defaultTabWidget = nullptr;
}

void WidgetManager::EnterWidget(Widget* widget)
{
    // isOver is set before MouseEnter, so the handler already sees it.
    widget->isOver = true;
    widget->MouseEnter();
    if (widget->handCursor)
        widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->isOver = false;
    widget->MouseLeave();
    if (widget->handCursor)
        widget->ShowHandCursor(false);
}

void WidgetManager::ReleaseButtons(Widget* widget, uint32_t buttonMask)
{
    // These clicks invert ButtonBitOf; e.g. mask 5 sends a left release with 1, then a middle
    // release with 3.
    static constexpr std::pair<uint32_t, int> kReleases[] = {{kLeftButton, 1}, {kRightButton, -1}, {kMiddleButton, 3}};
    for (const auto& [button, clicks] : kReleases) {
        if (!(buttonMask & button))
            continue;
        widget->isDown = false;
        const Point local = LocalPoint(widget, lastMouseX, lastMouseY);
        widget->MouseUp(local.x, local.y, clicks);
    }
}

void WidgetManager::MousePosition(int mouseX, int mouseY)
{
    // A widget that stays hovered gets MouseMove only when the position really changed.
    const bool moved = mouseX != lastMouseX || mouseY != lastMouseY;
    lastMouseX = mouseX;
    lastMouseY = mouseY;
    int localX = 0, localY = 0;
    Widget* under = GetWidgetAt(mouseX, mouseY, &localX, &localY);
    if (under == hoveredWidget) {
        if (under && moved)
            under->MouseMove(localX, localY);
        return;
    }
    if (hoveredWidget)
        LeaveWidget(std::exchange(hoveredWidget, nullptr));
    // Leaving may have taken the new one out of the tree.
    if (!under || under->manager != this)
        return;
    hoveredWidget = under;
    EnterWidget(under);
    // A newly entered widget always gets one MouseMove after MouseEnter, even without movement.
    under->MouseMove(localX, localY);
}

void WidgetManager::RehupMouse()
{
    // With nothing pressed, hover is recomputed, but only while the mouse is inside the window.
    if (!pressedWidget) {
        if (mouseIn)
            MousePosition(lastMouseX, lastMouseY);
        return;
    }
    // While a press lasts, hover can only be lost here; MouseDrag is what gives it back.
    if (hoveredWidget && GetWidgetAt(lastMouseX, lastMouseY) != pressedWidget)
        LeaveWidget(std::exchange(hoveredWidget, nullptr));
}

Widget* WidgetManager::GetWidgetAt(int mouseX, int mouseY, int* localX, int* localY)
{
    HitTest test(baseModalWidget, belowModalMod);
    bool found = false;
    Point local;
    Widget* hit = test.Search(this, mouseX, mouseY, GetWidgetFlags(), found, local);
    // A disabled widget still blocks the point: the result is null rather than the widget beneath
    // it.
    if (!hit || hit->disabled)
        return nullptr;
    if (localX)
        *localX = local.x;
    if (localY)
        *localY = local.y;
    return hit;
}

bool WidgetManager::UpdateFrame()
{
    SectionProfiler::Scope section("WidgetManager::UpdateFrame");
    ModalFlags flags;
    InitModalFlags(flags);
    ++updateCount;
    // Input handlers copy updateCount into lastInputUpdateCount, which ties each input to the step
    // it arrived in.
    lastUpdateCount = updateCount;
    UpdateAll(flags);
    return dirty;
}

bool WidgetManager::UpdateFrameF(float fraction)
{
    SectionProfiler::Scope section("WidgetManager::UpdateFrame");
    ModalFlags flags;
    InitModalFlags(flags);
    UpdateAllF(flags, fraction);
    return dirty;
}

bool WidgetManager::DrawScreen(NubraAppBase* overlayCaller)
{
    SectionProfiler::Scope section("WidgetManager::DrawScreen");
    ModalFlags flags;
    InitModalFlags(flags);
    // Only the top-level children's flags are checked; if none is dirty, no widget is drawn.
    const bool anyDirty = std::any_of(children.begin(), children.end(), [](const Widget* child) { return child->dirty; });
    lowestPendingOverlay = kNoPendingOverlay;
    deferredOverlays.clear();

    Graphics g(screenImage);
    // currentGraphics is set only for the duration of this draw; outside it, DrawDeferredOverlays
    // does nothing.
    currentGraphics = &g;
    // One lock of the screen's surface for the whole draw.
    auto* surfaceScreen = dynamic_cast<DDImage*>(screenImage);
    const bool locked = surfaceScreen && surfaceScreen->LockSurface();
    bool drawn = false;
    if (anyDirty) {
        Graphics screen(g);
        // Widget coordinates include the screen margins, so the image's origin is moved to
        // screenRect's corner.
        screen.Translate(-screenRect.x, -screenRect.y);
        const bool accelerated = app && app->Is3DAccelerated();
        WalkChildren([&](Widget* child) {
            // Children are visited bottom first, so widgets before the base-modal widget get the
            // below bits and it and those after get the above bits.
            if (child == baseModalWidget)
                flags.isAbove = true;
            if (child->dirty && child->visible) {
                Graphics childGraphics(screen);
                childGraphics.Translate(child->x, child->y);
                // Fast stretching is used without 3D acceleration and linear blending with it.
                childGraphics.SetFastStretch(!accelerated);
                childGraphics.SetLinearBlend(accelerated);
                child->DrawAll(flags, &childGraphics);
                drawn = true;
            }
            // A hidden widget counts as drawn too, so showing it marks it afresh.
            child->dirty = false;
        });
        if (overlayCaller)
            overlayCaller->DrawOverlay(&screen);
    }
    // kNoPendingOverlay as the limit draws every overlay still pending, whatever its priority.
    DrawDeferredOverlays(kNoPendingOverlay);
    if (locked)
        surfaceScreen->UnlockSurface();
    currentGraphics = nullptr;
    dirty = false;
    return drawn;
}

void WidgetManager::DeferOverlay(Widget* widget, int32_t overlayPriority)
{
    deferredOverlays.emplace_back(widget, overlayPriority);
    // lowestPendingOverlay is kept at the minimum, so the next round starts at the lowest
    // priority.
    lowestPendingOverlay = std::min(lowestPendingOverlay, overlayPriority);
}

void WidgetManager::DrawDeferredOverlays(int32_t maxPriority)
{
    if (!currentGraphics)
        return;
    // Each round draws every pending overlay at the lowest priority and gathers the next lowest.
    // Example: pending 1, 1 and 5 with maxPriority 5: both 1s are drawn, then 5 >= 5 returns and
    // the 5 waits.
    for (;;) {
        int32_t nextLowest = kNoPendingOverlay;
        // By index: an overlay may defer another while it draws.
        for (size_t i = 0; i < deferredOverlays.size(); ++i) {
            auto [widget, overlayPriority] = deferredOverlays[i];
            if (!widget)
                continue;
            if (overlayPriority != lowestPendingOverlay) {
                nextLowest = std::min(nextLowest, overlayPriority);
                continue;
            }
            // Nulled before drawing, so each overlay is drawn once even if a later round sees it
            // again.
            deferredOverlays[i].first = nullptr;
            Graphics overlay(*currentGraphics);
            const Point origin = widget->GetAbsPos();
            overlay.Translate(origin.x - screenRect.x, origin.y - screenRect.y);
            // The stretch mode follows the blend mode that was copied from the screen graphics.
            overlay.SetFastStretch(!overlay.linearBlend);
            widget->DrawOverlay(&overlay, overlayPriority);
        }
        lowestPendingOverlay = nextLowest;
        if (nextLowest == kNoPendingOverlay) {
            deferredOverlays.clear();
            return;
        }
        if (nextLowest >= maxPriority)
            return;
    }
}

} // namespace Nubra
