/*
 * Loads an id-to-text table from the loc elements of an XML file and answers lookups, marking any
 * id it lacks.
 */
#include "engine/core/TCLocalization.h"

#include "engine/core/XmlHelpers.h"
#include "framework/util/StringUtils.h"

bool TCLocalization::Load(const char* path)
{
    // Without its texts every screen would show bare ids.
    const XmlNodeRef root = OpenRequiredXml(path, "root");
    if (!root)
        return true;
    ForEachNode(root.node, "loc", [this](pugi::xml_node element) {
        std::string id;
        // An element without an id is skipped. When an id comes twice, emplace keeps the first
        // text.
        if (XmlGetString(element, "id", id)) {
            std::wstring text;
            XmlGetWideString(element, "text", text);
            texts_.emplace(id, text);
        }
        return true;
    });
    return true;
}

std::wstring TCLocalization::GetText(const std::string& id) const
{
    const auto found = texts_.find(id);
    // A missing id shows as itself after a dollar sign, so "menu_start" reads L"$menu_start" on
    // screen.
    return found != texts_.end() ? found->second : L"$" + Nubra::Utf8ToWString(id);
}
