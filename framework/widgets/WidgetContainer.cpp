/*
 * Keeps a widget's children in a list ordered by zOrder, bottom first, and moves them in and out
 * of the tree and its manager. Removing detaches the whole subtree from the manager, deepest
 * first, before unlinking it, and any child walk that was about to visit the removed entry is
 * stepped past it. Dirty marking climbs to the root; at the root, a changed child also marks the
 * overlapping siblings beneath or above it. The update, draw and notify passes recurse through the
 * children, each applying the widget's flag changes for its own scope.
 */
#include "framework/widgets/WidgetContainer.h"

#include <algorithm>
#include <iterator>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Nubra {
namespace {

// Applies a widget's bits to both flag words of a pass and gives them back at the end of the
// scope; whether the pass is above the base-modal widget is not given back.
class ScopedFlagsMod {
public:
    ScopedFlagsMod(ModalFlags& flags, const FlagsMod& mod) : flags_(flags), saved_(flags)
    {
        flags.aboveFlags = mod.Apply(flags.aboveFlags);
        flags.belowFlags = mod.Apply(flags.belowFlags);
    }
    ~ScopedFlagsMod()
    {
        flags_.aboveFlags = saved_.aboveFlags;
        flags_.belowFlags = saved_.belowFlags;
    }
    ScopedFlagsMod(const ScopedFlagsMod&) = delete;
    ScopedFlagsMod& operator=(const ScopedFlagsMod&) = delete;

private:
    ModalFlags& flags_;
    // Only the two flag words are read back from this copy.
    const ModalFlags saved_;
};

// Disconnects a subtree from its manager, deepest first: the manager forgets every pointer to
// it, and what it covered is marked for redrawing.
void DetachFromManager(Widget* widget)
{
    // Without a manager there is nothing to disconnect, and the children are not visited.
    WidgetManager* manager = widget->manager;
    if (!manager)
        return;
    // A copy: the callbacks below may rearrange the children.
    const std::vector<Widget*> children(widget->children.begin(), widget->children.end());
    for (Widget* child : children)
        DetachFromManager(child);
    manager->DisableWidget(widget);
    manager->ForgetWidget(widget);
    widget->RemovedFromManager(manager);
    // Called on the widget with itself as the child: it marks the widget dirty through its parent,
    // which needs parent still set, while manager is also still set.
    widget->MarkChildDirtyFull(widget);
    widget->manager = nullptr;
}

enum class Met { Neither, First, Second };

// Which of two widgets a depth-first walk in list order (bottom first) meets first.
Met MetFirst(const WidgetContainer* container, const Widget* first, const Widget* second)
{
    // Each child is checked before descending into it, so a parent is met before its descendants;
    // second is checked before first, so the same widget passed twice gives Second.
    for (const Widget* child : container->children) {
        if (child == second)
            return Met::Second;
        if (child == first)
            return Met::First;
        if (Met met = MetFirst(child, first, second); met != Met::Neither)
            return met;
    }
    return Met::Neither;
}

} // namespace

WidgetContainer::~WidgetContainer()
{
    // Only the children's parent pointers are cleared; the children are not deleted here.
    for (Widget* child : children)
        child->parent = nullptr;
}

bool WidgetContainer::Intersects(const WidgetContainer* other) const
{
    const Rect a = GetRect();
    const Rect b = other->GetRect();
    // Overlap of the two rectangles: x 0..10 and 5..20 give left 5 and right 10, so they
    // intersect; edges that only touch give right equal to left, which does not count.
    const int left = std::max(a.x, b.x);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int top = std::max(a.y, b.y);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    return right > left && bottom > top;
}

WidgetContainer::ChildList::iterator WidgetContainer::Find(const Widget* widget)
{
    return std::find(children.begin(), children.end(), widget);
}

bool WidgetContainer::HasWidget(const Widget* widget) const
{
    return std::find(children.begin(), children.end(), widget) != children.end();
}

void WidgetContainer::InsertByZOrder(Widget* widget, ChildList::iterator start)
{
    // Walks forward past lower zOrders, then back past higher ones, so among equal zOrders the
    // widget stays where start points. With zOrders 0, 1, 1, 2, a new 1 and start at the end, the
    // back walk steps over the 2 and stops after the second 1.
    auto at = start;
    while (at != children.end() && (*at)->zOrder < widget->zOrder)
        ++at;
    while (at != children.begin() && (*std::prev(at))->zOrder > widget->zOrder)
        --at;
    children.insert(at, widget);
}

void WidgetContainer::Unlink(ChildList::iterator at)
{
    // A walk whose next entry is this one is stepped past it and flagged as moved before the
    // erase.
    for (ChildWalk* walk : walks_)
        if (walk->next == at) {
            ++walk->next;
            walk->moved = true;
        }
    children.erase(at);
}

