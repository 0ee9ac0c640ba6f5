/*
 * Tests the reporting of content faults. The attribute readers for whole numbers, floats, flags
 * and points warn about values they cannot use. The required-XML opener records one refusal for
 * each rejected file, and a file the game can do without is warned about only once. Each test
 * captures stderr around the calls so it can compare the exact warning text. Faults are reset
 * before and after every test, so the warning count and the refusal list hold only what that test
 * caused.
 */
#include "engine/core/ContentFaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Utf16File.h"
#include "engine/core/XmlHelpers.h"

namespace {

class ContentFaults : public ::testing::Test {
protected:
    // Resetting on both sides keeps counts and refusals from another test out of this one, and
    // this one's out of the next.
    void SetUp() override { ResetContentFaults(); }
    void TearDown() override { ResetContentFaults(); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder_.File(name);
        // Binary mode writes the text byte for byte. The temporary stream is flushed and closed at
        // the end of the statement, before the path is handed back.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fixtures::TempFolder folder_{"content_faults"};
};

// Every value the readers cannot take as written is named with its file, element, attribute
// and value; numbers as the content writes them pass in silence.
TEST_F(ContentFaults, ValuesThatAreNoNumbersAreNamedWhereTheyStand)
{
    // Valid here: expert, time, negative, fine, lessons and off. Bad: normal, arrival, tutorial,
    // empty, at, far and endless.
    const std::string path = Write("l001.xml", R"(<level>
        <params normal="forty" expert="200" time="12.5" negative="-3" arrival="99999999999"/>
        <point at="nan;nan" far="1e10;90" endless="inf;90" fine="52;30"/>
        <flags tutorial="yes" lessons="true" off="false" empty=""/>
        </level>)");
    const XmlDocument document = OpenXmlFile(path.c_str());
    ASSERT_TRUE(document);
    const pugi::xml_node level = document->child("level");
    int whole = 0;
    float real = 0.0f;
    bool flag = false;
    // The point starts at 7;7 so the test can tell whether a read wrote to it.
    Nubra::NubraVector2 point(7.0f, 7.0f);

    // First pass: values written as the content writes them must print nothing and count nothing,
    // including the negative -3.
    testing::internal::CaptureStderr();
    XmlGetInt(level.child("params"), "expert", whole);
    XmlGetFloat(level.child("params"), "time", real);
    XmlGetInt(level.child("params"), "negative", whole);
    EXPECT_TRUE(XmlGetPointA(level.child("point"), "fine", point));
    XmlGetBool(level.child("flags"), "lessons", flag);
    XmlGetBool(level.child("flags"), "off", flag);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ContentWarningCount(), 0u);

    // Second pass: each of the seven bad values must print a warning and raise the count by one.
    testing::internal::CaptureStderr();
    XmlGetInt(level.child("params"), "normal", whole);
    // Setting 4 beforehand lets the warning's "the default 4 stays" and the unchanged value both
    // be checked.
    real = 4.0f;
    EXPECT_FALSE(XmlGetFloat(level.child("params"), "arrival", real));
    EXPECT_FLOAT_EQ(real, 4.0f) << "a number named unusable is never used";
    XmlGetBool(level.child("flags"), "tutorial", flag);
    XmlGetBool(level.child("flags"), "empty", flag);
    for (const char* name : {"at", "far", "endless"})
        EXPECT_FALSE(XmlGetPointA(level.child("point"), name, point)) << name;
    const std::string said = testing::internal::GetCapturedStderr();
    // x is still 52 from the earlier good read, so none of the three refused points wrote to it.
    EXPECT_FLOAT_EQ(point.x, 52.0f) << "a refused point leaves the output alone";
    // Only the first entry checks the file name prefix; the rest match the element and value part.
    for (const char* named : {"l001.xml: <params normal=\"forty\">: not a number", "<flags tutorial=\"yes\">",
                              "<flags empty=\"\">", "<point at=\"nan;nan\">: not a point on the screen",
                              "<point far=\"1e10;90\">", "<point endless=\"inf;90\">",
                              "<params arrival=\"99999999999\">: beyond any number the game can use; the default 4 stays"})
        EXPECT_NE(said.find(named), std::string::npos) << named << "\n" << said;
    EXPECT_EQ(ContentWarningCount(), 7u);
}

// A file the game cannot run without is refused with what is wrong with it.
TEST_F(ContentFaults, RequiredFilesAreRefusedWithTheirFault)
{
    // A directory and a FIFO both exist under .xml names but are not regular files; mkfifo must
    // succeed for the case to mean anything.
    std::filesystem::create_directory(folder_.File("folder.xml"));
    ASSERT_EQ(::mkfifo(folder_.File("fifo.xml").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* why; // null: accepted
    } cases[] = {
        {Write("good.xml", "<root><a/></root>"), nullptr},
        {folder_.File("absent.xml"), "absent.xml: missing"},
        {folder_.File("folder.xml"), "folder.xml: not a regular file"},
        {folder_.File("fifo.xml"), "fifo.xml: not a regular file"},
        {Write("empty.xml", ""), "empty.xml: not XML (line 1: No document element found)"},
        {Write("half.xml", "<root>\n<a>\n<b/"), "half.xml: not XML (line 3: "},
        {Write("garbage.xml", "\x01\x02garbage"), "garbage.xml: not XML (line 1: "},
        {Write("other.xml", "<effects/>"), "other.xml: its root element is <effects>, not <root>"},
    };
    for (const auto& c : cases) {
        // Resetting per case means each refused file must leave exactly one refusal of its own.
        ResetContentFaults();
        testing::internal::CaptureStderr();
        const XmlNodeRef root = OpenRequiredXml(c.path.c_str(), "root");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bool(root), !c.why) << c.path;
        if (!c.why) {
            EXPECT_TRUE(ContentRefusals().empty());
            continue;
        }
        ASSERT_EQ(ContentRefusals().size(), 1u) << c.path;
        EXPECT_NE(ContentRefusals()[0].find(c.why), std::string::npos) << ContentRefusals()[0];
        // Every refusal is also printed to stderr with this phrase.
        EXPECT_NE(said.find("the game cannot run without"), std::string::npos) << said;
    }
}

// A backslash path and the same path with forward slashes count as one file. It is named once, in
// the forward-slash form, and the warning is not a refusal.
TEST_F(ContentFaults, AFileTheGameCanDoWithoutIsNamedOnce)
{
    testing::internal::CaptureStderr();
    WarnOptionalFile("sfx\\click.wav", "missing");
    WarnOptionalFile("sfx/click.wav", "missing");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "WARNING: sfx/click.wav: missing; the game goes on without it\n");
    EXPECT_TRUE(ContentRefusals().empty());
}

} // namespace
