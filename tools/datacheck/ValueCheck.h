#pragma once
// Values the game reads but cannot use: refused by the data check beside its reference checks.
#include <pugixml.hpp>

#include <functional>
#include <string>

using ValueReport = std::function<void(const std::string&)>;

// Each control's and each call message's function must be one the game has; no two effects may
// share a name (the later would hide the earlier).
void CheckEffectFunctions(const pugi::xml_document& effects, const ValueReport& report);

// Every time and value of a strip's episodes must be a number a strip can use: no nan, no
// infinity, no time beyond an hour, no value beyond what a screen or a volume can take.
void CheckComixNumbers(const pugi::xml_document& comix, const ValueReport& report);
