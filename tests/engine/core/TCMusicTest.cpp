/*
 * Tests the music player. Streams declared in configuration are read at load time, changes between
 * streams fade old tracks out and new ones in, and the step-by-step and random track lists choose
 * tracks in their own orders. The fixture is also an audio fixture whose recording backend logs
 * every call as one line. SetUp creates three sound files, loads a plain, a random and a sync
 * stream, and clears the log so each test sees only its own calls. Step drives a fake clock in 10
 * ms ticks, and VolumesOf picks one channel's volume settings out of the log.
 */
#include "engine/core/TCMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "RecordingAudio.h"
#include "platform/CRand.h"
#include "platform/Clock.h"

namespace {

using Log = std::vector<std::string>;
using Channel = IAudioBackend::ChannelId;

class Music : public ::testing::Test, protected fixtures::AudioFixture {
protected:
    void SetUp() override
    {
        for (const char* name : {"menu.wav", "a.wav", "b.wav"})
            SoundFile(name);
        music_.LoadMusic(Config("<root><music>"
                                "<stream name='menu'><track path='%Dmenu.wav'/></stream>"
                                "<stream name='level' type='random'><track path='%Da.wav'/><track path='%Db.wav'/></stream>"
                                "<stream name='duet' type='sync'><track path='%Da.wav'/><track path='%Db.wav'/></stream>"
                                "</music></root>"));
        // Drops the load lines so each test starts with an empty log.
        Audio().log.clear();
    }
    // Update steps of 10 ms. The clock runs ahead of the process's, so a worker is first called
    // at the step after it was set and then once a period.
    void Step(int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
            Audio().Tick(now_ += 10);
    }
    // The volumes the channel was given, in order.
    std::vector<int> VolumesOf(Channel channel) const
    {
        const std::string prefix = "SetChannelVolume " + std::to_string(channel) + " ";
        std::vector<int> volumes;
        for (const std::string& line : const_cast<Music*>(this)->Audio().log)
            if (line.starts_with(prefix))
                volumes.push_back(std::stoi(line.substr(prefix.size())));
        return volumes;
    }
    bool Logged(const std::string& line) { return std::ranges::count(Audio().log, line) > 0; }
    IAudioBackend::ChannelStatus Status(Channel channel) { return Audio().GetChannelStatus(channel); }

