/*
 * Reads the engine's XML content and the values in its attributes. Files are read whole through
 * the data-file layer, any byte-order mark is stripped, and they are parsed with comments and
 * processing instructions kept; OpenRequiredXml also refuses a file that cannot be read, is not
 * XML or has the wrong root. Attribute readers check the text before using it: a value that is not
 * a decimal, lies beyond 1e9 or falls outside a caller's range is warned about with the caller's
 * default and leaves the output untouched. Selections catch path errors and log them instead of
 * throwing.
 */
#include "engine/core/XmlHelpers.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "framework/data/PakFile.h"
#include "framework/util/StringUtils.h"
#include "platform/Files.h"

namespace {

// Enough digits for any 64-bit value; more would overflow before they add anything.
constexpr int kMaxDigits = 18;

struct ParsedInt {
    int64_t value = 0;
    int64_t scale = 1; // 10^(digits consumed)
};

// Reads an optional '-' then up to kMaxDigits digits, stopping at the first other character; no
// whitespace or '+' is skipped. Example: "-42x" gives value -42 with scale 100, and "05" gives 5
// with scale 100.
ParsedInt ParseInt(std::string_view text)
{
    ParsedInt parsed;
    bool negative = !text.empty() && text.front() == '-';
    size_t at = negative ? 1 : 0;
    for (int digits = 0; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < kMaxDigits; ++at, ++digits) {
        parsed.value = parsed.value * 10 + (text[at] - '0');
        parsed.scale *= 10;
    }
    if (negative)
        parsed.value = -parsed.value;
    return parsed;
}

struct ParsedFixed {
    int64_t intPart = 0;
    int64_t fraction = 0;
    int64_t scale = 1;
};

// Example: "3.05" gives intPart 3, fraction 5 and scale 100, that is 3 + 5/100; without a dot the
// scale stays 1 and the fraction 0.
ParsedFixed ParseFixed(std::string_view text)
{
    ParsedFixed parsed;
    size_t dot = text.find('.');
    parsed.intPart = ParseInt(text.substr(0, dot)).value;
    if (dot != std::string_view::npos) {
        ParsedInt fraction = ParseInt(text.substr(dot + 1));
        parsed.fraction = fraction.value;
        parsed.scale = fraction.scale;
    }
    // "-0.5" has no sign left in its integer part.
    if (!text.empty() && text.front() == '-' && parsed.fraction > 0)
        parsed.fraction = -parsed.fraction;
    // For "-1.5" the integer part is -1 and the fraction becomes -5, so -1 + -5/10 gives -1.5; a
    // zero fraction has no sign to carry.
    return parsed;
}

// Equal as soon as either text ends: every prefix of a word and every extension of it match.
template <typename Char>
bool EqualUntilEither(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    // Example: "tr" and "trueish" both match "true", while "tx" does not; an empty text matches
    // anything.
    size_t n = std::min(a.size(), b.size());
    return a.substr(0, n) == b.substr(0, n);
}

bool MatchesTrue(std::string_view text) { return EqualUntilEither<char>(text, "true"); }

template <typename T>
T Clamp(int64_t value)
{
    // Example: Clamp<unsigned>(-5) gives 0 and Clamp<int>(5000000000) gives the largest int.
    return static_cast<T>(std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Lengths must match first; characters go through unsigned char because std::tolower on a
    // negative char is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether text is a decimal number as the content writes them: a minus, digits, a fraction.
// The parsers above take the digits they find and stop; a text that is not one of these would
// become a number nobody wrote, so it is named and not used.
bool IsDecimal(std::string_view text)
{
    // Surrounding whitespace is ignored; after that one leading '-', digits and at most one dot
    // are allowed, and at least one digit is needed. Examples: "5." and "-.5" pass, while ".",
    // "+5", "1.2.3" and "" fail.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    bool digits = false, dot = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !dot)
            dot = true;
        else
            return false;
    }
    return digits;
}

// No count, time, place or amount of the game comes near this; beyond it a value would only
// overflow the integers it becomes.
constexpr double kLargestValue = 1e9;

std::string DefaultText(double value)
{
    char text[32];
    // %g keeps defaults short: 100 prints as "100", 0.5 as "0.5" and 1e9 as "1e+09".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Names a value the game cannot use, with the default the reader keeps in its place.
void WarnUnusable(pugi::xml_node node, const char* name, const char* text, const char* why, double kept)
{
    WarnContentValue(node, name, text, std::string(why) + "; the default " + DefaultText(kept) + " stays");
}

// Whether a decimal as written can be used; one that cannot is named, and the reader leaves its
// output, the caller's default, alone.
bool UsableDecimal(pugi::xml_node node, const char* name, const char* text, double kept)
{
    if (IsDecimal(text))
        return true;
    WarnUnusable(node, name, text, "not a number", kept);
    return false;
}

// The same for a number, which must also lie within what the game can use.
bool UsableNumber(pugi::xml_node node, const char* name, const char* text, double value, double kept)
{
    if (!UsableDecimal(node, name, text, kept))
        return false;
    // Example: "2000000000" is a decimal, but 2e9 exceeds kLargestValue, so it is warned about and
    // the caller's default stays.
    if (std::fabs(value) <= kLargestValue)
        return true;
    WarnUnusable(node, name, text, "beyond any number the game can use", kept);
    return false;
}

// The line of a parse error, counted in the bytes as they came.
int LineAt(const unsigned char* bytes, size_t size, ptrdiff_t offset)
{
    // Offsets below zero count as 0 and ones past the end as size; the result is the number of
    // newline bytes before the offset, plus one.
    const size_t end = std::min(size, size_t(std::max<ptrdiff_t>(offset, 0)));
    return 1 + int(std::count(bytes, bytes + end, '\n'));
}

const char* AttributeText(pugi::xml_node node, const char* name)
{
    if (!node || !name)
        return nullptr;
    pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.value() : nullptr;
}

void AppendCharacterData(pugi::xml_node node, std::string& out)
{
    // Comments and processing instructions, which the parse keeps, are skipped; element children
    // are searched recursively, so the text comes out in document order.
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            AppendCharacterData(child, out);
    }
}

// Built by appending: GCC 12 warns falsely on "x" + std::string(...) here.
std::string Quoted(std::string_view text, char quote)
{
    std::string quoted(1, quote);
    quoted.append(text);
    quoted.push_back(quote);
    return quoted;
}

} // namespace

std::vector<char> ReadWholeFile(const char* path, bool& opened)
{
    std::vector<char> bytes;
    Nubra::PFILE* file = Nubra::PakFileOpen(path, "rb");
    // opened is true for an empty file too, which gives an empty vector.
    opened = file != nullptr;
    if (!file)
        return bytes;
    Nubra::PakFileSeek(file, 0, 2);
    long size = Nubra::PakFileTell(file);
    Nubra::PakFileSeek(file, 0, 0);
    if (size > 0) {
        // The buffer is sized from PakFileTell and then shrunk to what PakFileRead returns, so a
        // short read leaves no unread tail.
        bytes.resize(static_cast<size_t>(size));
        bytes.resize(Nubra::PakFileRead(bytes.data(), 1, bytes.size(), file));
    }
    Nubra::PakFileClose(file);
    return bytes;
}

XmlDocument CreateXmlDocument() { return std::make_shared<pugi::xml_document>(); }

namespace {

pugi::xml_parse_result ParseXml(const void* data, size_t size, pugi::xml_document& document)
{
    auto bytes = static_cast<const unsigned char*>(data);
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    size_t skip = 0;
    // The UTF-16 marks set the encoding and the UTF-8 mark is only skipped; skip keeps any mark
    // out of the bytes the parser sees.
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        encoding = pugi::encoding_utf16_le;
        skip = 2;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        encoding = pugi::encoding_utf16_be;
        skip = 2;
    } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        skip = 3;
    }
    document.reset();
    // Comments and processing instructions stay in the tree, where child walks can see them.
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
    pugi::xml_parse_result result = document.load_buffer(bytes + skip, size - skip, options, encoding);
    // The offset is moved back past the skipped mark, so error lines are counted in the bytes as
    // read.
    result.offset += ptrdiff_t(skip);
    return result;
}

} // namespace

