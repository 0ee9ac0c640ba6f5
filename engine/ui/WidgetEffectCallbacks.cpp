/*
 * Drives widget effects from a callback record's progress value. Each callback looks up the widget
 * bound to the record's effect and sets one property from that progress: an offset, rotation,
 * scale point, alpha or the number of visible characters. WithWidget does the lookup for every
 * callback. SlideX and SlideY combine a progress curve with a distance, which comes from the
 * widget's size, from a constant or from a named record parameter. Nothing is stored between
 * calls, so each call sets its values again from the current progress.
 */
#include "engine/ui/WidgetEffectCallbacks.h"

#include <cmath>

#include "engine/core/EffectCallbackAccess.h"
#include "engine/core/EngineHelpers.h"
#include "engine/ui/TCCandyWidget.h"
#include "engine/ui/TCText.h"

namespace {

// Finds the widget through the effect's kBindWidget binding and skips fn when the record, the
// effect or the binding is null. It returns 1 in both cases, so a caller cannot tell whether a
// widget was found.
template <class Fn>
int WithWidget(const TCCallbackRecord* record, Fn fn)
{
    auto* widget = record && record->effect ? static_cast<TCCandyWidget*>(record->effect->GetBinding(kBindWidget)) : nullptr;
    if (widget)
        fn(*widget, record->progress);
    return 1;
}

// Toward rises from 0 to 1 slowly at first (p 0.5 gives 0.25). From falls from 1 to 0 (p 0.5 gives
// 0.75), so a From slide ends at offset 0.
float Toward(float p) { return p * p; }
float From(float p) { return 1.0f - p * p; }

// Offset x = sign x curve(p) x distance, the distance measured by fn on the widget.
template <class Curve, class Distance>
int SlideX(const TCCallbackRecord* record, Curve curve, float sign, Distance distance)
{
    // The int cast truncates toward zero. For example, sign -1 with Toward(0.5) = 0.25 and a width
    // of 200 gives -50.
    return WithWidget(record, [&](TCCandyWidget& widget, float p) { widget.SetOffsetX(int(sign * curve(p) * distance(widget))); });
}

template <class Curve, class Distance>
int SlideY(const TCCallbackRecord* record, Curve curve, Distance distance)
{
    // There is no sign argument here, so a curve that moves the widget upward returns negative
    // values itself.
    return WithWidget(record, [&](TCCandyWidget& widget, float p) { widget.SetOffsetY(int(curve(p) * distance(widget))); });
}

float WidthOf(const TCCandyWidget& widget) { return float(widget.width); }
float HeightOf(const TCCandyWidget& widget) { return float(widget.height); }

// Wraps a constant in the same call shape as WidthOf and HeightOf, so SlideX and SlideY accept
// either kind of distance.
auto Fixed(float distance)
{
    return [distance](const TCCandyWidget&) { return distance; };
}

// The parameter is read once, before the widget lookup, and stays fixed for that call.
auto Param(const TCCallbackRecord* record, const char* name, float fallback)
{
    return Fixed(ParamOr(record, name, fallback));
}

// The distance is the width of the "girl_front" child. Without that child the offset is left as it
// was. The direction is always positive.
int SlideGirlX(const TCCallbackRecord* record, float (*curve)(float))
{
    return WithWidget(record, [curve](TCCandyWidget& widget, float p) {
        if (const TCCandyWidget* girl = widget.FindChild("girl_front"))
            widget.SetOffsetX(int(curve(p) * float(girl->width)));
    });
}

// 0 at both ends of the window, 1 in its middle, 0 outside it.
float Dip(float p, float start, float end)
{
    // This is half a sine wave over the window. For example, with start 0 and end 0.2, p 0.1 gives
    // sin(π/2) = 1.
    return p >= start && p <= end ? std::sin((p - start) / (end - start) * float(M_PI)) : 0.0f;
}

} // namespace

// Progress is ignored, so every call sets the same centre point.
int DlgSetCenterScalePoint(const TCCallbackRecord* record)
{
    return WithWidget(record, [](TCCandyWidget& widget, float) {
        widget.SetScalePointX(widget.width / 2);
        widget.SetScalePointY(widget.height / 2);
    });
}

// Rotation grows linearly from 0 to 360 degrees as progress goes from 0 to 1.
int Rotate360(const TCCallbackRecord* record)
{
    return WithWidget(record, [](TCCandyWidget& widget, float p) { widget.SetRotation(p * 360.0f); });
}

// Every call picks a new random position, so the widget jumps on each call.
int SparklingStar(const TCCallbackRecord* record)
{
    return WithWidget(record, [](TCCandyWidget& widget, float) {
        // A span of 0 or less gives 0: the widget then sits at the edge.
        const int x = RandomInt(0, TCCandyWidget::kScreenWidth - widget.width);
        const int y = RandomInt(0, TCCandyWidget::kScreenHeight - widget.height);
        widget.SetOffsetX(x);
        widget.SetOffsetY(y);
        widget.SetScalePointX(widget.width / 2);
        widget.SetScalePointY(widget.height / 2);
    });
}

