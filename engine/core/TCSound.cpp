/*
 * Keeps a name-keyed table of sounds read from configuration, each with a numeric group id given
 * out per group name, and drives them through the audio back end. TCSound plays one-shot copies of
 * its sample and pauses, stops or unloads that sample as a whole. TCSoundChannel keeps one channel
 * of a sound so it can be restarted, panned or turned down. The free functions reach sounds by
 * name or by group under gTableMutex, and the global volume and silence are pushed to every group
 * at once. Each back-end call is skipped when GetAudioBackend gives null.
 */
#include "engine/core/TCSound.h"

#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/EngineHelpers.h"
#include "engine/core/Log.h"
#include "engine/core/SoundLibrary.h"
#include "engine/core/TCDebugSettings.h"
#include "engine/core/XmlHelpers.h"

namespace {

constexpr int kFrequency = 44100; // what the library's play call is given; the mixer keeps its own rate
constexpr int kCentre = 50;

// Filled on the loading thread; the main thread may already play (a key's click) or silence
// them meanwhile. The back end is called outside the lock where a file is read.
std::mutex gTableMutex;
// Held by shared_ptr so a sound found under the lock stays alive for its caller after the lock is
// released, even if LoadSounds replaces it meanwhile.
std::map<std::string, std::shared_ptr<TCSound>> gSounds;
// Group name to id; ids start at 1 and are not reused until FreeSounds clears this map.
std::map<std::string, int> gGroups;
int gLastGroupId = 0;
int gSoundVolume = 100;
bool gSilenced = false;

// Silence overrides the stored volume without changing it, so unsilencing brings back the last
// volume set.
int PlayVolume() { return gSilenced ? 0 : gSoundVolume; }

int GroupIdOf(const std::string& group)
{
    std::lock_guard lock(gTableMutex);
    // Example: groups "music", "sfx", "music" met in that order get ids 1, 2 and 1.
    auto [entry, added] = gGroups.try_emplace(group, 0);
    if (added)
        entry->second = ++gLastGroupId;
    return entry->second;
}

std::shared_ptr<TCSound> FindSound(const std::string& name)
{
    std::lock_guard lock(gTableMutex);
    const auto found = gSounds.find(name);
    return found != gSounds.end() ? found->second : nullptr;
}

// The lock is held while action runs, so an action must not call anything here that takes
// gTableMutex again; an unknown group name visits nothing.
template <typename Action>
void ForEachSoundOfGroup(const std::string& group, Action action)
{
    std::lock_guard lock(gTableMutex);
    const auto found = gGroups.find(group);
    if (found == gGroups.end())
        return;
    for (auto& [name, sound] : gSounds)
        if (sound->GroupId() == found->second)
            action(*sound);
}

void ApplyGroupVolumes()
{
    std::lock_guard lock(gTableMutex);
    // Every group gets the same level: there is one global volume, sent group by group because the
    // back end sets volume per group.
    if (IAudioBackend* audio = GetAudioBackend())
        for (const auto& [name, id] : gGroups)
            audio->SetGroupVolume(id, PlayVolume());
}

} // namespace

void LogSoundPlay(const char* kind, IAudioBackend::ChannelId channel, const std::string& path)
{
    if (DebugSettings().SoundLog)
        DebugLogTimed("%s(%d): %s", kind, static_cast<int>(channel), path.c_str());
}

// Attributes missing from element leave their members as they were. The group id is assigned even
// without a back end, but the sample is loaded only with one. GroupIdOf takes gTableMutex, so a
// sound must not be built while that lock is held.
TCSound::TCSound(pugi::xml_node element)
{
    std::string group;
    XmlGetString(element, "name", name_);
    XmlGetString(element, "group", group);
    XmlGetString(element, "path", path_);
    XmlGetBool(element, "loop", loop_);
    groupId_ = GroupIdOf(group);
    if (IAudioBackend* audio = GetAudioBackend())
        sample_ = audio->LoadSample(path_.c_str());
}

void TCSound::Play()
{
    if (IAudioBackend* audio = GetAudioBackend()) {
        // Each call starts a fresh one-shot playback that never loops, whatever loop_ says; the
        // channel is only logged, not kept.
        const auto channel = audio->PlaySample(sample_, false, groupId_, PlayVolume(), kCentre);
        LogSoundPlay("Play2", channel, path_);
    }
}

void TCSound::Pause()
{
    IAudioBackend* audio = GetAudioBackend();
    // Pauses nest: two Pause calls need two Resume calls before the sample plays again. Nothing is
    // counted without a back end.
    if (audio && pauses_++ == 0)
        audio->PauseSample(sample_, true);
}

void TCSound::Resume()
{
    // A resume without a pause is ignored, or the next pause would not pause.
    IAudioBackend* audio = GetAudioBackend();
    if (audio && pauses_ > 0 && --pauses_ == 0)
        audio->PauseSample(sample_, false);
}

void TCSound::Stop()
{
    if (IAudioBackend* audio = GetAudioBackend())
        audio->StopSample(sample_);
}

