// Draws the game's pictures from plain-text descriptions: people, food and drink are colour
// emoji glyphs; furniture, floors, machines and panels are drawn as shapes.
//   artmaker <output folder> <description>...   writes every picture the descriptions name
//   artmaker selftest                           checks the colour glyph path and the PNG round trip
// A description is one command a line; '#' starts a comment. Colours are hexadecimal AARRGGBB.
//   image <path> <width> <height>            starts a picture; the commands below draw into it
//   at <x> <y>                               places the following shapes relative to x, y
//   rect <x> <y> <w> <h> <radius> <colour>
//   ellipse <cx> <cy> <rx> <ry> <colour>
//   poly <colour> <x> <y> <x> <y> <x> <y> ...
//   checker <x> <y> <w> <h> <cell> <colour> <colour>
//   emoji <x> <y> <w> <h> <code point> [<tilt> [mirror]]     fitted into the box, tilt in degrees
//   person <x> <y> <w> <h> <face code point> <shirt> <trousers> <pose> [<facing> [<hair>]]
//        a figure with an emoji face; pose: stand, breathe, step1, step2, work; facing: the way
//        it looks, one of b (the viewer, the default) br r tr t tl l bl, clockwise from below;
//        the hair covers what turns away, so only b may leave it out
//   poses <x> <y> <w> <h> <face code point> <shirt> <trousers> <facing> [<hair>]
//        the five poses of a person side by side, each in a w x h cell, starting at x, y
//   text <x> <y> <w> <h> <fill> <outline colour> <outline width> <words...>
//        bold lettering with an outline and a shadow, as large as fits the box, centred in it
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/ImageLib.h"
#include "tools/artmaker/Canvas.h"
#include "tools/artmaker/EmojiStrike.h"
#include "tools/artmaker/Lettering.h"

