/*
 * Two checks on game data read with pugixml. One collects every function name that an effect
 * control or call message mentions and returns the game's callback names found nowhere among them.
 * The other walks each episode of each comic strip and reports, through the caller's callback, any
 * listed time or value attribute whose largest number is not a number or exceeds its limit. The
 * number parser and location formatter serve only the strip check.
 */
#include "tools/datacheck/ValueCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/core/TCEffectCallbacks.h"

namespace {

// A strip lasts minutes; positions, angles, scales and volumes stay far below a million.
constexpr double kLongestTime = 3600.0;
constexpr double kLargestValue = 1e6;

// The largest magnitude among the numbers of a value ("12", "3;-40" for a point, "true"), or
// nan when a part spells no number.
double LargestPart(const std::string& text)
{
    // Booleans count as zero, so they pass any limit.
    if (text == "true" || text == "false")
        return 0.0;
    double largest = 0.0;
    size_t start = 0;
    while (true) {
        // find gives npos once no ';' remains, and min clamps it to the end, so the last part runs
        // to the string's end. For example, "3;-40" yields parts "3" and "-40" and returns 40.
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string part = text.substr(start, end - start);
        char* stop = nullptr;
        const double value = std::strtod(part.c_str(), &stop);
        // strtod must consume the whole part. An empty part, as in "3;" or ";", or trailing text
        // returns nan. "inf" parses and is stopped later by the limit.
        if (part.empty() || *stop != '\0' || std::isnan(value))
            return NAN;
        largest = std::max(largest, std::fabs(value));
        if (end == text.size())
            return largest;
        start = end + 1;
    }
}

std::string Where(pugi::xml_node node, const char* attribute)
{
    return "<" + std::string(node.name()) + " " + attribute + "=\"" + node.attribute(attribute).value() + "\">";
}

} // namespace

std::vector<std::string> UnnamedEffectFunctions(const pugi::xml_document& effects)
{
    // std::less<> lets contains look up a string_view without building a string.
    std::set<std::string, std::less<>> named;
    for (const pugi::xpath_node& control : effects.select_nodes("/effects/effect//control"))
        named.insert(control.node().attribute("function").value());
    for (const pugi::xpath_node& message : effects.select_nodes("/effects/effect/messages/message[@command='call']"))
        named.insert(message.node().attribute("timer_id").value());
    std::vector<std::string> unnamed;
    // The result keeps the order of the callback table.
    for (std::string_view name : EffectCallbackNames())
        if (!named.contains(name))
            unnamed.emplace_back(name);
    return unnamed;
}

void CheckComixNumbers(const pugi::xml_document& comix, const ValueReport& report)
{
    for (pugi::xml_node strip : comix.child("comixes").children("comix")) {
        const std::string name = strip.attribute("name").value();
        for (pugi::xml_node episode : strip.child("episodes").children("episode")) {
            auto check = [&](pugi::xml_node node, const char* attribute, double largest) {
                // An absent attribute is not reported.
                if (!node.attribute(attribute))
                    return;
                // The negated <= also rejects nan, since any comparison with nan is false, and
                // infinity exceeds every limit.
                if (!(LargestPart(node.attribute(attribute).value()) <= largest))
                    report("comix.xml: '" + name + "': " + Where(node, attribute) + " is not a number a strip can use");
            };
            check(episode, "finish_delay", kLongestTime);
            for (pugi::xml_node actor : episode.children("actor")) {
                for (const char* time : {"t", "t1", "t2"})
                    check(actor, time, kLongestTime);
                for (const char* value : {"val", "val1", "val2"})
                    check(actor, value, kLargestValue);
            }
        }
    }
}
