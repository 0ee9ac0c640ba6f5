/*
 * Shows modal boxes through SDL. With the dummy video driver, or when SDL cannot show one, it logs
 * the text and returns the first button's answer instead. MessageBoxService hands out whichever
 * box is current, starting from the SDL one; FakeMessageBox records each box and answers from a
 * queue.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include "platform/Replaceable.h"

namespace plat {

// Ok for every button set but YesNo, being each set's first button.
MsgBoxResult FirstAnswer(MsgBoxButtons buttons) { return buttons == MsgBoxButtons::YesNo ? MsgBoxResult::Yes : MsgBoxResult::Ok; }

namespace {

Uint32 IconFlag(MsgBoxIcon icon)
{
    switch (icon) {
    case MsgBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MsgBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

class SdlMessageBox : public IMessageBox {
public:
    MsgBoxResult Show(const std::string& title, const std::string& text, MsgBoxButtons buttons,
                      MsgBoxIcon icon) override
    {
        // SDL_VIDEODRIVER=dummy means there is no screen to show a box on.
        if (Headless())
            return Unseen(title, text, buttons);
        std::vector<SDL_MessageBoxButtonData> data;
        switch (buttons) {
        // A single button answers both Return and Escape.
        case MsgBoxButtons::Ok: data = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(MsgBoxResult::Ok), "OK"}}; break;
        case MsgBoxButtons::OkCancel:
            data = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(MsgBoxResult::Ok), "OK"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(MsgBoxResult::Cancel), "Cancel"}};
            break;
        case MsgBoxButtons::CloseNow:
            data = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(MsgBoxResult::Ok), "Close Now"}};
            break;
        case MsgBoxButtons::YesNo:
            data = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(MsgBoxResult::Yes), "Yes"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(MsgBoxResult::No), "No"}};
            break;
        }
        // No parent window; data and the strings outlive the call.
        SDL_MessageBoxData box{IconFlag(icon), nullptr, title.c_str(), text.c_str(), int(data.size()), data.data(), nullptr};
        int pressed = -1;
        // A failed call, or a box closed without a button (id -1), falls back to the console
        // answer.
        if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0)
            return Unseen(title, text, buttons);
        // Each button's id is its MsgBoxResult value, so the id casts straight back.
        return static_cast<MsgBoxResult>(pressed);
    }

private:
    static bool Headless()
    {
        const char* driver = SDL_getenv("SDL_VIDEODRIVER");
        return driver && SDL_strcmp(driver, "dummy") == 0;
    }

    // No display to show it on: say it on the console and take the default answer.
    static MsgBoxResult Unseen(const std::string& title, const std::string& text, MsgBoxButtons buttons)
    {
        SDL_Log("%s: %s", title.c_str(), text.c_str());
        return FirstAnswer(buttons);
    }
};

IMessageBox& SdlBox()
{
    // One SDL box for the whole program, made on first use.
    static SdlMessageBox box;
    return box;
}

constinit Replaceable<IMessageBox> current(SdlBox);

} // namespace

IMessageBox& MessageBoxService() { return current.Get(); }

void SetMessageBoxService(IMessageBox* service) { current.Set(service); }

MsgBoxResult FakeMessageBox::Show(const std::string& title, const std::string& text, MsgBoxButtons buttons,
                                  MsgBoxIcon icon)
{
    shown.push_back({title, text, buttons, icon});
    // Past the queue, the first button answers, as an unseen box would.
    if (answers.empty())
        return FirstAnswer(buttons);
    MsgBoxResult answer = answers.front();
    // Answers are used first in, first out.
    answers.erase(answers.begin());
    return answer;
}

} // namespace plat
