/*
 * Edits one line of text. KeyChar takes typed UTF-16 units: it joins surrogate pairs, erases on
 * Backspace, reports Enter and inserts printable characters. KeyDown handles Delete and the caret
 * keys. Every edit or caret move goes through MoveCaret, which clamps the caret and restarts the
 * blink, and the owner hears of each change through onEvent. Update toggles the caret every half
 * second. Draw measures the caret, scrolls to it and draws text and caret clipped to the box.
 */
#include "engine/ui/TCEditWidget.h"

#include <algorithm>

#include "engine/core/XmlHelpers.h"
#include "engine/ui/ControlDrawing.h"
#include "engine/ui/ControlXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/text/Font.h"
#include "framework/util/StringUtils.h"
#include "platform/VirtualKeys.h"

// Asks for keyboard focus so that key events reach the box.
TCEditWidget::TCEditWidget(TCCandyWidget* parent) : TCCandyWidget(parent) { wantsFocus = true; }

void TCEditWidget::LoadFromXml(pugi::xml_node node, TCEngine*)
{
    TCCandyWidget::LoadFromXml(node);
    int maxLength = kDefaultMaxLength;
    XmlGetInt(node, "maxlen", maxLength);
    // A negative "maxlen" becomes 0, and then every character is refused with TooLong.
    maxLength_ = size_t(std::max(maxLength, 0));
    ReadTextStyle(node, kTextStyleNames[kStyleNormal], style_);
}

void TCEditWidget::SetText(const std::wstring& text)
{
    // The cut counts wide characters; the caret moves to the end and shows.
    text_ = text.substr(0, maxLength_);
    MoveCaret(text_.size());
}

void TCEditWidget::MoveCaret(size_t to)
{
    // Clamping makes Right at the end of the text, or a stale position, stop at the last place.
    caret_ = std::min(to, text_.size());
    // The caret shows at once wherever it went.
    caretOn_ = true;
    blinkClock_ = 0.0f;
}

void TCEditWidget::Tell(TCEditEvent event)
{
    // Without a callback, events are dropped.
    if (onEvent)
        onEvent(event);
}

void TCEditWidget::Insert(wchar_t c)
{
    // For example, with a maximum of 16 and 16 characters already typed, the new one is refused.
    if (text_.size() >= maxLength_) {
        Tell(TCEditEvent::TooLong);
        return;
    }
    // A character the font has no picture for would be stored but drawn as nothing.
    if (style_.font && style_.font->CharWidth(c) <= 0) {
        Tell(TCEditEvent::NoGlyph);
        return;
    }
    text_.insert(caret_, 1, c);
    MoveCaret(caret_ + 1);
    Tell(TCEditEvent::Changed);
}

void TCEditWidget::Erase(size_t at)
{
    // Callers check that the position holds a character.
    text_.erase(at, 1);
    MoveCaret(at);
    Tell(TCEditEvent::Changed);
}

void TCEditWidget::KeyChar(char16_t unit)
{
    // The high half waits for its low half.
    if (Nubra::IsHighSurrogate(unit)) {
        highSurrogate_ = unit;
        return;
    }
    if (Nubra::IsLowSurrogate(unit)) {
        // A low half without a waiting high half is dropped.
        if (highSurrogate_)
            Insert(wchar_t(Nubra::JoinSurrogates(highSurrogate_, unit)));
        highSurrogate_ = 0;
        return;
    }
    // Any other unit discards a waiting high half.
    highSurrogate_ = 0;
    if (unit == plat::kVkBack) {
        if (caret_ > 0)
            Erase(caret_ - 1);
    } else if (unit == plat::kVkReturn) {
        Tell(TCEditEvent::Entered);
    } else if (unit >= 32 && unit != 127) {
        Insert(wchar_t(unit));
    }
}

void TCEditWidget::KeyDown(int key)
{
    switch (key) {
    case plat::kVkDelete:
        if (caret_ < text_.size())
            Erase(caret_);
        break;
    case plat::kVkLeft:
        // At position 0, Left stays put.
        MoveCaret(caret_ > 0 ? caret_ - 1 : 0);
        break;
    case plat::kVkRight:
        MoveCaret(caret_ + 1);
        break;
    case plat::kVkHome:
        MoveCaret(0);
        break;
    case plat::kVkEnd:
        MoveCaret(text_.size());
        break;
    default:
        TCCandyWidget::KeyDown(key);
    }
}

void TCEditWidget::GotFocus()
{
    TCCandyWidget::GotFocus();
    // Regaining focus shows the caret at once and restarts its blink.
    MoveCaret(caret_);
}

void TCEditWidget::Update()
{
    TCCandyWidget::Update();
    blinkClock_ += UpdateStep();
    // Steps of a hundredth do not add up to exactly a half in floats.
    if (blinkClock_ >= kBlinkSeconds - 1e-4f) {
        // Subtracting keeps the leftover time, so the rhythm does not drift.
        blinkClock_ -= kBlinkSeconds;
        caretOn_ = !caretOn_;
    }
}

void TCEditWidget::ScrollToCaret(int caretX, int textWidth)
{
    // Example: width 100 gives room 98; caret 150 and scroll 0 give scroll 52, and the caret draws
    // at 98. A text only 60 wide makes textWidth minus room negative, so scroll goes back to 0.
    const int room = std::max(width - 2, 0);
    if (caretX - scroll_ > room)
        scroll_ = caretX - room;
    // No empty room on the right while text is hidden on the left.
    scroll_ = std::max(std::min({scroll_, caretX, textWidth - room}), 0);
}

void TCEditWidget::Draw(Nubra::Graphics* g)
{
    TintByEffectiveAlpha(g, *this);
    TCCandyWidget::Draw(g);
    Nubra::Font* font = style_.font;
    if (font) {
        // Centres the font vertically: height 30, font height 20 and ascent 15 give baseline 20.
        const int baseline = (height - font->GetHeight()) / 2 + font->GetAscent();
        const int caretX = font->StringWidth(text_.substr(0, caret_));
        // Scrolling happens here because it needs the font's widths.
        ScrollToCaret(caretX, font->StringWidth(text_));
        g->PushState();
        // The clip is in the box's own pixels; PopState restores it.
        g->ClipRect(0, 0, width, height);
        g->SetFont(font);
        g->SetColor(disabled ? style_.disabledColor : style_.color);
        g->DrawString(text_, -scroll_, baseline);
        if (hasFocus && caretOn_)
            g->FillRect(caretX - scroll_, baseline - font->GetAscent(), 1, font->GetHeight());
        g->PopState();
    }
    DrawOutlineIfAsked(g, *this);
}
