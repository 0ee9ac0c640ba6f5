#pragma once

class TBoard_Hud;
class TCBoard_Game3;
class TCCandyWidget;
class TCProfileStore;
namespace Nubra {
class WidgetManager;
} // namespace Nubra

// What the developer keys and the developer's title reach in the game: all levels opened, the
// display's scene list stepped through and its entries moved about, the object under the mouse.
// Dormant unless developer mode is on, like the keys themselves. Installs itself into the
// developer settings and takes itself out again.
class TCDeveloperHooks {
public:
    TCDeveloperHooks(TBoard_Hud& hud, TCBoard_Game3& board, TCProfileStore& profiles,
                     const Nubra::WidgetManager& keys);
    ~TCDeveloperHooks();
    TCDeveloperHooks(const TCDeveloperHooks&) = delete;
    TCDeveloperHooks& operator=(const TCDeveloperHooks&) = delete;

    TCCandyWidget* GetSelectedScene() const { return selected_; }

private:
    void SelectScene(int scene);
    void HighlightSelected();
    void MoveSelected(int key);
    // Shift moves ten pixels a key, Control a hundred.
    int Step() const;

    TBoard_Hud& hud_;
    TCBoard_Game3& board_;
    const Nubra::WidgetManager& keys_;
    TCCandyWidget* selected_ = nullptr;
};