bool LoadXmlBuffer(const void* data, size_t size, pugi::xml_document& document)
{
    // The source is cleared before parsing; LoadXmlFile sets the path only after the parse
    // succeeds.
    NoteXmlSource(document, {});
    return ParseXml(data, size, document).status == pugi::status_ok;
}

bool LoadXmlFile(const char* path, pugi::xml_document& document)
{
    bool opened = false;
    std::vector<char> bytes = ReadWholeFile(path, opened);
    if (!opened) {
        // A file that cannot be opened leaves an empty document, not the previous contents.
        document.reset();
        return false;
    }
    if (!LoadXmlBuffer(bytes.data(), bytes.size(), document))
        return false;
    NoteXmlSource(document, path);
    return true;
}

XmlDocument OpenXmlFile(const char* path)
{
    XmlDocument document = CreateXmlDocument();
    return LoadXmlFile(path, *document) ? document : nullptr;
}

XmlNodeRef OpenXmlRoot(const char* path)
{
    XmlDocument document = OpenXmlFile(path);
    // The path "root" selects a child element named root of the document; the document rides along
    // in the result so the node stays valid.
    return {document, document ? XmlSelectNode(*document, "root") : pugi::xml_node()};
}

XmlNodeRef OpenRequiredXml(const char* path, const char* rootName)
{
    bool opened = false;
    const std::vector<char> bytes = ReadWholeFile(path, opened);
    if (!opened) {
        const std::string why = plat::WhyUnreadable(path);
        // An empty reason from WhyUnreadable falls back to "cannot be read".
        RefuseContent(path, why.empty() ? "cannot be read" : why);
        return {};
    }
    XmlDocument document = CreateXmlDocument();
    const pugi::xml_parse_result result = ParseXml(bytes.data(), bytes.size(), *document);
    if (!result) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        RefuseContent(path, Nubra::StrFormat("not XML (line %d: %s)", LineAt(data, bytes.size(), result.offset),
                                             result.description()));
        return {};
    }
    NoteXmlSource(*document, path);
    const pugi::xml_node root = document->document_element();
    // The root name must match exactly, case included.
    if (std::strcmp(root.name(), rootName) != 0) {
        RefuseContent(path, Nubra::StrFormat("its root element is <%s>, not <%s>", root.name(), rootName));
        return {};
    }
    return {document, root};
}

