#include "game/shell/TCPageTurn.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace {

// How far the leaf seems to rise towards the player at the top of its arc.
constexpr int kLift = 14;
// The paper lies this far inside the cover.
constexpr int kPaperInset = 8;

// Slow at both ends, as a hand lifts and lays a leaf.
float Eased(float t) { return t * t * (3.0f - 2.0f * t); }

} // namespace

TCPageTurn::TCPageTurn() : TCCandyWidget(nullptr)
{
    SetName("page_turn");
    SetVisible(false);
}

void TCPageTurn::Start(const Book& book, bool backward, std::function<void()> onEnd)
{
    Resize(book.rect.x, book.rect.y, book.rect.width, book.rect.height);
    if (book.texture != bookTexture_) {
        bookTexture_ = book.texture;
        book_ = FindTexture(bookTexture_);
    }
    backward_ = backward;
    onEnd_ = std::move(onEnd);
    elapsed_ = 0.0f;
    turning_ = true;
    SetVisible(true);
    if (parent)
        parent->BringToFront(this);
}

void TCPageTurn::Finish()
{
    if (!turning_)
        return;
    turning_ = false;
    SetVisible(false);
    // The end may start the next turn.
    if (auto onEnd = std::exchange(onEnd_, nullptr))
        onEnd();
}

float TCPageTurn::GetProgress() const { return turning_ ? std::min(elapsed_ / kDuration, 1.0f) : 1.0f; }

void TCPageTurn::Update()
{
    TCCandyWidget::Update();
    if (!turning_)
        return;
    elapsed_ += UpdateStep();
    if (elapsed_ >= kDuration)
        Finish();
}

void TCPageTurn::Draw(Nubra::Graphics* g)
{
    Nubra::Image* book = book_ ? book_.GetImage() : nullptr;
    const int half = width / 2;
    if (book)
        g->DrawImage(book, Nubra::Rect(0, 0, width, height), Nubra::Rect(0, 0, book->width, book->height));
    const float angle = Eased(GetProgress()) * std::numbers::pi_v<float>;
    const float lift = std::sin(angle);
    const int leafWidth = int(std::abs(std::cos(angle)) * half);
    // Forwards the leaf leaves the right page and lays down on the left; backwards the opposite.
    const bool onRight = (angle < std::numbers::pi_v<float> / 2) != backward_;
    const Nubra::Rect leaf(onRight ? half : half - leafWidth, -int(lift * kLift), leafWidth, height + int(2 * lift * kLift));
    // The shadow the raised leaf throws on the page it uncovers.
    const int shadow = int(lift * 60);
    g->SetColor(Nubra::Color(40, 20, 8, int(lift * 90)));
    g->FillRect(onRight ? half + leafWidth : half - leafWidth - shadow, kPaperInset, shadow, height - 2 * kPaperInset);
    if (book && leafWidth > 0) {
        const int bookHalf = book->width / 2;
        const Nubra::Rect source(onRight ? bookHalf : 0, 0, bookHalf, book->height);
        g->DrawImage(book, leaf, source);
    }
    // The leaf darkens as it stands up against the light.
    g->SetColor(Nubra::Color(60, 30, 10, int(lift * 110)));
    g->FillRect(leaf);
}
