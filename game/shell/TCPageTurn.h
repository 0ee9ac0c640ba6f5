#pragma once
#include <functional>
#include <string>

#include "engine/core/TCTextureTable.h"
#include "engine/ui/TCCandyWidget.h"

// A leaf of the menu book turning over the spine, drawn over the open book while the book moves
// from one page to another. It takes the clicks over the book until it has settled.
class TCPageTurn : public TCCandyWidget {
public:
    static constexpr float kDuration = 0.35f;

    // Where the open book lies on screen and the picture of its two blank pages.
    struct Book {
        Nubra::Rect rect;
        std::string texture;
    };
    // The book the menu's pages lie in.
    static Book MenuBook() { return {{92, 114, 840, 540}, "menu_panel_book"}; }

    TCPageTurn();

    // Turns a leaf of the book right to left, or left to right when backward; then calls the
    // end. A turn under way starts over with the new end in place of its own.
    void Start(const Book& book, bool backward, std::function<void()> onEnd);
    // Ends the turn at once, with its end called.
    void Finish();
    bool IsTurning() const { return turning_; }
    bool IsTurningBackward() const { return backward_; }
    // 0 at the start of the turn, 1 at its end.
    float GetProgress() const;

    void Update() override;
    void Draw(Nubra::Graphics* g) override;

private:
    TCImageRef book_;
    std::string bookTexture_;
    std::function<void()> onEnd_;
    float elapsed_ = 0.0f;
    bool backward_ = false;
    bool turning_ = false;
};
