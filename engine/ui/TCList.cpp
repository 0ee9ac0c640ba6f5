/*
 * Shows a list of text rows in a cached image, with a selected row, a checked row and an optional
 * scroll bar child. Changes to items, styles, selection or state call Invalidate, which marks the
 * image stale. Update copies the scroll bar's position into topRow_. Draw creates the image when
 * there is none and renders the rows only when stale. Resize and hiding drop the image so that it
 * is rebuilt at the current size.
 */
#include "engine/ui/TCList.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TCTextureTable.h"
#include "engine/core/XmlHelpers.h"
#include "engine/ui/ControlDrawing.h"
#include "engine/ui/ControlXml.h"
#include "engine/ui/TCButton.h"
#include "engine/ui/TCScrollBar.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/text/Font.h"

TCList::TCList(TCCandyWidget* parent) : TCCandyWidget(parent) {}

TCList::~TCList() = default;

void TCList::LoadFromXml(pugi::xml_node node, TCEngine* app)
{
    // Read before the base load, whose Resize call already uses the row height.
    XmlGetInt(node, "line_spacing", rowHeight_);
    XmlGetInt(node, "left", left_);
    ReadHexColor(node, "sel_color", selectionColor_);
    TCCandyWidget::LoadFromXml(node);
    // Full width less the left margin; a scroll bar narrows it further.
    textWidth_ = width - left_;
    LoadScrollBar(node.find_child_by_attribute("element", "name", "scroll"), app);
    for (int index = kListStyles - 1; index >= 0; --index) {
        TCTextStyle style;
        if (ReadTextStyle(node, kTextStyleNames[index], style))
            SetTextStyle(index, style.font, style.color, style.disabledColor);
    }
    LoadStateTextures(*this, node, {{"normal", kNormalTexture}, {"disabled", kDisabledTexture}});
    LoadCheckTexture(ChildWithId(node, "texture", "check"));
    // A non-positive spacing makes RowHeight fall back to the font's height.
    if (rowHeight_ <= 0)
        WriteLog("WARNING: list \"%s\" has no positive line_spacing; rows are %d high", GetName().c_str(),
                 RowHeight());
    const Nubra::Rect& layout = GetLayoutRect();
    // Resized again now that fonts and the scroll bar are known, so the visible rows and the
    // scroll range use them.
    Resize(layout.x, layout.y, layout.width, layout.height);
}

void TCList::LoadScrollBar(pugi::xml_node node, TCEngine* app)
{
    if (!node)
        return;
    scroll_ = new TCScrollBar(this);
    scroll_->LoadFromXml(node, app);
    AddChild("scroll", scroll_);
    const int barWidth = scroll_->width;
    // The bar sits on the right edge, at full height.
    scroll_->Resize(width - barWidth, 0, barWidth, height);
    textWidth_ = width - barWidth - left_;
    TCButton* up = scroll_->GetButton(TCScrollBar::kUp);
    TCButton* down = scroll_->GetButton(TCScrollBar::kDown);
    TCButton* slider = scroll_->GetButton(TCScrollBar::kSlider);
    const int upHeight = up ? up->height : 0;
    const int downHeight = down ? down->height : 0;
    if (up)
        up->Move(0, 0);
    if (down)
        down->Move(0, height - downHeight);
    // The slider runs from the up button's bottom to where it touches the down button: height 200,
    // buttons 16 and slider 20 give 16 to 164.
    scroll_->SetSliderPath(0, upHeight, 0, height - downHeight - (slider ? slider->height : 0));
}

void TCList::LoadCheckTexture(pugi::xml_node node)
{
    if (!node)
        return;
    std::string id;
    XmlGetString(node, "texture", id);
    TCImageRef ref = FindTexture(id);
    const Nubra::MemoryImage* image = ref.GetImage();
    Nubra::Rect source;
    XmlGetInt(node, "u", source.x);
    XmlGetInt(node, "v", source.y);
    // By default the source runs from (u,v) to the image's far corner: a 64-wide image with u 16
    // gives width 48, unless "width" overrides it.
    source.width = image ? image->GetWidth() - source.x : 0;
    source.height = image ? image->GetHeight() - source.y : 0;
    XmlGetInt(node, "width", source.width);
    XmlGetInt(node, "height", source.height);
    check_.SetImage(ref, source);
    check_.LockFrames();
}

void TCList::SetTextStyle(int index, Nubra::Font* font, const Nubra::Color& color, const Nubra::Color& disabledColor)
{
    // Indices out of range are ignored.
    if (index < 0 || index >= kListStyles)
        return;
    // The normal colour also serves as the hover colour.
    styles_[size_t(index)] = {font, color, color, disabledColor};
    Invalidate();
}

void TCList::SetTexturesImage(const std::string& imageId)
{
    for (int id : {kNormalTexture, kDisabledTexture})
        if (TCTexture* texture = GetTexture(id))
            texture->SetImage(FindTexture(imageId), texture->GetRect());
}

void TCList::AddItem(const std::wstring& text)
{
    items_.push_back(text);
    UpdateScrollRange();
    Invalidate();
}

void TCList::Clear()
{
    items_.clear();
    UpdateScrollRange();
    Invalidate();
}

void TCList::SetCheckRow(int index)
{
    checkRow_ = index;
    Invalidate();
}