bool XmlSelectNodes(pugi::xml_node node, const char* path, pugi::xpath_node_set& out)
{
    // out is emptied first, so a failure never leaves an earlier selection behind; true with an
    // empty set means the path was valid but matched nothing.
    out = {};
    if (!node || !path)
        return false;
    try {
        out = node.select_nodes(path);
        return true;
    } catch (const pugi::xpath_exception& error) {
        WriteLog("WARNING: bad XML path '%s': %s", path, error.what());
        return false;
    }
}

pugi::xml_node XmlSelectNode(pugi::xml_node node, const char* path)
{
    if (!node || !path)
        return {};
    try {
        // select_node gives the first match in document order, or a null node.
        return node.select_node(path).node();
    } catch (const pugi::xpath_exception& error) {
        WriteLog("WARNING: bad XML path '%s': %s", path, error.what());
        return {};
    }
}

std::string XmlPathLiteral(std::string_view text)
{
    // Text without '"' is wrapped in '"', and text without '\'' in '\''. With both kinds, a"b'c
    // becomes concat("a", '"', "b'c").
    if (text.find('"') == std::string_view::npos)
        return Quoted(text, '"');
    if (text.find('\'') == std::string_view::npos)
        return Quoted(text, '\'');
    // Both quote kinds: the path language has no escapes, so join the pieces around each '"'.
    std::string joined = "concat(";
    size_t start = 0;
    // Each '"' becomes its own '\''-quoted literal between the '"'-quoted pieces on either side; a
    // leading or trailing '"' leaves an empty piece.
    for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', start)) {
        joined += Quoted(text.substr(start, quote - start), '"');
        joined += ", '\"', ";
        start = quote + 1;
    }
    joined += Quoted(text.substr(start), '"');
    joined += ")";
    return joined;
}

bool ForEachNode(pugi::xml_node node, const char* path, const XmlNodeCallback& callback)
{
    pugi::xpath_node_set nodes;
    if (!XmlSelectNodes(node, path, nodes))
        return false;
    // Stopping early through the callback still returns true.
    for (const pugi::xpath_node& item : nodes)
        if (!callback(item.node()))
            break;
    return true;
}

bool ForEachChild(pugi::xml_node node, pugi::xml_node_type type, const XmlNodeCallback& callback)
{
    if (!node)
        return false;
    for (pugi::xml_node child : node.children())
        if (child.type() == type && !callback(child))
            break;
    return true;
}

bool ForEachAttribute(pugi::xml_node node, const XmlAttributeCallback& callback)
{
    if (!node)
        return false;
    for (pugi::xml_attribute attribute : node.attributes())
        if (!callback(attribute))
            break;
    return true;
}

size_t CountNodes(pugi::xml_node node, const char* path)
{
    pugi::xpath_node_set nodes;
    // A bad path or a null node counts as 0.
    XmlSelectNodes(node, path, nodes);
    return nodes.size();
}

