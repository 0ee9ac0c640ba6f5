/*
 * Checks the XML helpers built on pugixml: loading documents from files and buffers in several
 * encodings, reading typed attributes, selecting nodes by path, reading node text, writing
 * attributes and elements, and keeping a document alive through a held node. Most tests build a
 * one-element document with WithValue, which puts the text under test in attribute "v", and read
 * it back through Element. A reader returns whether it found and accepted a value. On false the
 * caller's output must keep what it held, so each case seeds a sentinel first. The XmlSelection
 * fixture sends the log to a scratch file with developer mode on, so path warnings can be read
 * back.
 */
#include "engine/core/XmlHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "Utf16File.h"

namespace {

// A document parsed from text, for the reader tests.
XmlDocument Parse(const std::string& text)
{
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions cannot sit in a function
    // that returns a value; a failed load prints the text and still returns the document.
    XmlDocument document = CreateXmlDocument();
    EXPECT_TRUE(LoadXmlBuffer(text.data(), text.size(), *document)) << text;
    return document;
}

// For WithValue documents this is the single <e> element that carries "v".
pugi::xml_node Element(const XmlDocument& document) { return document->document_element(); }

// One element whose attribute "v" holds `value`.
XmlDocument WithValue(const std::string& value)
{
    XmlDocument document = CreateXmlDocument();
    // Builds <e v="..."/> in memory; nothing is parsed, so the value reaches the readers exactly
    // as given.
    document->append_child("e").append_attribute("v").set_value(value.c_str());
    return document;
}

// Turns a UTF-32 string into bytes in the named form: utf8bom, utf16le and utf16be start with
// their byte order mark, and plain utf8 has none. Code points from 0x10000 up become surrogate
// pairs in UTF-16 and four-byte sequences in UTF-8. For example U+1D11E gives 0x1D11E - 0x10000 =
// 0xD11E, whose top ten bits 0x34 and low ten bits 0x11E make the units 0xD834 and 0xDD1E.
std::string Encode(const std::u32string& text, const std::string& form)
{
    std::string bytes;
    // Appends one 16-bit unit in the form's byte order; it is only reached for the utf16 forms, so
    // any form other than utf16le is written big-endian here.
    auto unit16 = [&](unsigned u) {
        if (form == "utf16le")
            bytes += {char(u & 0xFF), char(u >> 8)};
        else
            bytes += {char(u >> 8), char(u & 0xFF)};
    };
    // The mark is assigned to the still-empty buffer before any character is appended, so it
    // always comes first.
    if (form == "utf8bom")
        bytes = "\xEF\xBB\xBF";
    if (form == "utf16le")
        bytes = "\xFF\xFE";
    if (form == "utf16be")
        bytes = "\xFE\xFF";
    for (char32_t c : text) {
        if (form.starts_with("utf16")) {
            if (c >= 0x10000) {
                unit16(0xD800 + ((c - 0x10000) >> 10));
                unit16(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit16(c);
            }
        } else if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            // Two-byte UTF-8: é (0xE9) gives 0xC0|3 = 0xC3 followed by 0x80|0x29 = 0xA9.
            bytes += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            bytes += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        } else {
            bytes += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                      char(0x80 | (c & 0x3F))};
        }
    }
    return bytes;
}

// The same text is written once per encoding, with a two-byte and a four-byte character in an
// attribute and text split across a child element. Every file must load and give the same wide
// attribute and the same gathered element text.
TEST(XmlHelpers, EveryByteOrderMarkLoadsTheSameDocumentFromAFile)
{
    const std::u32string text = U"<root><item name=\"Caf\u00e9 \U0001D11E\">x<b>y</b></item></root>";
    fixtures::TempFolder folder("xml_boms");
    for (const char* form : {"utf8", "utf8bom", "utf16le", "utf16be"}) {
        SCOPED_TRACE(form);
        const std::string path = folder.File(std::string(form) + ".xml");
        // Binary mode writes the bytes exactly as encoded, and the temporary stream is closed at
        // the end of the statement, before the file is opened.
        std::ofstream(path, std::ios::binary) << Encode(text, form);

        XmlDocument document = OpenXmlFile(path.c_str());
        ASSERT_TRUE(document);
        pugi::xml_node item = XmlSelectNode(Element(document), "item");
        std::wstring name;
        EXPECT_TRUE(XmlGetWideString(item, "name", name));
        EXPECT_EQ(name, L"Caf\u00e9 \U0001D11E");
        std::string content;
        // The Text kind gathers descendant character data, so "x" plus the "y" inside <b> gives
        // "xy".
        EXPECT_TRUE(GetNodeText(item, XmlTextKind::Text, content));
        EXPECT_EQ(content, "xy");
    }
}

