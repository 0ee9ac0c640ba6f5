/*
 * Tests of item parts built through ItemWorld scenes: each test writes an animation file where
 * needed, creates one item from part XML, then checks the result. The checks cover clip names,
 * orientation and mirroring, placement attributes, text fonts, and the pixels a part draws. The
 * ghost effect fades a part from its creation, so alpha checks read it. PartDrawing adds a solid
 * red 16×20 PNG and three "bar" clips that draw from it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ItemFixtures.h"
#include "engine/core/TCEngine.h"
#include "framework/app/AppTestSupport.h"
#include "framework/app/NubraAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/text/Font.h"
#include "game/sim/TCItemPart.h"

namespace simtest {
namespace {

// Scenes here use the ghost effect, whose "oncreate" message starts a fade-in timer on the part at
// once.
class ItemParts : public ItemWorld {
protected:
    std::string Effects() const override
    {
        // Made transparent as soon as it exists.
        return "<effects><effect name='ghost'><timers>"
               "<timer name='t' type='usual' ftime='1' direction='forward'>"
               "<control id='1' type='point' starttime='0' function='EffectFadeIn' active='1'/></timer>"
               "</timers><messages><message name='oncreate' timer_id='t' command='start'/></messages>"
               "</effect></effects>";
    }
    // The item's only part, made from the inside of its "object" element.
    TCItemPart& Part(const std::string& object)
    {
        // A fresh scene per call, so tests that build several parts destroy the previous items
        // first to keep "x" unique.
        CreateScene("<object class='item' name='x'>" + object + "</object>");
        // at(0) throws if the object's XML gave it no part.
        return *FindItemByName("x")->GetParts().at(0);
    }
};

// A clip name is the part name, then either an orientation letter or the skin, then the animation.
// "mr" contributes "r" and mirrors, and exchange_skin turns skin red into blue. The checkmark case
// with orient 'tl' expects no orientation in the name.
TEST_F(ItemParts, ClipNamesJoinPartSkinOrientationAndAnimation)
{
    WriteAnimation("boss", {MakeClip("bossbboss_move_empty"), MakeClip("bossrboss_move_empty"),
                            MakeClip("bossblueidle")});
    WriteAnimation("checkmark", {MakeClip("checkmarkidle")});
    struct Case {
        const char* part;
        const char* skin;
        const char* animation;
        const char* clip;
        bool mirrored;
    };
    const Case cases[] = {
        {"<part name='boss' orient='b'/>", "", "boss_move_empty", "bossbboss_move_empty", false},
        {"<part name='boss' orient='mr'/>", "", "boss_move_empty", "bossrboss_move_empty", true},
        {"<part name='boss' mirror='1'/>", "blue", "idle", "bossblueidle", true},
        {"<part name='checkmark' orient='tl'/>", "", "idle", "checkmarkidle", false},
        {"<part name='boss'><exchange_skin from='red' to='blue'/></part>", "red", "idle", "bossblueidle", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        TCItemPart& part = Part(c.part);
        part.SetSkin(c.skin);
        EXPECT_EQ(part.ClipName(c.animation), c.clip);
        EXPECT_TRUE(part.PlayAnimation(c.animation, false)) << "the file has the clip";
        EXPECT_EQ(part.GetAnimation()->GetCurrentClip()->name, c.clip);
        EXPECT_EQ(part.IsMirrored(), c.mirrored);
        // Clearing the items lets the next case's Part call create a new "x" without the previous
        // one still in the list.
        GetItemList().DestroyAll();
    }
}

// With no animation file for its name, the part has no controller, refuses to play and reports
// zero clip duration.
TEST_F(ItemParts, APartWithoutItsAnimationFilePlaysNothing)
{
    TCItemPart& part = Part("<part name='nothing'/>");
    EXPECT_EQ(part.GetAnimation(), nullptr);
    EXPECT_FALSE(part.PlayAnimation("idle", false));
    EXPECT_EQ(part.GetClipDuration(), 0.0f);
}

// Turning while playing restarts walk under the new orientation's clip. "mr" is stored as "r" with
// mirroring set, and an empty orientation keeps that "r".
TEST_F(ItemParts, TurningReplaysTheClipOfTheNewOrientation)
{
    WriteAnimation("legs", {MakeClip("legslwalk", 4), MakeClip("legsrwalk", 4)});
    TCItemPart& part = Part("<part name='legs' orient='l'/>");
    ASSERT_TRUE(part.PlayAnimation("walk", false));
    part.SetOrient("mr", true);
    EXPECT_EQ(part.GetAnimation()->GetCurrentClip()->name, "legsrwalk");
    EXPECT_TRUE(part.IsMirrored());
    part.SetOrient("", true);
    EXPECT_EQ(part.GetOrient(), "r") << "an empty orientation changes nothing";
}

// Only scale_point_x is given, so the y of the scale point defaults to 0; the three order pairs
// form the floor line. With zover=1 the part ignores parent_z and the order points.
TEST_F(ItemParts, APartReadsItsPlaceAndItsOwnEffectRunsAtCreation)
{
    TCItemPart& part = Part("<part name='p' effect='ghost' offs_x='3' offs_y='4' scale_point_x='5' zover='0' "
                            "parent_z='body' order0_x='1' order0_y='2' order1_x='3' order1_y='4' order2_x='5' "
                            "order2_y='6'/>");
    EXPECT_EQ(part.GetOffset(), (Nubra::Point{3, 4}));
    EXPECT_EQ(part.GetScalePoint(), (Nubra::Point{5, 0}));
    EXPECT_EQ(part.GetZParentName(), "body");
    EXPECT_EQ(part.GetFloorLine(), (TCItemPart::FloorLine{{{1, 2}, {3, 4}, {5, 6}}}));
    EXPECT_EQ(part.GetAlpha(), 0.0f) << "\"oncreate\" drove the part's own values";

    GetItemList().DestroyAll();
    TCItemPart& over = Part("<part name='p' zover='1' parent_z='body' order0_x='1'/>");
    EXPECT_TRUE(over.IsZOver());
    EXPECT_EQ(over.GetZParentName(), "") << "a part over everything has no place in depth";
    EXPECT_EQ(over.GetFloorLine()[0].x, 0);
}

// An engine for the fonts parts look up by name.
class FontEngine : public TCEngine {
public:
    // Each engine gets its own product name from UniqueProduct.
    FontEngine() { productName = apptest::UniqueProduct("PartFonts"); }
    bool ChangeDirHook(const std::string&) override { return true; }
    using TCEngine::LoadFonts;
};

// "H\nH" is drawn with the big font on the first line and the small font on the second, then each
// line's height is measured from the rows that hold ink.
TEST_F(ItemParts, TextLinesAfterTheFirstAreDrawnInTheSubFont)
{
    FontEngine engine;
    pugi::xml_document fonts;
    ASSERT_TRUE(fonts.load_string("<root><font name='big' type='System' face='Arial' size='30'/>"
                                  "<font name='small' type='System' face='Arial' size='10'/></root>"));
    engine.LoadFonts(fonts.child("root"));
    TCItemPart& part = Part("<part name='cash' font='big' sub_font='small'/>");
    FindItemByName("x")->SetActive(true);
    part.SetText(L"H\nH", 0xFFFFFFFF, 0);
    Nubra::MemoryImage screen;
    screen.Create(60, 80);
    Nubra::Graphics graphics(&screen);
    part.Draw(graphics, false);

    // The rows with ink, as runs of [first, last].
    std::vector<std::pair<int, int>> lines;
    // A row with any non-black RGB pixel extends the current run if the row above had ink, else it
    // starts a new run; for example, ink on rows 5–25 and 40–46 gives [(5,25),(40,46)].
    for (int y = 0; y < 80; ++y) {
        bool ink = false;
        for (int x = 0; x < 60; ++x)
            ink = ink || (screen.GetBits()[y * 60 + x] & 0xFFFFFF) != 0;
        if (ink && (lines.empty() || lines.back().second != y - 1))
            lines.emplace_back(y, y);
        else if (ink)
            lines.back().second = y;
    }
    ASSERT_EQ(lines.size(), 2u);
    // Heights are last − first rows, so a one-row run counts as 0.
    const int big = lines[0].second - lines[0].first, small = lines[1].second - lines[1].first;
    EXPECT_LT(small * 2, big) << "the second line is in the small font";
    // The second line must start no higher than a full big-font line from the top.
    EXPECT_GE(lines[1].first, engine.GetFont("big")->GetHeight()) << "below a whole line of the big one";
}

class PartDrawing : public ItemParts {
protected:
    // Every clip reads the same red PNG. Only baridle is given a width of 16 for the clip and its
    // frame, which the bar test's pixel positions rely on.
    void SetUp() override
    {
        ItemParts::SetUp();
        ImageLib::Image sheet(16, 20);
        std::fill(sheet.GetBits(), sheet.GetBits() + sheet.PixelCount(), 0xFFFF0000u);
        ASSERT_TRUE(ImageLib::WritePNGImage("gfx/red.png", sheet));
        AnmClip clip = MakeClip("baridle", 1, AnmClip::Looped, "gfx\\red.png");
        clip.width = 16;
        clip.frames[0].width = 16;
        WriteAnimation("bar", {clip, MakeClip("barlidle", 1, AnmClip::Looped, "gfx\\red.png"),
                               MakeClip("barrun", 1, AnmClip::Looped, "gfx\\red.png")});
    }
    Nubra::NubraAppBase app_;
};

TEST_F(PartDrawing, AProgressBarFillsTheFootOfTheFrameByTheShareDone)
{
    // ApplyLevel gives x the idle animation and activates it, so the part draws from baridle at
    // position (2,2).
    CreateScene("<object class='item' name='x' pos_x='2' pos_y='2'><part name='bar'/></object>");
    ApplyLevel("<object name='x' anim='idle'/>");
    TCItem& item = *FindItemByName("x");
    item.SetActive(true);
    TCItemPart& part = *item.GetParts().at(0);
    const auto draw = [&part](float share) {
        part.SetProgress(share);
        Nubra::MemoryImage screen;
        screen.Create(20, 24);
        Nubra::Graphics graphics(&screen);
        part.Draw(graphics, false);
        // Along the bar's row, two pixels in from either end of the 16-wide frame.
        std::pair<uint32_t, uint32_t> ends = {screen.GetBits()[18 * 20 + 4] & 0xFFFFFF,
                                              screen.GetBits()[18 * 20 + 15] & 0xFFFFFF};
        return ends;
    };
    // A negative share draws no bar, leaving the red frame.
    const auto [offLeft, offRight] = draw(-1.0f);
    // The tint by white may take a step off a full channel.
    EXPECT_GT(offLeft >> 16, 250u) << "no bar: the frame's red";
    EXPECT_GT(offRight >> 16, 250u);
    const auto [halfLeft, halfRight] = draw(0.5f);
    EXPECT_GT(halfLeft >> 8 & 0xFF, 150u) << "done: green";
    EXPECT_LT(halfRight >> 8 & 0xFF, 100u) << "to do: dark";
    EXPECT_LT(halfRight >> 16, 200u);
    const auto [fullLeft, fullRight] = draw(1.0f);
    EXPECT_GT(fullRight >> 8 & 0xFF, 150u);
}

// With orient 'l', LoadClipImages loads only that orientation's clip for the part, and an unknown
// clip name reports as not loaded.
TEST_F(PartDrawing, ClipImagesOfThePartsLookAreReadAheadOfPlay)
{
    TCItemPart& part = Part("<part name='bar' orient='l'/>");
    part.LoadClipImages();
    const TCAnimController& clips = *part.GetAnimation();
    EXPECT_TRUE(clips.IsImageLoaded("barlidle"));
    EXPECT_FALSE(clips.IsImageLoaded("barrun")) << "another orientation's clip waits for its play";
    EXPECT_FALSE(clips.IsImageLoaded("nothing"));
}

} // namespace
} // namespace simtest