void WidgetContainer::AddWidget(Widget* widget)
{
    // Null, and a widget already in this list, are ignored, so adding twice changes nothing.
    if (!widget || HasWidget(widget))
        return;
    // One place in the tree at a time.
    if (widget->parent)
        widget->parent->RemoveWidget(widget);
    // Starting at the end puts the new widget above others of equal zOrder.
    InsertByZOrder(widget, children.end());
    widget->parent = this;
    widget->manager = manager;
    if (manager) {
        widget->AddedToManager(manager);
        widget->MarkDirtyFull();
        manager->RehupMouse();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    if (!HasWidget(widget))
        return;
    // Detaching comes before parent is cleared, so its redraw mark still reaches this container.
    DetachFromManager(widget);
    widget->parent = nullptr;
    // Looked up again: the detaching callbacks may have moved it.
    if (auto at = Find(widget); at != children.end())
        Unlink(at);
}

void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive)
{
    // Each pass removes the front child until the list is empty; a child's own children are
    // cleared after it has left this list and before it is deleted.
    while (!children.empty()) {
        Widget* child = children.front();
        RemoveWidget(child);
        if (recursive)
            child->RemoveAllWidgets(deleteWidgets, recursive);
        if (deleteWidgets)
            delete child;
    }
}

// True when a is met before b in a depth-first walk from this container; false when b is met first
// or a is not found.
bool WidgetContainer::IsBelow(const Widget* a, const Widget* b) const { return MetFirst(this, a, b) == Met::First; }

void WidgetContainer::Reorder(Widget* widget, Place place, const Widget* reference)
{
    // Does nothing when the widget is not a child, or, for Behind and InFront, when the reference
    // is absent or is the widget itself.
    auto at = Find(widget);
    if (at == children.end())
        return;
    auto referenceAt = children.end();
    if (place == Place::Behind || place == Place::InFront) {
        referenceAt = Find(reference);
        if (referenceAt == children.end() || reference == widget)
            return;
    }
    Unlink(at);
    switch (place) {
    case Place::Front:
        InsertByZOrder(widget, children.end());
        break;
    case Place::Back:
        InsertByZOrder(widget, children.begin());
        break;
    case Place::Behind:
        InsertByZOrder(widget, referenceAt);
        break;
    case Place::InFront:
        // InFront starts just after the reference, Behind at it; InsertByZOrder still moves the
        // widget past neighbours of a different zOrder.
        InsertByZOrder(widget, std::next(referenceAt));
        break;
    }
    widget->OrderChanged();
}

void WidgetContainer::BringToFront(Widget* widget) { Reorder(widget, Place::Front, nullptr); }

void WidgetContainer::BringToBack(Widget* widget) { Reorder(widget, Place::Back, nullptr); }

void WidgetContainer::PutBehind(Widget* widget, Widget* reference) { Reorder(widget, Place::Behind, reference); }

void WidgetContainer::PutInFront(Widget* widget, Widget* reference) { Reorder(widget, Place::InFront, reference); }

