/*
 * Tests how the font table builds fonts from font elements directly under a root node: which
 * declarations make a font, how image fonts take their scale, what a repeated name does, and how
 * incomplete or missing declarations are logged or refused. The fixture writes a one-glyph
 * description into a temporary folder and points the log there with developer mode on. Load wraps
 * the given XML in a root element and puts the folder path in place of $DIR. Log reads the log
 * file back so tests can compare what was warned.
 */
#include "engine/core/TCFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Utf16File.h"
#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "framework/text/ImageFont.h"
#include "framework/text/StandaloneFontHost.h"
#include "framework/text/SysFont.h"

namespace {

// A layer of one glyph, 'A', 6 pixels wide at scale 1; no sheet is needed to measure it.
constexpr const wchar_t* kDescription = LR"(SetDefaultPointSize 10;
CreateLayer Main;
LayerSetPointSize Main 10;
LayerSetAscent Main 8;
LayerSetCharWidths Main ('A') (6);
)";

class FontTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures::WriteUtf16File(folder_.File("font.txt"), kDescription);
        SetLogFile(folder_.File("log.txt"));
        SetDeveloperMode(true);
    }
    void TearDown() override
    {
        // Undoes SetUp's log file and developer mode so later tests do not write into this folder.
        SetDeveloperMode(false);
        SetLogFile("tarrow.log");
    }

    void Load(const std::string& fonts)
    {
        std::string text = "<root>" + fonts + "</root>";
        // Each pass replaces the first $DIR left with the folder path; the loop ends when none
        // remains.
        for (size_t at; (at = text.find("$DIR")) != std::string::npos;)
            text.replace(at, 4, folder_.File(""));
        ASSERT_TRUE(document_.load_string(text.c_str()));
        table_.LoadFonts(document_.child("root"));
    }
    std::string Log() const
    {
        std::stringstream text;
        text << std::ifstream(folder_.File("log.txt")).rdbuf();
        return text.str();
    }

    fixtures::TempFolder folder_{"tcfont_test"};
    Nubra::StandaloneFontHost host_;
    TCFont table_{&host_};
    pugi::xml_document document_;
};

TEST_F(FontTable, OnlyTheTwoExactTypesCreateFonts)
{
    // Only "System" and "Image" spelled exactly make fonts: lower-case "system", a missing type
    // and a font nested inside a group all give nothing, and none of them log.
    Load(R"(<font name="sys" type="System" face="Arial" size="9" bold="1" italic="0" underline="0"/>
            <font name="lower" type="system" face="Arial" size="9" bold="0" italic="0" underline="0"/>
            <font name="none" face="Arial"/>
            <group><font name="deep" type="System" face="Arial" size="9" bold="0" italic="0" underline="0"/></group>)");
    auto* sys = dynamic_cast<Nubra::SysFont*>(table_.Find("sys"));
    ASSERT_NE(sys, nullptr);
    // Nine points at 96 dpi, converted by the same function the font uses.
    EXPECT_EQ(sys->GetPixelHeight(), Nubra::SysFont::PointsToPixels(9, 96));
    for (const char* name : {"lower", "none", "deep", "never declared"})
        EXPECT_EQ(table_.Find(name), nullptr) << name;
    EXPECT_EQ(Log(), "");
}

TEST_F(FontTable, ImageFontsTakeTheirScaleAndDefaultToOne)
{
    Load(R"(<font name="plain" type="Image" face="$DIR/font.txt"/>
            <font name="big" type="Image" face="$DIR/font.txt" scale="2.0"/>)");
    ASSERT_NE(table_.Find("plain"), nullptr);
    ASSERT_NE(table_.Find("big"), nullptr);
    // Two 6 px 'A' glyphs measure 12 at the default scale of 1; scale 2.0 doubles that to 24.
    EXPECT_EQ(table_.Find("plain")->StringWidth(L"AA"), 12);
    EXPECT_EQ(table_.Find("big")->StringWidth(L"AA"), 24);
}

TEST_F(FontTable, ARepeatedNameFindsTheLaterFontAndKeepsTheEarlierAlive)
{
    Load(R"(<font name="f" type="Image" face="$DIR/font.txt"/>)");
    Nubra::Font* earlier = table_.Find("f");
    Load(R"(<font name="f" type="Image" face="$DIR/font.txt" scale="3"/>)");
    EXPECT_NE(table_.Find("f"), earlier);
    // Scale 3 makes one 'A' 6 × 3 = 18 wide.
    EXPECT_EQ(table_.Find("f")->StringWidth(L"A"), 18);
    EXPECT_EQ(earlier->StringWidth(L"A"), 6); // still usable by whoever fetched it
}

// A missing description is a file the game cannot run without: refused for the start-up to end on.
TEST_F(FontTable, IncompleteDeclarationsAreLoggedAndStillMakeAFont)
{
    ResetContentFaults();
    Load(R"(<font name="bare" type="System" face="Arial"/>
            <font name="lost" type="Image" face="$DIR/missing.txt"/>)");
    auto* bare = dynamic_cast<Nubra::SysFont*>(table_.Find("bare"));
    ASSERT_NE(bare, nullptr);
    // With no size given, a system font falls back to 12 points.
    EXPECT_EQ(bare->GetPixelHeight(), Nubra::SysFont::PointsToPixels(12, 96));
    ASSERT_NE(table_.Find("lost"), nullptr);
    // The refused image font is still created, but it measures 0 because it has no glyphs.
    EXPECT_EQ(table_.Find("lost")->StringWidth(L"A"), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("WARNING: font \"bare\" lacks size, bold, italic, underline"), std::string::npos) << log;
    // Only the missing description is refused; the bare system font is merely warned about.
    ASSERT_EQ(ContentRefusals().size(), 1u);
    EXPECT_NE(ContentRefusals()[0].find("missing.txt: font \"lost\" has no usable description (missing)"), std::string::npos)
        << ContentRefusals()[0];
    ResetContentFaults();
}

TEST_F(FontTable, EveryShippedFontLoadsAndMeasures)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::string(std::getenv("NUBRA_TEST_DATA")) + "/../data");
    XmlDocument ui = OpenXmlFile("cfg\\ui.xml");
    ASSERT_TRUE(ui);
    const pugi::xml_node root = ui->child("root");
    table_.LoadFonts(root);
    for (pugi::xml_node font : root.children("font")) {
        const std::string name = font.attribute("name").value();
        ASSERT_NE(table_.Find(name), nullptr) << name;
        // Each declared name must be found and must measure a sample string wider than zero.
        EXPECT_GT(table_.Find(name)->StringWidth(L"Money: 1250"), 0) << name;
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(Log(), "");
}

} // namespace