void TCSound::Unload()
{
    if (IAudioBackend* audio = GetAudioBackend()) {
        // Stopped before it is unloaded; sample_ is zeroed even when there is no back end.
        audio->StopSample(sample_);
        audio->UnloadSample(sample_);
    }
    sample_ = 0;
}

void TCSoundChannel::Play()
{
    IAudioBackend* audio = GetAudioBackend();
    if (!audio)
        return;
    // A stopped channel, never started or already finished, gets a new playback with the sound's
    // loop flag and the current volume, and channel_ is replaced; otherwise the existing channel
    // is handed to StartChannel.
    if (audio->GetChannelStatus(channel_) == IAudioBackend::Stopped) {
        channel_ = audio->PlaySample(sound_->Sample(), sound_->Loops(), sound_->GroupId(), PlayVolume(), kCentre);
        LogSoundPlay("Play3", channel_, sound_->Path());
    } else {
        audio->StartChannel(channel_);
    }
}

void TCSoundChannel::Stop()
{
    IAudioBackend* audio = GetAudioBackend();
    if (audio && audio->GetChannelStatus(channel_) != IAudioBackend::Stopped)
        audio->StopChannel(channel_);
}

void TCSoundChannel::Pause()
{
    IAudioBackend* audio = GetAudioBackend();
    // Counted as in TCSound::Pause, but for this channel only.
    if (audio && pauses_++ == 0)
        audio->PauseChannel(channel_, true);
}

void TCSoundChannel::Resume()
{
    IAudioBackend* audio = GetAudioBackend();
    if (audio && pauses_ > 0 && --pauses_ == 0)
        audio->PauseChannel(channel_, false);
}

void TCSoundChannel::SetPan(float pan)
{
    // std::lround rounds halves away from zero, so 49.5 becomes 50 and -0.5 becomes -1.
    if (IAudioBackend* audio = GetAudioBackend())
        audio->SetChannelPan(channel_, static_cast<int>(std::lround(pan)));
}

void TCSoundChannel::SetVolume(float volume)
{
    if (IAudioBackend* audio = GetAudioBackend())
        audio->SetChannelVolume(channel_, static_cast<int>(std::lround(volume)));
}

void LoadSounds(pugi::xml_node cfgRoot)
{
    ForEachNode(cfgRoot, "sounds/sound", [](pugi::xml_node element) {
        auto sound = std::make_shared<TCSound>(element);
        {
            std::lock_guard lock(gTableMutex);
            // The swap stores the new sound under its name and hands back the one it replaced, or
            // null; a later entry with the same name wins.
            sound.swap(gSounds[sound->Name()]);
        }
        // Nothing can reach a replaced sound any more, so its sample goes with it.
        if (sound)
            sound->Unload();
        return true;
    });
}

void PlaySound(const std::string& name)
{
    // An empty name is never looked up.
    if (auto sound = name.empty() ? nullptr : FindSound(name))
        sound->Play();
}

std::unique_ptr<TCSoundChannel> CreateSoundChannel(const std::string& name)
{
    // Null when IsSoundUp is false or the name is unknown.
    auto sound = IsSoundUp() ? FindSound(name) : nullptr;
    return sound ? std::make_unique<TCSoundChannel>(std::move(sound)) : nullptr;
}

void PauseAllSounds()
{
    std::lock_guard lock(gTableMutex);
    // Each sound's pause counter rises, so every call needs its own ResumeAllSounds.
    for (auto& [name, sound] : gSounds)
        sound->Pause();
}

void ResumeAllSounds()
{
    std::lock_guard lock(gTableMutex);
    for (auto& [name, sound] : gSounds)
        sound->Resume();
}

void PauseSoundGroup(const std::string& group)
{
    ForEachSoundOfGroup(group, [](TCSound& sound) { sound.Pause(); });
}

void ResumeSoundGroup(const std::string& group)
{
    ForEachSoundOfGroup(group, [](TCSound& sound) { sound.Resume(); });
}

void StopSoundGroup(const std::string& group)
{
    ForEachSoundOfGroup(group, [](TCSound& sound) { sound.Stop(); });
}

void SetSoundVolume(int volume)
{
    gSoundVolume = volume;
    ApplyGroupVolumes();
}

int GetSoundVolume() { return gSoundVolume; }

void SetSoundsSilenced(bool silenced)
{
    // An unchanged state returns early, so the back end is not sent the same volumes again.
    if (silenced == gSilenced)
        return;
    gSilenced = silenced;
    ApplyGroupVolumes();
}

void FreeSounds()
{
    std::map<std::string, std::shared_ptr<TCSound>> sounds;
    {
        std::lock_guard lock(gTableMutex);
        // The tables are emptied under the lock and the samples unloaded after it; group ids start
        // again at 1 on the next load. A channel still holding a sound keeps the object, with its
        // sample zeroed.
        sounds.swap(gSounds);
        gGroups.clear();
        gLastGroupId = 0;
    }
    for (auto& [name, sound] : sounds)
        sound->Unload();
}