void TCList::SetSelected(int index)
{
    selected_ = index;
    Invalidate();
}

int TCList::RowHeight() const
{
    // Never below 1, since Resize and MouseDown divide by it.
    if (rowHeight_ > 0)
        return rowHeight_;
    Nubra::Font* font = styles_[kStyleNormal].font;
    return font ? std::max(font->GetHeight(), 1) : 1;
}

void TCList::UpdateScrollRange()
{
    if (!scroll_)
        return;
    // Example: height 100 and rows 30 give 4 visible rows; 120 exceeds 100, so 10 items give a
    // maximum of 7.
    int maximum = int(items_.size()) - visibleRows_;
    if (visibleRows_ * RowHeight() > height)
        ++maximum;
    scroll_->SetMax(std::max(maximum, 0));
}

void TCList::Resize(int newX, int newY, int newWidth, int newHeight)
{
    // The extra row counts the partly visible one at the bottom.
    visibleRows_ = newHeight / RowHeight() + 1;
    TCCandyWidget::Resize(newX, newY, newWidth, newHeight);
    UpdateScrollRange();
    if (scroll_)
        scroll_->SetPosition(0);
    // Dropped so that Draw recreates it at the new size.
    image_.reset();
}

void TCList::MouseDown(int, int y, int, int)
{
    const int rowHeight = RowHeight();
    const int row = topRow_ + y / rowHeight;
    // Clicks below the last item keep the current selection.
    if (row >= 0 && row < int(items_.size()))
        selected_ = row;
    // The selected row reaches below the bottom edge.
    if ((selected_ - topRow_ + 1) * rowHeight > height) {
        // The list scrolls only one row, and the bar is moved to match.
        ++topRow_;
        if (scroll_)
            scroll_->SetPosition(topRow_);
    }
    Invalidate();
}

void TCList::SetDisabled(bool isDisabled)
{
    TCCandyWidget::SetDisabled(isDisabled);
    Invalidate();
}

void TCList::Update()
{
    // The scroll bar is the source of the top row.
    if (scroll_ && scroll_->GetPosition() != topRow_) {
        topRow_ = scroll_->GetPosition();
        Invalidate();
    }
    ShowNormalOrDisabledLook(GetTexture(kNormalTexture), GetTexture(kDisabledTexture), disabled);
    TCCandyWidget::Update();
}

void TCList::Invalidate()
{
    imageValid_ = false;
    MarkDirty();
}

namespace {

// A text too wide for the rows ends in dots rather than running under the scroll bar.
std::wstring FitToWidth(const std::wstring& text, Nubra::Font& font, int width)
{
    // Characters come off the end until text and dots fit; a narrow width can leave only the dots.
    if (font.StringWidth(text) <= width)
        return text;
    const std::wstring dots = L"...";
    std::wstring cut = text;
    while (!cut.empty() && font.StringWidth(cut + dots) > width)
        cut.pop_back();
    return cut + dots;
}

} // namespace

void TCList::RenderRows()
{
    imageValid_ = true;
    image_->Clear();
    Nubra::Graphics g(image_.get());
    const int rowHeight = RowHeight();
    const int checkWidth = check_.GetRect().width, checkHeight = check_.GetRect().height;
    // Stops at the last item or the bottom of the image.
    for (int row = topRow_, y = 0; row >= 0 && row < int(items_.size()) && y < height; ++row, y += rowHeight) {
        if (row == selected_) {
            g.SetColor(selectionColor_);
            // The bar covers the margin and text only, not the scroll bar.
            g.FillRect(0, y, textWidth_ + left_, rowHeight);
        }
        if (row == checkRow_)
            check_.DrawInto(&g, Nubra::Rect(0, y + (rowHeight - checkHeight) / 2, checkWidth, checkHeight));
        for (const TCTextStyle& style : styles_) {
            if (!style.font)
                continue;
            g.SetColor(disabled ? style.disabledColor : style.color);
            g.SetFont(style.font);
            // The clip is reset for each style, in the image's own pixels.
            g.clipRect = Nubra::Rect(0, 0, width, height);
            g.DrawString(FitToWidth(items_[size_t(row)], *style.font, textWidth_), left_,
                         y + (rowHeight - style.font->GetHeight()) / 2 + style.font->GetAscent());
        }
    }
}

void TCList::Draw(Nubra::Graphics* g)
{
    TintByEffectiveAlpha(g, *this);
    TCCandyWidget::Draw(g);
    if (width <= 0 || height <= 0)
        return;
    // Created at the current size the first time, or after a resize or hide dropped it.
    if (!image_) {
        image_ = std::make_unique<Nubra::MemoryImage>();
        image_->Create(width, height);
        imageValid_ = false;
    }
    if (!imageValid_)
        RenderRows();
    // Tinted again after the base draw, in which the textures and the effect drew.
    TintByEffectiveAlpha(g, *this);
    DrawThroughTransform(g, *this, image_.get());
    DrawOutlineIfAsked(g, *this);
}

void TCList::OnShown()
{
    TCCandyWidget::OnShown();
    check_.LockFrames();
}

void TCList::OnHidden()
{
    TCCandyWidget::OnHidden();
    check_.UnlockFrames();
    // Freed while hidden; Draw rebuilds it later.
    image_.reset();
}