size_t CountChildren(pugi::xml_node node, pugi::xml_node_type type)
{
    size_t count = 0;
    // Only direct children of the given type count; a null node gives 0.
    for (pugi::xml_node child : node.children())
        count += child.type() == type;
    return count;
}

bool GetNodeText(pugi::xml_node node, XmlTextKind kind, std::string& out)
{
    if (!node)
        return false;
    std::string text;
    switch (kind) {
    case XmlTextKind::Name:
        text = node.name();
        break;
    case XmlTextKind::Text:
        // A text node gives its own value; an element gives all its descendants' character data
        // joined.
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text = node.value();
        else
            AppendCharacterData(node, text);
        break;
    case XmlTextKind::Value:
        text = node.value();
        break;
    }
    // An empty result leaves out untouched, just as a missing value does.
    if (text.empty())
        return false;
    out = std::move(text);
    return true;
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, const char* name)
{
    return node && name ? node.attribute(name) : pugi::xml_attribute();
}

bool XmlGetString(pugi::xml_node node, const char* name, std::string& out)
{
    const char* text = AttributeText(node, name);
    if (!text)
        return false;
    out = text;
    return true;
}

bool XmlGetWideString(pugi::xml_node node, const char* name, std::wstring& out)
{
    const char* text = AttributeText(node, name);
    if (!text)
        return false;
    out = Nubra::Utf8ToWString(text);
    return true;
}

bool XmlGetInt(pugi::xml_node node, const char* name, int& out)
{
    const char* text = AttributeText(node, name);
    if (!text)
        return false;
    // The default passed on is out itself, so the warning names the value the caller set
    // beforehand. After the 1e9 check the clamp changes nothing but keeps the conversion within
    // int.
    const int64_t value = ParseInt(text).value;
    if (!UsableNumber(node, name, text, double(value), out))
        return false;
    out = Clamp<int>(value);
    return true;
}

bool XmlGetIntByName(pugi::xml_node node, const char* name, unsigned& out)
{
    const char* text = AttributeText(node, name);
    // Only the decimal form is checked, not the size; Clamp then maps negatives to 0 and anything
    // above the unsigned range to its maximum, so "-3" reads as 0.
    if (!text || !UsableDecimal(node, name, text, out))
        return false;
    out = Clamp<unsigned>(ParseInt(text).value);
    return true;
}

bool XmlGetFixed(pugi::xml_node node, const char* name, int64_t& intPart, int64_t& fraction, int64_t& fractionScale)
{
    const char* text = AttributeText(node, name);
    // The warning names intPart as the default that stays.
    if (!text || !UsableDecimal(node, name, text, double(intPart)))
        return false;
    ParsedFixed parsed = ParseFixed(text);
    intPart = parsed.intPart;
    fraction = parsed.fraction;
    fractionScale = parsed.scale;
    return true;
}

bool XmlGetFloat(pugi::xml_node node, const char* name, float& out)
{
    const char* text = AttributeText(node, name);
    if (!text)
        return false;
    ParsedFixed parsed = ParseFixed(text);
    // No separate decimal check comes first here; UsableNumber makes it before value is stored.
    const double value = double(parsed.intPart) + double(parsed.fraction) / double(parsed.scale);
    if (!UsableNumber(node, name, text, value, out))
        return false;
    out = static_cast<float>(value);
    return true;
}

namespace {

template <typename T>
bool GetWithin(pugi::xml_node node, const char* name, T least, T most, T& out,
               bool (*read)(pugi::xml_node, const char*, T&))
{
    // Reading into a copy keeps out untouched when the value is out of range. Example: XmlGetIntIn
    // with 0..100 and "150" warns "not from 0 to 100" with out's value and returns false.
    T value = out;
    if (!read(node, name, value))
        return false;
    if (value < least || value > most) {
        const std::string why = "not from " + DefaultText(least) + " to " + DefaultText(most);
        WarnUnusable(node, name, AttributeText(node, name), why.c_str(), out);
        return false;
    }
    out = value;
    return true;
}

} // namespace

bool XmlGetIntIn(pugi::xml_node node, const char* name, int least, int most, int& out)
{
    return GetWithin(node, name, least, most, out, XmlGetInt);
}

bool XmlGetFloatIn(pugi::xml_node node, const char* name, float least, float most, float& out)
{
    return GetWithin(node, name, least, most, out, XmlGetFloat);
}

