/*
 * Caches a control's text in an image of the control's size. Render recreates the image when the
 * size changed and redraws only while it is stale. Each style with a font writes the text in turn
 * at the same place, and LabelRect places the block. Draw puts the cached image through the
 * owner's transform.
 */
#include "engine/ui/TCLabelImage.h"

#include "engine/ui/ControlDrawing.h"
#include "engine/ui/TCCandyWidget.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/text/Font.h"

// Example: centred, height 100, text 40 high and hoffset 0 give y 30.
Nubra::Rect LabelRect(const TCLabelLayout& layout, int width, int height, int textHeight)
{
    switch (layout.valign) {
    case 0:
        return {layout.woffset, layout.hoffset + (height - textHeight) / 2, width, textHeight};
    case 1:
        return {layout.woffset, layout.hoffset + height - textHeight, width, textHeight};
    default:
        return {layout.woffset, layout.hoffset, width, height};
    }
}

TCLabelImage::TCLabelImage() = default;

TCLabelImage::~TCLabelImage() = default;

void TCLabelImage::Free() { image_.reset(); }

void TCLabelImage::Render(const TCCandyWidget& owner, const std::wstring& text, int chars, const TCTextStyles& styles,
                          const TCLabelLayout& layout, bool hovered)
{
    const int width = owner.width, height = owner.height;
    // A new or resized control gets a fresh image, which is stale by definition.
    if (!image_ || image_->GetWidth() != width || image_->GetHeight() != height) {
        image_ = std::make_unique<Nubra::MemoryImage>();
        image_->Create(width, height);
        valid_ = false;
    }
    if (valid_)
        return;
    // Marked valid before the font check, so a missing font leaves a blank image until Invalidate
    // rather than retrying each call.
    valid_ = true;
    image_->Clear();
    Nubra::Font* normal = styles[kStyleNormal].font;
    if (!normal)
        return;
    Nubra::Graphics g(image_.get());
    g.SetFont(normal);
    // The writer measures from the first baseline down; the block starts a line's ascent above it.
    const int textHeight = normal->GetAscent() - normal->GetAscentPadding() +
                           g.GetWordWrappedHeight(width, text, layout.lineSpacing);
    const Nubra::Rect rect = LabelRect(layout, width, height, textHeight);
    // Styles are written in order, each over the one before.
    for (const TCTextStyle& style : styles) {
        if (!style.font)
            continue;
        g.SetFont(style.font);
        // Disabled wins over hovered, which wins over normal.
        g.SetColor(owner.disabled ? style.disabledColor : hovered ? style.hoverColor : style.color);
        // The writer takes the first baseline; the rectangle gives the top of the text.
        const int baseline = rect.y + style.font->GetAscent() - style.font->GetAscentPadding();
        g.WriteWordWrapped(Nubra::Rect(rect.x, baseline, rect.width, rect.height), text, layout.lineSpacing,
                           layout.justify, nullptr, chars);
    }
}

void TCLabelImage::Draw(Nubra::Graphics* g, TCCandyWidget& owner)
{
    if (image_)
        DrawThroughTransform(g, owner, image_.get());
}
