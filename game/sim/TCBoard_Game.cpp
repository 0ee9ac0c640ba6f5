/*
 * A widget the size of the screen that hands its per-frame update, key releases, drawing, mouse
 * movement and clicks to the board core it holds by reference. Every handler except MouseDown lets
 * the base widget run first. In developer mode it also draws the core's watch lines and asks the
 * manager for an overlay pass that draws the core's debug highlight. Showing the board gives it
 * the parent's focus, and hiding it clears that focus.
 */
#include "game/sim/TCBoard_Game.h"

#include "engine/core/Log.h"
#include "engine/core/TCDebugSettings.h"
#include "engine/core/TCEngine.h"
#include "framework/graphics/Graphics.h"
#include "framework/text/Font.h"
#include "framework/util/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/sim/TCBoardCore.h"

TCBoard_Game::TCBoard_Game(TCCandyWidget* parent, TCBoardCore& core) : TCCandyWidget(parent), core_(core)
{
    SetName("board");
    // Without an engine, the fixed screen-size constants set the board's size.
    if (gTCEngine)
        Resize(0, 0, gTCEngine->width, gTCEngine->height);
    else
        Resize(0, 0, kScreenWidth, kScreenHeight);
}

void TCBoard_Game::Update()
{
    TCCandyWidget::Update();
    core_.Update();
}

void TCBoard_Game::KeyUp(int key)
{
    TCCandyWidget::KeyUp(key);
    core_.KeyUp(key);
}

void TCBoard_Game::Draw(Nubra::Graphics* g)
{
    TCCandyWidget::Draw(g);
    core_.Draw(*g);
    if (IsDeveloperMode()) {
        DrawWatchLines(*g);
        // The developer's pick lies on the display, which draws over the board.
        if (manager)
            manager->DeferOverlay(this, priority);
    }
}

void TCBoard_Game::DrawOverlay(Nubra::Graphics* g) { core_.DrawDebugHighlight(*g); }

void TCBoard_Game::DrawWatchLines(Nubra::Graphics& g)
{
    Nubra::Font* font = DebugSettings().GetMonoFont();
    if (!font || core_.GetDebugWatches().empty())
        return;
    g.SetFont(font);
    g.SetColor(Nubra::Color(255, 255, 255));
    // The first baseline sits one ascent down so the first line's glyphs start at the top edge,
    // and each later line moves down one font height. For example, ascent 12 and height 16 give
    // baselines 12, 28 and 44.
    int baseline = font->GetAscent();
    for (const auto& [name, line] : core_.GetDebugWatches()) {
        g.DrawString(Nubra::StringToWString(line), 0, baseline);
        baseline += font->GetHeight();
    }
}

void TCBoard_Game::SetVisible(bool visible)
{
    TCCandyWidget::SetVisible(visible);
    // Keeps the core's shown flag in step with the widget's visibility.
    core_.SetShown(visible);
}

void TCBoard_Game::MouseMove(int x, int y)
{
    TCCandyWidget::MouseMove(x, y);
    core_.UpdateHover(x, y);
}

void TCBoard_Game::MouseDown(int x, int y, int button, int clickCount)
{
    (void)clickCount;
    // The base widget's MouseDown is not called here, and the click count is dropped before the
    // core sees the click.
    core_.MouseDown(x, y, button);
}

void TCBoard_Game::OnShow()
{
    // Taking focus while shown is what routes key releases to KeyUp and on to the core.
    if (parent)
        parent->SetFocus(this);
}

void TCBoard_Game::OnHide()
{
    if (parent)
        parent->SetFocus(nullptr);
}
