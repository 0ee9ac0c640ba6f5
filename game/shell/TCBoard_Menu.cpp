#include "game/shell/TCBoard_Menu.h"

#include "framework/graphics/Graphics.h"

namespace {

// A picture drawn through a transform leaves out its last column and row; under a full-screen
// backdrop they would keep whatever the screen showed before, the cafe of the last day above all.
// The rest the backdrop's opaque picture covers.
void ClearBehind(Nubra::Graphics* g, const TCCandyWidget& backdrop)
{
    g->SetColor(Nubra::Color(0, 0, 0));
    g->FillRect(backdrop.width - 1, 0, 1, backdrop.height);
    g->FillRect(0, backdrop.height - 1, backdrop.width, 1);
}

} // namespace

TCBoard_Menu::TCBoard_Menu(TCEngine* app, pugi::xml_node uiRoot) : TCDialog(nullptr, app)
{
    SetVisible(false);
    FindDialogNode(uiRoot, "global_bkg");
    FindDialogNode(uiRoot, "menu_bg");
}

void TCBoard_Menu::Draw(Nubra::Graphics* g)
{
    ClearBehind(g, *this);
    TCDialog::Draw(g);
}

TCBoard_LoadScreen::TCBoard_LoadScreen(TCEngine* app, pugi::xml_node uiRoot) : TCDialog(nullptr, app)
{
    SetVisible(false);
    FindDialogNode(uiRoot, "load_screen");
}

void TCBoard_LoadScreen::Draw(Nubra::Graphics* g)
{
    ClearBehind(g, *this);
    TCDialog::Draw(g);
}