namespace {

constexpr const char* kEmojiFamily = "Noto Color Emoji";
// The poses of a person's strip, left to right.
constexpr const char* kPoses[] = {"stand", "breathe", "step1", "step2", "work"};

// How a figure looking one way is drawn: which side it turns to (-1 left, 0 none, +1 right) and
// how far round it has turned, from 0 (face on) through 2 (profile) to 4 (back on).
struct Turn {
    float side = 0;
    int round = 0;
};

std::optional<Turn> TurnOf(const std::string& facing)
{
    static const std::map<std::string, Turn> kTurns = {{"b", {0, 0}},  {"br", {1, 1}},  {"bl", {-1, 1}},
                                                       {"r", {1, 2}},  {"l", {-1, 2}},  {"tr", {1, 3}},
                                                       {"tl", {-1, 3}}, {"t", {0, 4}}};
    const auto found = kTurns.find(facing);
    return found != kTurns.end() ? std::optional<Turn>(found->second) : std::nullopt;
}

class Maker {
public:
    explicit Maker(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool Run(const std::string& description);
    bool Finish() { return Flush(); }

private:
    bool Command(const std::string& kind, std::istringstream& fields);
    bool Emoji(char32_t codePoint, float x, float y, float w, float h, float tilt, bool mirror);
    struct Look {
        char32_t face = 0;
        art::Rgba shirt, trousers, hair;
        std::string facing = "b";
    };
    bool ReadLook(std::istringstream& fields, Look& look, std::string* pose);
    bool Person(float x, float y, float w, float h, const Look& look, const std::string& pose);
    bool Head(float cx, float top, float size, const Look& look, const Turn& turn, float tilt);
    bool Text(float x, float y, float w, float h, art::Rgba fill, art::Rgba outline, int outlineWidth, const std::string& words);
    bool Flush();
    bool Fail(const std::string& message);

    std::filesystem::path folder_;
    std::string where_;
    std::string path_;
    std::optional<art::Canvas> canvas_;
    std::unique_ptr<art::EmojiStrike> strike_;
    std::map<char32_t, art::ColourGlyph> glyphs_;
    std::unique_ptr<art::Lettering> lettering_;
};

bool Maker::Fail(const std::string& message)
{
    std::fprintf(stderr, "artmaker: %s%s\n", where_.c_str(), message.c_str());
    return false;
}

template <typename... T>
bool Read(std::istringstream& fields, T&... values)
{
    return bool((fields >> ... >> values));
}

bool ReadColour(std::istringstream& fields, art::Rgba& colour)
{
    std::string text;
    if (!(fields >> text) || text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    colour = art::Rgba::FromArgb(uint32_t(std::stoul(text, nullptr, 16)));
    return true;
}

bool ReadCodePoint(std::istringstream& fields, char32_t& codePoint)
{
    std::string text;
    if (!(fields >> text) || text.empty() || text.size() > 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    codePoint = char32_t(std::stoul(text, nullptr, 16));
    return true;
}

bool Maker::Run(const std::string& description)
{
    std::ifstream in(description);
    if (!in)
        return Fail("cannot read " + description);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        where_ = description + ":" + std::to_string(number) + ": ";
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string kind;
        if ((fields >> kind) && !Command(kind, fields))
            return false;
    }
    where_.clear();
    return true;
}

bool Maker::Command(const std::string& kind, std::istringstream& fields)
{
    if (kind == "image") {
        int width = 0, height = 0;
        std::string path;
        if (!Flush())
            return false;
        if (!Read(fields, path, width, height) || !ImageLib::WithinImageLimits(width, height) || width <= 0 || height <= 0)
            return Fail("image <path> <width> <height>");
        path_ = path;
        canvas_.emplace(width, height);
        return true;
    }
    if (!canvas_)
        return Fail("'" + kind + "' before the first image");
    float x = 0, y = 0, w = 0, h = 0, r = 0;
    art::Rgba a, b;
    if (kind == "at") {
        if (!Read(fields, x, y))
            return Fail("at <x> <y>");
        canvas_->SetOrigin(x, y);
    } else if (kind == "rect") {
        if (!Read(fields, x, y, w, h, r) || !ReadColour(fields, a))
            return Fail("rect <x> <y> <w> <h> <radius> <colour>");
        canvas_->FillRoundRect(x, y, w, h, r, a);
    } else if (kind == "ellipse") {
        if (!Read(fields, x, y, w, h) || !ReadColour(fields, a))
            return Fail("ellipse <cx> <cy> <rx> <ry> <colour>");
        canvas_->FillEllipse(x, y, w, h, a);
    } else if (kind == "poly") {
        std::vector<float> points;
        if (!ReadColour(fields, a))
            return Fail("poly <colour> <x> <y> ...");
        while (fields >> x)
            points.push_back(x);
        if (points.size() < 6 || points.size() % 2 != 0)
            return Fail("poly needs at least three x y pairs");
        canvas_->FillPolygon(points, a);
    } else if (kind == "checker") {
        if (!Read(fields, x, y, w, h, r) || !ReadColour(fields, a) || !ReadColour(fields, b))
            return Fail("checker <x> <y> <w> <h> <cell> <colour> <colour>");
        canvas_->FillChecker(x, y, w, h, r, a, b);
    } else if (kind == "emoji") {
        char32_t codePoint = 0;
        if (!Read(fields, x, y, w, h) || !ReadCodePoint(fields, codePoint))
            return Fail("emoji <x> <y> <w> <h> <code point> [<tilt> [mirror]]");
        float tilt = 0;
        std::string mirror;
        fields >> tilt >> mirror;
        return Emoji(codePoint, x, y, w, h, tilt, mirror == "mirror");
    } else if (kind == "person") {
        Look look;
        std::string pose;
        if (!Read(fields, x, y, w, h) || !ReadLook(fields, look, &pose))
            return Fail("person <x> <y> <w> <h> <face> <shirt> <trousers> <pose> [<facing> [<hair>]]");
        return Person(x, y, w, h, look, pose);
    } else if (kind == "poses") {
        Look look;
        if (!Read(fields, x, y, w, h) || !ReadLook(fields, look, nullptr))
            return Fail("poses <x> <y> <w> <h> <face> <shirt> <trousers> <facing> [<hair>]");
        for (const char* pose : kPoses) {
            if (!Person(x, y, w, h, look, pose))
                return false;
            x += w;
        }
    } else if (kind == "text") {
        int outline = 0;
        std::string words;
        if (!Read(fields, x, y, w, h) || !ReadColour(fields, a) || !ReadColour(fields, b) || !Read(fields, outline) ||
            outline < 0 || !std::getline(fields >> std::ws, words) || words.empty())
            return Fail("text <x> <y> <w> <h> <fill> <outline colour> <outline width> <words...>");
        return Text(x, y, w, h, a, b, outline, words);
    } else {
        return Fail("unknown command '" + kind + "'");
    }
    return true;
}

bool Maker::Emoji(char32_t codePoint, float x, float y, float w, float h, float tilt, bool mirror)
{
    if (!strike_) {
        std::string error;
        strike_ = art::EmojiStrike::Open(kEmojiFamily, error);
        if (!strike_)
            return Fail(error + " (Debian package fonts-noto-color-emoji)");
    }
    auto found = glyphs_.find(codePoint);
    if (found == glyphs_.end()) {
        art::ColourGlyph glyph;
        if (!strike_->Render(codePoint, glyph)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", unsigned(codePoint));
            return Fail(std::string("no colour glyph for U+") + hex);
        }
        found = glyphs_.emplace(codePoint, std::move(glyph)).first;
    }
    canvas_->DrawPicture(found->second.pixels, found->second.width, found->second.height, x, y, w, h, tilt, mirror);
    return true;
}

bool Maker::ReadLook(std::istringstream& fields, Look& look, std::string* pose)
{
    if (!ReadCodePoint(fields, look.face) || !ReadColour(fields, look.shirt) || !ReadColour(fields, look.trousers))
        return false;
    if (pose && !(fields >> *pose))
        return false;
    // A single pose may leave out the facing: the figure then looks at the viewer. The hair
    // shows only on a figure turned away, so one that faces the viewer may leave it out.
    std::string facing;
    if (!(fields >> facing))
        return pose != nullptr;
    look.facing = facing;
    return ReadColour(fields, look.hair) || facing == "b";
}

// A figure standing in its box: legs, body and arms drawn as shapes, the emoji as the head.
// The poses move the legs and lift the body, which is all a walk or a breath needs at this size.
// Turned away from the viewer the body narrows, the legs step along the way it walks, the far
// arm goes behind the body and hair covers the face.
bool Maker::Person(float x, float y, float w, float h, const Look& look, const std::string& pose)
{
    const std::optional<Turn> turn = TurnOf(look.facing);
    if (!turn)
        return Fail("unknown facing '" + look.facing + "'");
    float lift = 0, stride = 0, armRaise = 0, tilt = 0;
    if (pose == "breathe") {
        lift = h * 0.015f;
    } else if (pose == "step1") {
        lift = h * 0.03f, stride = 1, tilt = -4;
    } else if (pose == "step2") {
        lift = h * 0.03f, stride = -1, tilt = 4;
    } else if (pose == "work") {
        armRaise = h * 0.08f;
    } else if (pose != "stand") {
        return Fail("unknown pose '" + pose + "'");
    }
    const bool profile = turn->round == 2;
    const bool quarter = turn->round == 1 || turn->round == 3;
    const float cx = x + w / 2;
    const float legTop = y + h * 0.68f - lift;
    const float legWidth = w * 0.14f;
    const art::Rgba shoe = art::Rgba::FromArgb(0xFF2A2220);
    const art::Rgba skin = art::Rgba::FromArgb(0xFFF2C7A0);
    canvas_->FillEllipse(cx, y + h - h * 0.02f, w * 0.3f, h * 0.03f, art::Rgba::FromArgb(0x40000000));
    // Face on, the legs part sideways; in profile they swing along the way the figure looks.
    const float apart = profile ? w * 0.03f : quarter ? w * 0.07f : w * 0.1f;
    const float swing = stride * w * (profile ? 0.1f : 0.08f) * (profile ? turn->side : -1.0f);
    for (float offset : {-apart + swing, apart - swing}) {
        canvas_->FillRoundRect(cx + offset - legWidth / 2, legTop, legWidth, y + h * 0.95f - legTop, legWidth / 3, look.trousers);
        canvas_->FillEllipse(cx + offset, y + h * 0.955f, legWidth * 0.75f, h * 0.025f, shoe);
    }
    const float bodyTop = y + h * 0.4f - lift;
    auto arm = [&](float armX) {
        canvas_->FillRoundRect(armX - w * 0.06f, bodyTop + h * 0.03f - armRaise, w * 0.12f, h * 0.22f, w * 0.06f, look.shirt);
        canvas_->FillEllipse(armX, bodyTop + h * 0.25f - armRaise, w * 0.055f, w * 0.055f, skin);
    };
    if (quarter)
        arm(cx - turn->side * w * 0.2f);
    const float halfBody = profile ? w * 0.16f : quarter ? w * 0.22f : w * 0.26f;
    canvas_->FillRoundRect(cx - halfBody, bodyTop, halfBody * 2, legTop - bodyTop + h * 0.03f, w * 0.12f, look.shirt);
    if (profile)
        arm(cx - swing * 0.6f);
    else if (quarter)
        arm(cx + turn->side * w * 0.24f);
    else
        for (float side : {-1.0f, 1.0f})
            arm(cx + side * w * 0.3f);
    const float head = std::min(w * 0.62f, h * 0.42f);
    const float headX = cx + turn->side * w * (profile ? 0.06f : 0.04f);
    return Head(headX, bodyTop - head * 0.88f, head, look, *turn, tilt);
}

// The emoji face, with hair drawn over the part of it that turns away from the viewer.
bool Maker::Head(float cx, float top, float size, const Look& look, const Turn& turn, float tilt)
{
    if (!Emoji(look.face, cx - size / 2, top, size, size, tilt, turn.side < 0))
        return false;
    // Centre offset (towards the back of the head), half width and half height of the hair, by
    // how far round; from behind it reaches down over the chin.
    static const float kHair[5][3] = {{0, 0, 0}, {0.32f, 0.2f, 0.46f}, {0.2f, 0.32f, 0.46f}, {0.08f, 0.46f, 0.5f}, {0, 0.49f, 0.5f}};
    const auto [back, halfWidth, halfHeight] = kHair[turn.round];
    if (halfWidth > 0)
        canvas_->FillEllipse(cx - turn.side * size * back, top + size * 0.5f, size * halfWidth, size * halfHeight, look.hair);
    return true;
}

bool Maker::Text(float x, float y, float w, float h, art::Rgba fill, art::Rgba outline, int outlineWidth,
                 const std::string& words)
{
    if (!lettering_) {
        std::string error;
        lettering_ = art::Lettering::Open(error);
        if (!lettering_)
            return Fail(error + " (Debian package fonts-liberation2)");
    }
    const art::LetteredLine line = lettering_->Letter(words, int(w), int(h), fill, outline, outlineWidth);
    canvas_->DrawPicture(line.pixels, line.width, line.height, x, y, w, h, 0, false);
    return true;
}

bool Maker::Flush()
{
    if (!canvas_)
        return true;
    const std::filesystem::path path = folder_ / path_;
    std::filesystem::create_directories(path.parent_path());
    const auto image = canvas_->ToImage();
    canvas_.reset();
    if (!ImageLib::WritePNGImage(path.string(), *image))
        return Fail("cannot write " + path.string());
    return true;
}

// A new folder of this run's own under the temporary folder, removed with what it holds at the
// end: runs at once (parallel builds, several work trees) keep out of each other's way.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "artmaker-selftest-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Renders an apple in the folder and checks what a broken colour path would get wrong: grey or
// empty pixels, an opaque background, a picture that does not survive the PNG round trip.
int SelfTestIn(const std::filesystem::path& folder)
{
    const std::string description = (folder / "apple.txt").string();
    std::ofstream(description) << "image apple.png 48 48\nemoji 0 0 48 48 1F34E\n";
    Maker maker(folder);
    if (!maker.Run(description) || !maker.Finish())
        return 1;
    const auto image = ImageLib::GetPNGImage((folder / "apple.png").string());
    if (!image || image->GetWidth() != 48 || image->GetHeight() != 48)
        return std::fprintf(stderr, "artmaker: the picture did not read back\n"), 1;
    int opaque = 0, coloured = 0;
    for (size_t i = 0; i < image->PixelCount(); ++i) {
        const uint32_t p = image->GetBits()[i];
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        opaque += (p >> 24) == 0xFF;
        coloured += (p >> 24) > 0x80 && std::max({r, g, b}) - std::min({r, g, b}) > 64;
    }
    const uint32_t corner = image->GetBits()[0];
    if (corner >> 24 != 0)
        return std::fprintf(stderr, "artmaker: the background is not transparent\n"), 1;
    if (opaque < 200 || coloured < 100)
        return std::fprintf(stderr, "artmaker: the glyph came out empty or grey (%d opaque, %d coloured)\n", opaque, coloured), 1;
    return 0;
}

int SelfTest()
{
    const ScratchFolder folder;
    if (folder.Path().empty())
        return std::fprintf(stderr, "artmaker: no folder for the self-test\n"), 1;
    return SelfTestIn(folder.Path());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "selftest")
        return SelfTest();
    if (argc < 3) {
        std::fprintf(stderr, "usage: artmaker <output folder> <description>... | artmaker selftest\n");
        return 2;
    }
    Maker maker(argv[1]);
    for (int i = 2; i < argc; ++i)
        if (!maker.Run(argv[i]))
            return 1;
    return maker.Finish() ? 0 : 1;
}
