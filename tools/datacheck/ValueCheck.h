#pragma once
// Values the game reads but cannot use: refused by the data check beside its reference checks.
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

using ValueReport = std::function<void(const std::string&)>;

// The game's effect functions that no control and no call message of the file names, in the
// order of the game's table.
std::vector<std::string> UnnamedEffectFunctions(const pugi::xml_document& effects);

// Every time and value of a strip's episodes must be a number a strip can use: no nan, no
// infinity, no time beyond an hour, no value beyond what a screen or a volume can take.
void CheckComixNumbers(const pugi::xml_document& comix, const ValueReport& report);