// Each call sets a new random angle between from and to. With both parameters absent the angle is
// 0.
int DlgSetRandomRotation(const TCCallbackRecord* record)
{
    const float from = ParamOr(record, "from", 0.0f);
    const float to = ParamOr(record, "to", 0.0f);
    return WithWidget(record, [from, to](TCCandyWidget& widget, float) { widget.SetRotation(RandomFloat(from, to)); });
}

// The plain Accel variants move the widget away from rest, and the From variants bring it into
// rest. The distance is the widget's size or a fixed 485.
int DlgSlideDownAccel(const TCCallbackRecord* record) { return SlideY(record, Toward, HeightOf); }
int DlgSlideDownAccel485(const TCCallbackRecord* record) { return SlideY(record, Toward, Fixed(485.0f)); }
int DlgSlideRightAccel(const TCCallbackRecord* record) { return SlideX(record, Toward, 1.0f, WidthOf); }
int DlgSlideLeftAccel(const TCCallbackRecord* record) { return SlideX(record, Toward, -1.0f, WidthOf); }
int DlgSlideFromRightAccel(const TCCallbackRecord* record) { return SlideX(record, From, 1.0f, WidthOf); }
int DlgSlideFromLeftAccel(const TCCallbackRecord* record) { return SlideX(record, From, -1.0f, WidthOf); }
int DlgSlideFromBottomAccel(const TCCallbackRecord* record) { return SlideY(record, From, HeightOf); }
int DlgSlideFromBottomAccel485(const TCCallbackRecord* record) { return SlideY(record, From, Fixed(485.0f)); }

int DlgSlideUp20(const TCCallbackRecord* record)
{
    // Moves from 0 to -20 as progress rises.
    return SlideY(record, [](float p) { return -p; }, Fixed(20.0f));
}

int DlgSlideDown20(const TCCallbackRecord* record)
{
    // Moves from -20 to 0. For example, p 0.25 gives -15.
    return SlideY(record, [](float p) { return -(1.0f - p); }, Fixed(20.0f));
}

int DlgSlideRightAccelGirl(const TCCallbackRecord* record) { return SlideGirlX(record, Toward); }
int DlgSlideFromRightAccelGirl(const TCCallbackRecord* record) { return SlideGirlX(record, From); }

int DlgSlideFromLeftAccel400(const TCCallbackRecord* record)
{
    // The distance comes from "dlgslideoffset", default 400. The M variants use sign +1 and mirror
    // the slide to the right.
    return SlideX(record, From, -1.0f, Param(record, "dlgslideoffset", 400.0f));
}

int DlgSlideLeftAccel400(const TCCallbackRecord* record)
{
    return SlideX(record, Toward, -1.0f, Param(record, "dlgslideoffset", 400.0f));
}

int DlgSlideFromLeftAccel400M(const TCCallbackRecord* record)
{
    return SlideX(record, From, 1.0f, Param(record, "dlgslideoffset", 400.0f));
}

int DlgSlideLeftAccel400M(const TCCallbackRecord* record)
{
    return SlideX(record, Toward, 1.0f, Param(record, "dlgslideoffset", 400.0f));
}

int DlgShiftDown(const TCCallbackRecord* record)
{
    // A linear drop from 0 to the widget's full height.
    return SlideY(record, [](float p) { return p; }, HeightOf);
}

int DlgShiftToRight(const TCCallbackRecord* record)
{
    const float start = ParamOr(record, "startvalue", 0.0f);
    const float end = ParamOr(record, "endvalue", 0.0f);
    // Linear interpolation. For example, start 0, end 100 and p 0.3 give an offset of 30.
    return WithWidget(record, [start, end](TCCandyWidget& widget, float p) { widget.SetOffsetX(int(start + (end - start) * p)); });
}

int DlgShiftDownAccel(const TCCallbackRecord* record)
{
    const float factor = ParamOr(record, "maxdistfactor", 1.0f);
    // For example, a height of 200, a factor of 0.5 and p 0.5 give 0.25 × 100 = 25.
    return SlideY(record, Toward, [factor](const TCCandyWidget& widget) { return HeightOf(widget) * factor; });
}

int DlgTypeIn(const TCCallbackRecord* record)
{
    return WithWidget(record, [](TCCandyWidget& widget, float p) {
        // Only text widgets change. For example, 20 displayed characters at p 0.5 show 10.
        if (TCText* text = widget.AsText())
            text->SetVisibleChars(int(p * float(text->GetDisplayedText().size())));
    });
}

int DlgUpgradeBtnBlink(const TCCallbackRecord* record)
{
    return WithWidget(record, [](TCCandyWidget& widget, float p) {
        // Alpha dips to 0.5 at p 0.1 and again at p 0.4 and is 1 elsewhere. The two windows do not
        // overlap, so alpha never drops below 0.5.
        widget.SetAlpha(1.0f - 0.5f * (Dip(p, 0.0f, 0.2f) + Dip(p, 0.3f, 0.5f)));
    });
}