Point WidgetContainer::GetAbsPos() const
{
    // Sums x and y up the chain of parents, the root's own position included.
    if (!parent)
        return Point(x, y);
    const Point origin = parent->GetAbsPos();
    return Point(origin.x + x, origin.y + y);
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : children) {
        // Set before the child's MarkAllDirty, so the child's own MarkDirty reaches MarkChildDirty
        // with dirty already set and returns there, without the sibling search.
        child->dirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::MarkDirty()
{
    // Only the root's flag is set here; below it the mark climbs through MarkChildDirty.
    if (parent)
        parent->MarkChildDirty(this);
    else
        dirty = true;
}

void WidgetContainer::MarkDirtyFull()
{
    if (parent)
        parent->MarkChildDirtyFull(this);
    else
        dirty = true;
}

void WidgetContainer::MarkChildDirty(WidgetContainer* child)
{
    // An already-dirty child ends the climb, so marking it again costs nothing.
    if (child->dirty)
        return;
    MarkDirty();
    child->dirty = true;
    // Below the root, redrawing the top-level ancestor redraws the child.
    if (parent)
        return;
    // A child with alpha shows what is beneath it, so the overlapping widgets below are marked as
    // well.
    if (child->hasAlpha) {
        MarkChildDirtyFull(child);
        return;
    }
    // An opaque child needs only the overlapping widgets above it redrawn.
    if (auto at = std::find(children.begin(), children.end(), child); at != children.end())
        MarkAboveDirty(std::next(at), child);
}

void WidgetContainer::MarkChildDirtyFull(WidgetContainer* child)
{
    // Unlike MarkChildDirty, there is no early return for a child already dirty.
    MarkDirtyFull();
    child->dirty = true;
    if (parent)
        return;
    auto at = std::find(children.begin(), children.end(), child);
    if (at == children.end())
        return;
    MarkBeneathDirty(at, child);
    MarkAboveDirty(std::next(at), child);
}

void WidgetContainer::MarkBeneathDirty(ChildList::iterator from, const WidgetContainer* area)
{
    // Down to the first opaque widget that covers the area whole: nothing beneath it shows.
    const Rect shown = area->GetRect().Intersection(GetRect());
    const Point topLeft(shown.x, shown.y);
    // Inclusive corners of the shown area: a 5 by 5 rect at 10, 20 gives 10, 20 and 14, 24.
    const Point bottomRight(shown.x + shown.width - 1, shown.y + shown.height - 1);
    for (auto at = from; at != children.begin();) {
        Widget* below = *--at;
        if (!below->visible)
            continue;
        if (!below->hasTransparencies && !below->hasAlpha && below->Contains(topLeft.x, topLeft.y)
            && below->Contains(bottomRight.x, bottomRight.y)) {
            // The covering widget is redrawn and nothing below it is visited.
            below->MarkDirty();
            return;
        }
        // Widgets that do not hide the area whole are marked when they overlap it, and the walk
        // goes on beneath them.
        if (below->Intersects(area))
            MarkChildDirty(below);
    }
}

void WidgetContainer::MarkAboveDirty(ChildList::iterator from, const WidgetContainer* area)
{
    // Hidden widgets above are skipped.
    for (auto at = from; at != children.end(); ++at)
        if ((*at)->visible && (*at)->Intersects(area))
            MarkChildDirty(*at);
}

void WidgetContainer::AddedToManager(WidgetManager* newManager)
{
    // Each child gets the manager before its own AddedToManager, which passes it on through its
    // children the same way.
    WalkChildren([newManager](Widget* child) {
        child->manager = newManager;
        child->AddedToManager(newManager);
    });
    MarkDirty();
}

void WidgetContainer::RemovedFromManager(WidgetManager* oldManager)
{
    WalkChildren([oldManager](Widget* child) {
        if (!child->manager)
            return; // already detached
        oldManager->DisableWidget(child);
        child->RemovedFromManager(oldManager);
        child->manager = nullptr;
    });
}

void WidgetContainer::UpdateAll(ModalFlags& flags)
{
    ScopedFlagsMod scope(flags, widgetFlagsMod);
    // Marking dirty comes before the manager check, so it happens even outside a manager.
    if (flags.GetFlags() & kWidgetMarkDirtyEveryUpdate)
        MarkDirty();
    if (!manager)
        return;
    // At most once per manager step, however often the walk reaches this widget.
    if ((flags.GetFlags() & kWidgetUpdate) && manager->updateCount != lastUpdateCount) {
        lastUpdateCount = manager->updateCount;
        Update();
    }
    WalkChildren([this, &flags](Widget* child) {
        // From the base-modal widget on, every later child in this pass sees isAbove set, since
        // the scope does not reset it.
        if (manager && child == manager->baseModalWidget)
            flags.isAbove = true;
        child->UpdateAll(flags);
    });
}

void WidgetContainer::UpdateAllF(ModalFlags& flags, float fraction)
{
    ScopedFlagsMod scope(flags, widgetFlagsMod);
    if (!manager)
        return;
    // Unlike UpdateAll, there is no once-per-step check: each call with kWidgetUpdate runs
    // UpdateF.
    if (flags.GetFlags() & kWidgetUpdate)
        UpdateF(fraction);
    WalkChildren([this, &flags, fraction](Widget* child) {
        if (manager && child == manager->baseModalWidget)
            flags.isAbove = true;
        child->UpdateAllF(flags, fraction);
    });
}

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics* g)
{
    // Pending overlays are drawn, given this widget's priority, once that priority exceeds the
    // lowest pending one.
    if (manager && priority > manager->lowestPendingOverlay)
        manager->DrawDeferredOverlays(priority);
    ScopedFlagsMod scope(flags, widgetFlagsMod);
    // The clip goes into g before any child's copy of g is made, so each child starts with it.
    if (clip && (flags.GetFlags() & kWidgetClip))
        ClipToSelf(g);
    if (flags.GetFlags() & kWidgetDraw) {
        g->PushState();
        Draw(g);
        g->PopState();
    }
    WalkChildren([this, &flags, g](Widget* child) {
        // A hidden child counts as drawn too, so showing it marks it afresh.
        if (!child->visible) {
            child->dirty = false;
            return;
        }
        if (manager && child == manager->baseModalWidget)
            flags.isAbove = true;
        // Each child draws through its own copy of g moved to its position, so one sibling's
        // translation does not carry over to the next.
        Graphics childGraphics(*g);
        childGraphics.Translate(child->x, child->y);
        child->DrawAll(flags, &childGraphics);
        child->dirty = false;
    });
}

void WidgetContainer::ClipToSelf(Graphics* g) { g->ClipRect(0, 0, width, height); }

void WidgetContainer::NotifyAll()
{
    Notify();
    // notifyAllCount rises only for widgets that have children.
    if (!children.empty())
        ++notifyAllCount;
    WalkChildren([](Widget* child) { child->NotifyAll(); });
}

} // namespace Nubra