bool XmlGetBool(pugi::xml_node node, const char* name, bool& out)
{
    const char* text = AttributeText(node, name);
    if (!text)
        return false;
    // The accepted words are non-empty text that MatchesTrue accepts and exactly "false"; anything
    // else must be a decimal, and empty text fails that check.
    const bool word = (*text && MatchesTrue(text)) || std::strcmp(text, "false") == 0;
    if (!word && !UsableDecimal(node, name, text, out))
        return false;
    // Decimals count by their integer part: "2" and "-1" are true, while "0.9" is false because
    // ParseInt stops at the dot.
    out = MatchesTrue(text) || ParseInt(text).value != 0;
    return true;
}

bool XmlGetBoolA(pugi::xml_node node, const char* name, bool& out)
{
    const char* text = AttributeText(node, name);
    // "true" is not a decimal here, so it is warned about and out is left as it was.
    if (!text || !UsableDecimal(node, name, text, out))
        return false;
    out = ParseInt(text).value != 0;
    return true;
}

namespace {

// Clears out, then ORs in the value of every entry that some non-empty comma-separated token names.
template <typename Flag, typename Names>
bool OrMatchingFlags(pugi::xml_node node, const char* name, const Flag* table, size_t count, Names names,
                     unsigned& out)
{
    if (!table || count == 0)
        return false;
    const char* text = AttributeText(node, name);
    if (!text)
        return false;
    // out is cleared only after the table and attribute checks, so those failures leave it
    // untouched.
    out = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view token = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // Empty tokens from ",," or a leading comma are skipped; a trailing comma ends the loop
        // with nothing left. Repeating a token ORs the same bits again and changes nothing.
        if (token.empty())
            continue;
        // A token may set the bits of several entries; entries with a null name are never matched.
        for (size_t i = 0; i < count; ++i)
            if (table[i].name && names(token, table[i].name))
                out |= table[i].value;
    }
    return true;
}

} // namespace

bool XmlGetFlags(pugi::xml_node node, const char* name, const XmlFlag* table, size_t count, unsigned& out)
{
    return OrMatchingFlags(node, name, table, count, EqualNoCase, out);
}

bool XmlGetFlags(pugi::xml_node node, const char* name, const XmlWideFlag* table, size_t count, unsigned& out)
{
    auto names = [](std::string_view token, const wchar_t* flagName) {
        // Each token is widened from UTF-8 before the prefix comparison.
        return EqualUntilEither<wchar_t>(Nubra::Utf8ToWString(std::string(token)), flagName);
    };
    return OrMatchingFlags(node, name, table, count, names, out);
}

bool XmlGetColorA(pugi::xml_node node, const char* name, Nubra::Color& out)
{
    const char* text = AttributeText(node, name);
    // Read as wide integers: a component past an int's range would be undefined for "%d".
    long long red, green, blue;
    // Text that does not give three numbers returns false without a warning, and text after the
    // third number is ignored. Example: "255;128;0" gives red 255, green 128, blue 0 with alpha
    // 255.
    if (!text || std::sscanf(text, "%lld;%lld;%lld", &red, &green, &blue) != 3)
        return false;
    if (std::max({red, green, blue}) > 255 || std::min({red, green, blue}) < 0) {
        WarnContentValue(node, name, text, "not a colour (three numbers from 0 to 255); the default stays");
        return false;
    }
    out = Nubra::Color(int(red), int(green), int(blue), 255);
    return true;
}

bool XmlGetPointA(pugi::xml_node node, const char* name, Nubra::NubraVector2& out)
{
    const char* text = AttributeText(node, name);
    float x, y;
    // A text that does not give two numbers returns false without a warning.
    if (!text || std::sscanf(text, "%f;%f", &x, &y) != 2)
        return false;
    // Points place things on a 1024 x 768 screen; nan, infinities and far-off values would
    // only overflow the integer geometry they become.
    constexpr float kFarthest = 1e6f;
    // Written as a negated <= so that nan, for which every comparison is false, is rejected too.
    if (!(std::fabs(x) <= kFarthest && std::fabs(y) <= kFarthest)) {
        WarnContentValue(node, name, text, "not a point on the screen");
        return false;
    }
    out = {x, y};
    return true;
}

bool XmlSetAttribute(pugi::xml_node node, const char* name, const char* format, ...)
{
    if (!node || !name || !format)
        return false;
    // vsnprintf cuts longer output to fit the buffer along with its terminator.
    char text[1025];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // An existing attribute is reused, so setting the same name twice never adds a duplicate.
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    return attribute && attribute.set_value(text);
}

pugi::xml_node XmlCreateElement(pugi::xml_node parent, const char* name, pugi::xml_node before)
{
    if (!parent || !name)
        return {};
    return before ? parent.insert_child_before(name, before) : parent.append_child(name);
}
