/*
 * Helpers the shell screens call on controls that a layout may lack. Each setter does nothing when
 * given a null widget or a control of the wrong kind, and otherwise forwards to the widget's own
 * setter. The lookups return an empty id or the fallback text instead of failing.
 */
#include "game/shell/ShellControls.h"

#include "engine/core/TCLocalization.h"
#include "engine/core/TCTexture.h"
#include "engine/core/TCTextureTable.h"
#include "engine/ui/TCButton.h"
#include "engine/ui/TCCandyWidget.h"
#include "engine/ui/TCText.h"
#include "framework/util/StringUtils.h"

std::string FirstKnownTexture(std::initializer_list<std::string> ids)
{
    // The ids are tried in the order given, so the first one that FindTexture resolves wins over
    // later fallbacks.
    for (const std::string& id : ids)
        if (FindTexture(id))
            return id;
    return {};
}

void SetPicture(TCCandyWidget* widget, const std::string& textureId)
{
    TCTexture* texture = widget && !textureId.empty() ? widget->GetTexture(0) : nullptr;
    if (texture)
        texture->SetImage(FindTexture(textureId));
}

void SetControlLabel(TCCandyWidget* control, const std::wstring& label)
{
    // A control that is neither text nor button keeps its label, and so does a null one.
    if (TCText* text = control ? control->AsText() : nullptr)
        text->SetLabel(label);
    else if (auto* button = dynamic_cast<TCButton*>(control))
        button->SetLabel(label);
}

std::wstring TextOr(const TCLocalization& texts, const std::string& id, const std::string& fallback)
{
    std::wstring text = texts.GetText(id);
    // A text counts as missing when GetText returns "$" followed by the id. The fallback's text is
    // returned as the texts give it, even when it is missing too.
    return text == L"$" + Nubra::Utf8ToWString(id) ? texts.GetText(fallback) : text;
}

void SetControlShown(TCCandyWidget* control, bool shown)
{
    if (control)
        control->SetVisible(shown);
}

void SetControlEnabled(TCCandyWidget* control, bool enabled)
{
    if (control)
        control->SetDisabled(!enabled);
}

void SetControlHeld(TCCandyWidget* control, bool held)
{
    if (auto* button = dynamic_cast<TCButton*>(control))
        button->SetHeld(held);
}