    TCMusic music_;
    // Starts 100 000 ms past the current platform time.
    uint32_t now_ = plat::NowMs() + 100000;
};

std::vector<int> Ramp(int from, int to, int step)
{
    std::vector<int> values;
    // Includes the end value when the step lands on it: Ramp(5, 50, 5) gives 5, 10, …, 50 (ten
    // values), and Ramp(80, 4, -4) gives 80, 76, …, 4 (twenty values).
    for (int value = from; step > 0 ? value <= to : value >= to; value += step)
        values.push_back(value);
    return values;
}

TEST_F(Music, AFadeInReachesTheMusicVolumeInTwentyStepsAndFollowsItsChanges)
{
    music_.Change("menu");
    TCMusicChannel* menu = music_.GetSingleTrack("menu");
    ASSERT_TRUE(menu);
    const Channel channel = menu->Channel();
    // The play starts at volume 0 for the fade-in, and the sample id is already known because the
    // song was loaded before the log was cleared.
    EXPECT_EQ(Audio().log.front(), "PlaySample 1 loop=1 group=-1 volume=0 pan=50") << "the song was read at start-up";

    Step(500); // ten calls
    SetMusicVolume(50);
    Step(450);
    SetMusicSilenced(true);
    Step(50);
    Step(500); // the worker has gone
    // Twenty fade calls in all: ten rising 5 per level, nine at music volume 50 giving level × 2.5
    // rounded (11 → 28, 19 → 48), and a last call after silencing that sets 0.
    std::vector<int> expected = Ramp(5, 50, 5);
    for (int level = 11; level <= 19; ++level)
        expected.push_back(int(level * 2.5 + 0.5));
    expected.push_back(0);
    EXPECT_EQ(VolumesOf(channel), expected);
    EXPECT_TRUE(Logged("SetGroupVolume -1 50"));
    EXPECT_TRUE(Logged("SetGroupVolume -1 0"));
    // Silencing mutes the group but keeps the stored music volume.
    EXPECT_EQ(GetMusicVolume(), 50);
}

TEST_F(Music, APlayWithoutFadeInIsAtTheMusicVolumeAndFadesOutInTwentySteps)
{
    SetMusicVolume(80);
    TCMusicChannel* menu = music_.GetSingleTrack("menu");
    menu->Play(false);
    const Channel channel = menu->Channel();
    menu->Stop(true);
    // Calls come every 100 ms, so nineteen calls leave the channel still fading.
    Step(1900); // nineteen calls
    EXPECT_EQ(Status(channel), IAudioBackend::Playing);
    Step(100);
    EXPECT_EQ(Status(channel), IAudioBackend::Stopped);
    // Twenty values from 80 down by 4 each step to 4; the channel stops at the twentieth call.
    EXPECT_EQ(VolumesOf(channel), Ramp(80, 4, -4));
    EXPECT_EQ(Audio().log.back(), "UnloadSample 1");
    EXPECT_EQ(menu->Sample(), 0u);
    // Once the sample is unloaded, both the sample and channel ids read 0.
    EXPECT_EQ(menu->Channel(), 0u);
}

TEST_F(Music, RestartingDuringAFadeOutLeavesTheNewPlayAlone)
{
    music_.Change("menu");
    TCMusicChannel* menu = music_.GetSingleTrack("menu");
    const Channel first = menu->Channel();
    Step(1000);
    music_.Change("menu"); // the same stream stops and starts over
    const Channel second = menu->Channel();
    // A restart plays on a new channel while the old one fades out.
    EXPECT_NE(second, first);
    Step(3000);
    EXPECT_EQ(Status(first), IAudioBackend::Stopped);
    EXPECT_EQ(Status(second), IAudioBackend::Playing);
    // The old channel's fade-out does not touch the new play, which reaches full volume 100.
    EXPECT_EQ(VolumesOf(second).back(), 100);
    // The sample stays loaded because the new play still uses it.
    EXPECT_FALSE(Logged("UnloadSample 1"));

    // Leaving and coming back within the fade: the same again, and nothing is read again.
    music_.Change("level");
    music_.Change("menu");
    const Channel third = menu->Channel();
    Step(3000);
    EXPECT_EQ(Status(second), IAudioBackend::Stopped);
    EXPECT_EQ(Status(third), IAudioBackend::Playing);
    EXPECT_EQ(std::ranges::count_if(Audio().log, [](const std::string& line) { return line.starts_with("LoadSample"); }),
              0);

    music_.Change("");
    // An empty name stops the stream but keeps its id as the current one.
    EXPECT_EQ(music_.CurrentId(), "menu");
    Step(2000);
    EXPECT_EQ(Status(third), IAudioBackend::Stopped);
    // Once no play uses the sample, it is unloaded.
    EXPECT_TRUE(Logged("UnloadSample 1"));
}

TEST_F(Music, ChangesStopTheCurrentStreamOnlyForAKnownOrEmptyName)
{
    music_.Change("");
    music_.Change("nope");
    // Neither an empty name with nothing playing nor an unknown name reaches the backend, and the
    // current id stays empty.
    EXPECT_EQ(Audio().log, Log{});
    EXPECT_EQ(music_.CurrentId(), "");

    music_.Change("duet"); // both tracks at once
    EXPECT_EQ(std::ranges::count_if(Audio().log, [](const std::string& line) { return line.starts_with("PlaySample"); }),
              2);
    Audio().log.clear();
    music_.Change("nope");
    // An unknown name leaves the duet playing, and nothing is logged.
    EXPECT_EQ(Audio().log, Log{});
    music_.Pause();
    // Pause reaches both duet channels, one line each.
    ASSERT_EQ(Audio().log.size(), 2u);
    for (const std::string& line : Audio().log)
        EXPECT_TRUE(line.starts_with("PauseChannel ") && line.ends_with(" 1")) << line;
    music_.Change("menu");
    EXPECT_EQ(music_.CurrentId(), "menu");
}

// Songs are read with the configuration, as sounds are: one the game cannot play is named at
// start-up, not first when it would be heard. Playing reads nothing again.
TEST_F(Music, SongsAreReadWithTheConfiguration)
{
    const std::string path = SoundFile("late.wav");
    TCMusic music;
    music.LoadMusic(Config("<root><music><stream name='late'><track path='%Dlate.wav'/></stream></music></root>"));
    const auto loads = [this] {
        return std::ranges::count_if(Audio().log, [](const std::string& line) { return line.starts_with("LoadSample "); });
    };
    // The load line names the file and the sample id that the track then keeps.
    EXPECT_TRUE(Logged("LoadSample " + path + " -> " + std::to_string(music.GetSingleTrack("late")->Sample())));
    EXPECT_NE(music.GetSingleTrack("late")->Sample(), 0u);
    const auto before = loads();
    music.Change("late");
    // Changing to the stream loads nothing further.
    EXPECT_EQ(loads(), before);
}

TEST_F(Music, LoadingStopsAtABrokenStreamAndSkipsAnUnknownType)
{
    struct Case {
        const char* streams;
        const char* loaded;
    };
    // Each case lists which of a, b and c get loaded. A stream without a name, a repeated name or
    // a track without a path ends loading at that point. An unknown type skips only its own
    // stream, so c in the third case still loads.
    const Case cases[] = {
        {"<stream name='a'><track path='a'/></stream><stream><track path='x'/></stream>"
         "<stream name='b'><track path='b'/></stream>",
         "a"},
        {"<stream name='a'><track path='a'/></stream><stream name='a'><track path='x'/></stream>"
         "<stream name='b'><track path='b'/></stream>",
         "a"},
        {"<stream name='a'><track path='a'/></stream><stream name='b' type='loud'><track path='x'/></stream>"
         "<stream name='c' type='random'><track path='c'/></stream>",
         "ac"},
        {"<stream name='a'><track path='a'/></stream><stream name='b'><track path='b'/><track/></stream>"
         "<stream name='c'><track path='c'/></stream>",
         "a"},
    };
    for (const Case& test : cases) {
        TCMusic music;
        music.LoadMusic(Config(std::string("<root><music>") + test.streams + "</music></root>"));
        std::string loaded;
        for (const char* name : {"a", "b", "c"})
            if (TCMusicChannel* track = music.GetSingleTrack(name)) {
                // Each stream's single track has a path equal to the stream's name.
                EXPECT_EQ(track->Path(), name);
                loaded += name;
            }
        EXPECT_EQ(loaded, test.loaded) << test.streams;
    }
}

TEST(Tracks, StepByStepWrapsFromTheLastTrackToTheFirst)
{
    TCTracksStepByStep tracks;
    // An empty list gives null.
    EXPECT_EQ(tracks.Next(), nullptr);
    for (const char* path : {"a", "b", "c"})
        tracks.Add(std::make_unique<TCMusicChannel>(path));
    std::string order;
    for (int i = 0; i < 7; ++i)
        order += tracks.Next()->Path();
    // Seven draws over three tracks wrap around twice.
    EXPECT_EQ(order, "abcabca");
}

TEST(Tracks, ARandomStreamNeverPlaysATrackTwiceInARow)
{
    TCTracksRandom tracks;
    EXPECT_EQ(tracks.Next(), nullptr);
    tracks.Add(std::make_unique<TCMusicChannel>("a"));
    EXPECT_EQ(tracks.Next()->Path(), "a");
    // With a single track, that track is chosen every time.
    EXPECT_EQ(tracks.Next()->Path(), "a");
    for (const char* path : {"b", "c"})
        tracks.Add(std::make_unique<TCMusicChannel>(path));

    // The first cycle draws every track; each later one every track but the one that ended the
    // cycle before, so no track plays twice in a row.
    plat::CSRand(7);
    std::string cycle = "abc", last;
    std::set<std::string> orders;
    for (int round = 0; round < 100; ++round) {
        std::string drawn;
        for (size_t draw = 0; draw < cycle.size(); ++draw)
            drawn += tracks.Next()->Path();
        std::string sorted = drawn;
        std::ranges::sort(sorted);
        ASSERT_EQ(sorted, cycle) << "round " << round;
        ASSERT_NE(drawn.substr(0, 1), last) << "round " << round;
        last = drawn.substr(drawn.size() - 1);
        orders.insert(drawn);
        cycle = "abc";
        // The next expected set is all three tracks minus the one that just ended; after "bca" it
        // is "bc", so two draws follow.
        cycle.erase(cycle.find(last[0]), 1);
    }
    // At least four distinct orders over 100 rounds show the draws really vary.
    EXPECT_GE(orders.size(), 4u); // orders vary
}

} // namespace