// A missing file gives a null document, while each buffer load reports false: a cut-off UTF-8
// mark, UTF-16 with an odd byte count, and an unclosed element.
TEST(XmlHelpers, MissingShortAndMalformedFilesFailWithoutADocument)
{
    EXPECT_EQ(OpenXmlFile("no/such/file.xml"), nullptr);

    pugi::xml_document document;
    const unsigned char halfMark[] = {0xEF, 0xBB};
    EXPECT_FALSE(LoadXmlBuffer(halfMark, sizeof halfMark, document));
    // After the two-byte mark seven bytes remain, which cannot form whole 16-bit units.
    const unsigned char oddUtf16[] = {0xFF, 0xFE, '<', 0, 'a', 0, '/', 0, '>'};
    EXPECT_FALSE(LoadXmlBuffer(oddUtf16, sizeof oddUtf16, document));
    const std::string unclosed = "<root><a></root>";
    EXPECT_FALSE(LoadXmlBuffer(unclosed.data(), unclosed.size(), document));
}

// A text that is no number, or one past a billion, is named and read as missing: the caller's
// default stays.
TEST(XmlHelpers, NumbersParseAsTheLoadersExpect)
{
    struct IntCase {
        const char* text;
        std::optional<int> expected; // none: the default stays
    };
    // Only an optional minus followed by digits is accepted. A plus sign, trailing letters, empty
    // text and a lone minus are refused, and so are the eleven-digit values of either sign, while
    // 1000000000 still passes.
    for (const IntCase& c : std::vector<IntCase>{{"12ab", {}}, {"+5", {}}, {"-7", -7}, {"", {}}, {"-", {}},
                                                 {"1000000000", 1000000000}, {"99999999999", {}},
                                                 {"-99999999999", {}}}) {
        // 1234 is the sentinel that a refused text must leave in place.
        int value = 1234;
        EXPECT_EQ(XmlGetInt(Element(WithValue(c.text)), "v", value), c.expected.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(value, c.expected.value_or(1234)) << '"' << c.text << '"';
    }

    struct FloatCase {
        const char* text;
        std::optional<float> expected;
    };
    // Plain decimals are accepted. Exponents, units, nan, inf and 1e9 are refused, and a long
    // fraction is rounded to the nearest float.
    for (const FloatCase& c : std::vector<FloatCase>{{"3", 3.0f},
                                                     {"-2.25", -2.25f},
                                                     {"1.05", 1.05f},
                                                     {"-0.5", -0.5f},
                                                     {"-1.5", -1.5f},
                                                     {"1e3", {}},
                                                     {"2.5px", {}},
                                                     {"nan", {}},
                                                     {"inf", {}},
                                                     {"1e9", {}},
                                                     {"0.12345678901234567890123", 0.12345679f}}) {
        float value = 99.0f;
        EXPECT_EQ(XmlGetFloat(Element(WithValue(c.text)), "v", value), c.expected.has_value()) << '"' << c.text << '"';
        // EXPECT_FLOAT_EQ allows a few units in the last place, so 1.05 and the long fraction
        // compare with their nearest float values.
        EXPECT_FLOAT_EQ(value, c.expected.value_or(99.0f)) << '"' << c.text << '"';
    }

    unsigned count = 0;
    // The unsigned reader reports success on "-3", and the result reads zero afterwards.
    EXPECT_TRUE(XmlGetIntByName(Element(WithValue("-3")), "v", count));
    EXPECT_EQ(count, 0u);
}

TEST(XmlHelpers, BooleansCompareWithTrueThenAsNumbers)
{
    // -1: named as no number, and the default stays.
    struct Case {
        const char* text;
        int full;    // XmlGetBool
        int numeric; // XmlGetBoolA
    };
    // The full reader treats "tr", "true" and "trueX" as true and "false" as false, but refuses
    // "TRUE" and "yes". The numeric reader accepts only digits and treats any non-zero value as
    // true.
    for (const Case& c : std::vector<Case>{{"1", 1, 1},
                                           {"2", 1, 1},
                                           {"0", 0, 0},
                                           {"TRUE", -1, -1},
                                           {"", -1, -1},
                                           {"tr", 1, -1},
                                           {"true", 1, -1},
                                           {"trueX", 1, -1},
                                           {"yes", -1, -1},
                                           {"false", 0, -1}}) {
        XmlDocument document = WithValue(c.text);
        // Both outputs start true, so a refused case (-1) must leave true, which is also what
        // c.full != 0 gives for -1.
        bool full = true, numeric = true;
        EXPECT_EQ(XmlGetBool(Element(document), "v", full), c.full >= 0) << '"' << c.text << '"';
        EXPECT_EQ(XmlGetBoolA(Element(document), "v", numeric), c.numeric >= 0) << '"' << c.text << '"';
        EXPECT_EQ(full, c.full != 0) << '"' << c.text << '"';
        EXPECT_EQ(numeric, c.numeric != 0) << '"' << c.text << '"';
    }
}

// A bounded value outside its bounds is named with them and the default it leaves in place.
TEST(XmlHelpers, BoundedValuesOutsideTheirRangeKeepTheDefault)
{
    // The bounded readers report a refused value on stderr, so stderr is captured and searched
    // afterwards.
    testing::internal::CaptureStderr();
    int count = 5;
    float speed = 300.0f;
    EXPECT_TRUE(XmlGetIntIn(Element(WithValue("7")), "v", 0, 10, count));
    EXPECT_EQ(count, 7);
    // -1 lies outside 0 to 10, so count keeps the 7 read just before, and the message names that 7
    // as the default.
    EXPECT_FALSE(XmlGetIntIn(Element(WithValue("-1")), "v", 0, 10, count));
    EXPECT_FALSE(XmlGetFloatIn(Element(WithValue("6000")), "v", 0.0f, 5000.0f, speed));
    // nan gets the "not a number" message rather than the range message, and speed keeps 300.
    EXPECT_FALSE(XmlGetFloatIn(Element(WithValue("nan")), "v", 0.0f, 5000.0f, speed));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(speed, 300.0f);
    const std::string said = testing::internal::GetCapturedStderr();
    // Each message quotes the element as written, then the bounds (printed without decimals for
    // floats), then the default that stays.
    for (const char* named : {"<e v=\"-1\">: not from 0 to 10; the default 7 stays",
                              "<e v=\"6000\">: not from 0 to 5000; the default 300 stays",
                              "<e v=\"nan\">: not a number; the default 300 stays"})
        EXPECT_NE(said.find(named), std::string::npos) << named << "\n" << said;
}

TEST(XmlHelpers, LongTextsArriveWhole)
{
    // 5000 characters, so any fixed-size buffer in either reader would cut the text.
    const std::string text(5000, 'x');
    std::wstring wide;
    std::string narrow;
    EXPECT_TRUE(XmlGetWideString(Element(WithValue(text)), "v", wide));
    EXPECT_TRUE(XmlGetStringA(Element(WithValue(text)), "v", narrow));
    EXPECT_EQ(wide, std::wstring(5000, L'x'));
    EXPECT_EQ(narrow, text);
}

// A colour needs three semicolon-separated components, and alpha becomes 255 when left out. A
// point needs two. With too few components the output keeps its previous value.
TEST(XmlHelpers, ColoursAndPointsNeedEveryComponent)
{
    const Nubra::Color untouched(9, 9, 9, 9);
    Nubra::Color colour = untouched;
    EXPECT_FALSE(XmlGetColorA(Element(WithValue("255;0")), "v", colour));
    EXPECT_EQ(colour, untouched);
    EXPECT_TRUE(XmlGetColorA(Element(WithValue("1;2;3")), "v", colour));
    EXPECT_EQ(colour, Nubra::Color(1, 2, 3, 255));

    Nubra::NubraVector2 point(7, 7);
    EXPECT_FALSE(XmlGetPointA(Element(WithValue("1.5")), "v", point));
    EXPECT_EQ(point, Nubra::NubraVector2(7, 7));
    EXPECT_TRUE(XmlGetPointA(Element(WithValue("1.5;-2")), "v", point));
    EXPECT_EQ(point, Nubra::NubraVector2(1.5f, -2.0f));
}

TEST(XmlHelpers, AMissingAttributeOrNodeLeavesEveryOutputAlone)
{
    XmlDocument document = WithValue("1");
    // The same checks run on the real element and on a default-constructed null node; every reader
    // must return false and leave every output as seeded.
    for (pugi::xml_node node : {Element(document), pugi::xml_node()}) {
        std::string text = "keep";
        std::wstring wide = L"keep";
        int number = 5;
        unsigned unsignedNumber = 5;
        float real = 5;
        bool flag = true, flagA = true;
        int64_t whole = 5, fraction = 5, scale = 5;
        unsigned flags = 5;
        const XmlFlag table[] = {{"a", 1}};
        Nubra::Color colour(1, 1, 1, 1);
        Nubra::NubraVector2 point(1, 1);
        EXPECT_FALSE(XmlGetString(node, "missing", text));
        EXPECT_FALSE(XmlGetWideString(node, "missing", wide));
        EXPECT_FALSE(XmlGetInt(node, "missing", number));
        EXPECT_FALSE(XmlGetIntByName(node, "missing", unsignedNumber));
        EXPECT_FALSE(XmlGetFloat(node, "missing", real));
        EXPECT_FALSE(XmlGetFixed(node, "missing", whole, fraction, scale));
        EXPECT_FALSE(XmlGetBool(node, "missing", flag));
        EXPECT_FALSE(XmlGetBoolA(node, "missing", flagA));
        EXPECT_FALSE(XmlGetFlags(node, "missing", table, 1, flags));
        EXPECT_FALSE(XmlGetColorA(node, "missing", colour));
        EXPECT_FALSE(XmlGetPointA(node, "missing", point));
        EXPECT_EQ(text, "keep");
        EXPECT_EQ(wide, L"keep");
        EXPECT_EQ(number, 5);
        EXPECT_EQ(unsignedNumber, 5u);
        EXPECT_EQ(flags, 5u);
        EXPECT_TRUE(whole == 5 && fraction == 5 && scale == 5);
        EXPECT_EQ(real, 5.0f);
        EXPECT_TRUE(flag && flagA);
        EXPECT_EQ(colour, Nubra::Color(1, 1, 1, 1));
        EXPECT_EQ(point, Nubra::NubraVector2(1, 1));
    }
}

TEST(XmlHelpers, FlagsMatchWholeTokensOnly)
{
    const XmlFlag table[] = {{"left", 1}, {"right", 2}, {"top", 4}};
    unsigned flags = 99;
    // Tokens are split on commas and empty tokens are skipped. The narrow table ignores case, so
    // "LEFT" matches. The result replaces the old value rather than adding to it: 99 becomes 1|4 =
    // 5.
    EXPECT_TRUE(XmlGetFlags(Element(WithValue("LEFT,,top,")), "v", table, 3, flags));
    EXPECT_EQ(flags, 5u);
    // A token must equal a whole name: "le" and "rightish" match nothing, giving 0, yet the call
    // still succeeds.
    EXPECT_TRUE(XmlGetFlags(Element(WithValue("le,rightish")), "v", table, 3, flags));
    EXPECT_EQ(flags, 0u);
    // An empty table fails even for a known name.
    EXPECT_FALSE(XmlGetFlags(Element(WithValue("left")), "v", table, 0, flags));
}

// The wide table matches the way XmlGetBool compares with "true". Case matters, and a token
// matches when it or the name is a prefix of the other. So "le" gives left (1), "rightish" gives
// right (2), "l,r" gives 1|2 = 3, and "LEFT" gives nothing.
TEST(XmlHelpers, WideFlagsMatchAsTheBooleanReaderCompares)
{
    const XmlWideFlag table[] = {{L"left", 1}, {L"right", 2}, {L"top", 4}};
    const struct {
        const char* value;
        unsigned flags;
    } cases[] = {
        {"left,top", 5}, {"le", 1}, {"rightish", 2}, {"LEFT", 0}, {",,", 0}, {"l,r", 3},
    };
    for (const auto& c : cases) {
        unsigned flags = 99;
        EXPECT_TRUE(XmlGetFlags(Element(WithValue(c.value)), "v", table, 3, flags)) << c.value;
        EXPECT_EQ(flags, c.flags) << c.value;
    }
    unsigned untouched = 99;
    EXPECT_FALSE(XmlGetFlags(Element(WithValue("left")), "v", table, 0, untouched));
    // A missing attribute fails and leaves 99, unlike a present value that matches nothing and
    // yields 0.
    EXPECT_FALSE(XmlGetFlags(Element(WithValue("left")), "missing", table, 3, untouched));
    EXPECT_EQ(untouched, 99u);
}

// Writes the log to a file in a scratch folder with developer mode on, so warnings can be read
// back through Log. TearDown turns the mode off and points the log back at its usual file.
class XmlSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLogFile(folder_.File("xml.log"));
        SetDeveloperMode(true);
    }
    void TearDown() override
    {
        SetDeveloperMode(false);
        SetLogFile("tarrow.log");
    }
    std::string Log() const
    {
        std::ifstream in(folder_.File("xml.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fixtures::TempFolder folder_{"xml_selection"};
    // Three <s> elements with a comment before the third and trailing text, so the root has
    // element, comment and pcdata children for the type filters.
    XmlDocument document_ = Parse("<root><s id='1'/><s id='2'/><!--c--><s id='3'/>text</root>");
};

TEST_F(XmlSelection, ForEachNodeVisitsInOrderAndStopsAtTheFirstFalse)
{
    std::vector<int> seen;
    // The callback returns false after its second node, so the walk stops with ids 1 and 2 and
    // still returns true.
    EXPECT_TRUE(ForEachNode(Element(document_), "s", [&](pugi::xml_node node) {
        seen.push_back(node.attribute("id").as_int());
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(CountNodes(Element(document_), "s"), 3u);
    // A path that matches nothing still returns true; only the null start node below gives false.
    EXPECT_TRUE(ForEachNode(Element(document_), "nothing", [](pugi::xml_node) { return true; }));
    EXPECT_FALSE(ForEachNode(pugi::xml_node(), "s", [](pugi::xml_node) { return true; }));
}

TEST_F(XmlSelection, AMalformedPathSelectsNothingAndLogsAWarning)
{
    bool called = false;
    // An unterminated predicate makes the path fail to compile: the callback never runs, the count
    // is zero and selection gives a null node.
    EXPECT_FALSE(ForEachNode(Element(document_), "s[@id=", [&](pugi::xml_node) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(CountNodes(Element(document_), "s[@id="), 0u);
    EXPECT_FALSE(XmlSelectNode(Element(document_), "]["));
    // The log must begin with the warning, so nothing may be logged earlier in this fixture.
    EXPECT_TRUE(Log().starts_with("WARNING: ")) << Log();
}

TEST_F(XmlSelection, ChildrenAreFilteredByType)
{
    // The comment is not counted among the elements, and the only pcdata child is the trailing
    // "text".
    EXPECT_EQ(CountChildren(Element(document_), pugi::node_element), 3u);
    EXPECT_EQ(CountChildren(Element(document_), pugi::node_comment), 1u);
    std::vector<std::string> values;
    EXPECT_TRUE(ForEachChild(Element(document_), pugi::node_pcdata, [&](pugi::xml_node node) {
        values.push_back(node.value());
        return true;
    }));
    EXPECT_EQ(values, (std::vector<std::string>{"text"}));

    std::vector<std::string> names;
    // Attributes are visited in document order, and the walk stops when the callback returns
    // false, here after b.
    ForEachAttribute(Parse("<e a='1' b='2' c='3'/>")->document_element(), [&](pugi::xml_attribute attribute) {
        names.push_back(attribute.name());
        return names.size() < 2;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST(XmlHelpers, NamesInPathsMatchExactlyWhateverQuotesTheyHold)
{
    // &apos; is unescaped on parse, so the fourth value is a"b'c" and holds both kinds of quote.
    XmlDocument document = Parse(R"(<r><e name="plain"/><e name="it's"/><e name='say "hi"'/><e name='a"b&apos;c"'/></r>)");
    for (const char* name : {"plain", "it's", "say \"hi\"", "a\"b'c\""}) {
        // XmlPathLiteral must quote any name so that the predicate selects exactly that value.
        const std::string path = "e[@name=" + XmlPathLiteral(name) + "]";
        pugi::xml_node found = XmlSelectNode(Element(document), path.c_str());
        EXPECT_STREQ(found.attribute("name").value(), name) << path;
    }
    // A value that closes the quote and adds an always-true comparison must be taken as one
    // literal string, so it matches no element.
    const std::string injected = "e[@name=" + XmlPathLiteral("\" or \"1\"=\"1") + "]";
    EXPECT_EQ(CountNodes(Element(document), injected.c_str()), 0u);
}

TEST(XmlHelpers, NodeTextKinds)
{
    // Name gives the element name, Text gives all descendant character data including CDATA, and
    // Value gives the node's own value, which an element does not have.
    XmlDocument document = Parse("<a>x<b>y</b><![CDATA[z]]><c/></a>");
    std::string text = "keep";
    EXPECT_TRUE(GetNodeText(Element(document), XmlTextKind::Name, text));
    EXPECT_EQ(text, "a");
    EXPECT_TRUE(GetNodeText(Element(document), XmlTextKind::Text, text));
    EXPECT_EQ(text, "xyz");
    EXPECT_TRUE(GetNodeText(Element(document).first_child(), XmlTextKind::Value, text));
    EXPECT_EQ(text, "x");
    // Reset so the two calls that fail can be seen to leave the output alone.
    text = "keep";
    EXPECT_FALSE(GetNodeText(Element(document), XmlTextKind::Value, text));
    // <c/> holds no text, so the Text kind fails for it.
    EXPECT_FALSE(GetNodeText(XmlSelectNode(Element(document), "c"), XmlTextKind::Text, text));
    EXPECT_EQ(text, "keep");
}

TEST(XmlHelpers, WritersSetAttributesAndPlaceElements)
{
    XmlDocument document = Parse("<r><last/></r>");
    pugi::xml_node root = Element(document);
    // printf-style formatting. A later call with the same name replaces the value rather than
    // adding a second attribute.
    EXPECT_TRUE(XmlSetAttribute(root, "n", "%d-%s", 7, "x"));
    EXPECT_TRUE(XmlSetAttribute(root, "n", "%s", std::string(2000, 'y').c_str()));
    // The 2000-character value is stored cut to 1024 characters.
    EXPECT_EQ(std::string(root.attribute("n").value()), std::string(1024, 'y'));
    EXPECT_EQ(std::distance(root.attributes_begin(), root.attributes_end()), 1);
    EXPECT_FALSE(XmlSetAttribute(pugi::xml_node(), "n", "x"));

    // With a sibling given, the new element goes before it; without one it is appended, giving
    // first, last, end.
    XmlCreateElement(root, "first", root.child("last"));
    XmlCreateElement(root, "end");
    std::vector<std::string> order;
    for (pugi::xml_node child : root.children())
        order.push_back(child.name());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "last", "end"}));
    EXPECT_FALSE(XmlCreateElement(pugi::xml_node(), "x"));
}

TEST(XmlHelpers, AHeldNodeKeepsItsDocumentAlive)
{
    XmlNodeRef held;
    {
        XmlDocument document = Parse("<root><effect name='fade'/></root>");
        // The reference is built from the document handle together with the node, and the test
        // relies on it keeping the document alive after the local handle leaves scope.
        held = {document, XmlSelectNode(Element(document), "effect")};
    }
    ASSERT_TRUE(held);
    EXPECT_STREQ(held.node.attribute("name").value(), "fade");
}

} // namespace
