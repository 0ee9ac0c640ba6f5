/*
 * Keeps the bookkeeping of a slot-based sound mixer, while a subclass drives the real mixer
 * through hooks such as OpenMixer, PlayChunk, PauseSlot and SlotActive. Loaded sounds sit in
 * samples_ and are handed out as 1-based ids. A played sound gets a channel id that packs a
 * generation counter above the slot number, so LiveSlot can tell an old id from the slot's current
 * sound. slots_ separates pauses the game asked for from those PauseAll imposed, and workers_
 * holds periodic callbacks run by Tick. Start must succeed before sounds load or play.
 */
#include "engine/core/MixerBackend.h"

#include <algorithm>

#include "engine/core/ContentFaults.h"
#include "platform/Clock.h"

namespace {

// The six low bits of a channel id hold the slot and the other 26 bits the generation;
// kGenerations is 2^26 - 1, the largest generation that fits.
constexpr int kSlotBits = 6;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerations = (1u << (32 - kSlotBits)) - 1;

// Clamps to 0..100 and scales to the mixer's 0..128, so 50 becomes 64 and 150 becomes 128.
int MixVolume(int volume) { return std::clamp(volume, 0, 100) * 128 / 100; }

} // namespace

int MixerBackend::SlotOf(ChannelId channel) { return static_cast<int>(channel & kSlotMask); }

bool MixerBackend::Start()
{
    if (!started_)
        started_ = OpenMixer();
    return started_;
}

void MixerBackend::Stop()
{
    if (!started_)
        return;
    // Every slot is halted before the chunks are freed, so no slot is still playing a chunk when
    // it is freed.
    for (int slot = 0; slot < kSlots; ++slot)
        HaltSlot(slot);
    {
        std::lock_guard lock(samplesMutex_);
        for (Chunk chunk : samples_)
            if (chunk)
                FreeChunk(chunk);
        samples_.clear();
    }
    slots_ = {};
    workers_.clear();
    pausedAll_ = false;
    CloseMixer();
    started_ = false;
}

IAudioBackend::SampleId MixerBackend::LoadSample(const char* path)
{
    if (!started_ || !path)
        return 0;
    Chunk chunk = LoadChunk(path);
    if (!chunk) {
        WarnOptionalFile(path, WhyUnusable(path, "a sound the game can play"));
        return 0;
    }
    std::lock_guard lock(samplesMutex_);
    samples_.push_back(chunk);
    // The id is the index plus one, so 0 always means failure.
    return static_cast<SampleId>(samples_.size());
}

MixerBackend::Chunk MixerBackend::FindChunk(SampleId sample)
{
    std::lock_guard lock(samplesMutex_);
    return sample >= 1 && sample <= samples_.size() ? samples_[sample - 1] : nullptr;
}

void MixerBackend::UnloadSample(SampleId sample)
{
    Chunk chunk = FindChunk(sample);
    if (!chunk)
        return;
    // Stopping first leaves no channel playing the chunk when it is freed; the entry is then
    // nulled so FindChunk returns null for this id.
    StopSample(sample);
    FreeChunk(chunk);
    std::lock_guard lock(samplesMutex_);
    samples_[sample - 1] = nullptr; // ids are not reused
}

IAudioBackend::ChannelId MixerBackend::PlaySample(SampleId sample, bool loop, int group, int volume, int pan)
{
    Chunk chunk = started_ ? FindChunk(sample) : nullptr;
    if (!chunk)
        return 0;
    const int slot = PlayChunk(chunk, loop);
    if (slot < 0 || slot >= kSlots)
        return 0;
    // Cycles through 1..kGenerations and never yields 0, so no valid channel id is 0; generation 5
    // in slot 3 gives (5 << 6) | 3 = 323.
    generation_ = generation_ % kGenerations + 1;
    slots_[slot] = {generation_, sample, group, false, false};
    const ChannelId channel = (generation_ << kSlotBits) | static_cast<uint32_t>(slot);
    SetChannelVolume(channel, volume);
    SetChannelPan(channel, pan);
    // A sound started while PauseAll holds everything is held too.
    if (pausedAll_)
        ApplyPause(slot);
    return channel;
}

int MixerBackend::LiveSlot(ChannelId channel)
{
    const uint32_t slot = channel & kSlotMask;
    // A channel is live only while its slot carries the same generation and the mixer still has
    // that slot playing or paused; otherwise every channel call does nothing or reports Stopped.
    if (!started_ || channel == 0 || slot >= kSlots || slots_[slot].generation != channel >> kSlotBits)
        return -1;
    return SlotActive(static_cast<int>(slot)) ? static_cast<int>(slot) : -1;
}

// The mixer pauses a slot when the game or PauseAll wants it paused.
void MixerBackend::ApplyPause(int slot)
{
    Slot& record = slots_[slot];
    record.heldByPauseAll = pausedAll_ && !record.pausedByGame;
    if (record.pausedByGame || record.heldByPauseAll)
        PauseSlot(slot);
    else
        ResumeSlot(slot);
}

template <typename Action>
void MixerBackend::ForEachSlotOf(SampleId sample, Action action)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        const Slot& record = slots_[slot];
        if (record.generation != 0 && record.sample == sample && SlotActive(slot))
            action((record.generation << kSlotBits) | static_cast<uint32_t>(slot));
    }
}

void MixerBackend::PauseSample(SampleId sample, bool pause)
{
    ForEachSlotOf(sample, [&](ChannelId channel) { PauseChannel(channel, pause); });
}

void MixerBackend::StopSample(SampleId sample)
{
    ForEachSlotOf(sample, [&](ChannelId channel) { StopChannel(channel); });
}

IAudioBackend::ChannelStatus MixerBackend::GetChannelStatus(ChannelId channel)
{
    const int slot = LiveSlot(channel);
    if (slot < 0)
        return Stopped;
    // A slot held only by PauseAll reports Playing; IsChannelSilenced reports the mixer's own
    // pause state instead.
    return slots_[slot].pausedByGame ? Paused : Playing;
}

void MixerBackend::StartChannel(ChannelId channel) { PauseChannel(channel, false); }

void MixerBackend::StopChannel(ChannelId channel)
{
    const int slot = LiveSlot(channel);
    if (slot >= 0)
        HaltSlot(slot);
}

void MixerBackend::PauseChannel(ChannelId channel, bool pause)
{
    const int slot = LiveSlot(channel);
    if (slot < 0)
        return;
    slots_[slot].pausedByGame = pause;
    ApplyPause(slot);
}

void MixerBackend::SetChannelVolume(ChannelId channel, int volume)
{
    const int slot = LiveSlot(channel);
    if (slot >= 0)
        SetSlotVolume(slot, MixVolume(volume));
}

void MixerBackend::SetChannelPan(ChannelId channel, int pan)
{
    const int slot = LiveSlot(channel);
    if (slot < 0)
        return;
    pan = std::clamp(pan, 0, 100);
    // Pan 0..100 maps to left/right gains: 0 gives 255/0, 50 gives 255/255 and 75 gives 127/255.
    SetSlotPanning(slot, std::min(255, (100 - pan) * 255 / 50), std::min(255, pan * 255 / 50));
}

void MixerBackend::SetGroupVolume(int group, int volume)
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (slots_[slot].generation != 0 && slots_[slot].group == group && SlotActive(slot))
            SetSlotVolume(slot, MixVolume(volume));
}

void MixerBackend::SetChannelWorker(ChannelId channel, ChannelWorker worker, void* object, uint32_t periodMs)
{
    // Removal only marks the entry, so a worker may remove itself while Tick walks the list.
    for (Worker& entry : workers_)
        if (entry.channel == channel)
            entry.function = nullptr;
    // One live worker per channel: earlier ones are marked removed, a null worker only removes,
    // and the first call falls due one period from now.
    if (worker && LiveSlot(channel) >= 0)
        workers_.push_back({channel, worker, object, periodMs, plat::NowMs() + periodMs});
}

void MixerBackend::Tick(uint32_t nowMs)
{
    // Index walk: a worker may add workers, which can move the list.
    for (size_t i = 0; i < workers_.size(); ++i) {
        Worker& entry = workers_[i];
        if (!entry.function)
            continue;
        if (LiveSlot(entry.channel) < 0) {
            entry.function = nullptr;
            continue;
        }
        // Not yet due means skip. Once due, with period 100 and due 1000, a call at 1050 sets the
        // next due to 1100 and one at 1350 sets it to 1450.
        if (plat::MsBefore(nowMs, entry.dueMs))
            continue;
        // After a stall the next call comes a period from now, not in a burst.
        entry.dueMs = plat::MsBefore(nowMs, entry.dueMs + entry.periodMs) ? entry.dueMs + entry.periodMs
                                                                           : nowMs + entry.periodMs;
        // The loop re-reads workers_[i] by index on each pass, because entry may dangle once the
        // worker adds workers.
        const ChannelWorker function = entry.function;
        function(entry.channel, entry.object);
    }
    // Entries marked removed, by SetChannelWorker or for a dead channel, are dropped only here,
    // after the walk.
    std::erase_if(workers_, [](const Worker& entry) { return !entry.function; });
}

void MixerBackend::PauseAll(bool pause)
{
    if (!started_ || pause == pausedAll_)
        return;
    pausedAll_ = pause;
    for (int slot = 0; slot < kSlots; ++slot) {
        Slot& record = slots_[slot];
        if (record.generation == 0 || !SlotActive(slot))
            continue;
        // Only what PauseAll held comes back: the game's own pauses stay.
        if (pause && !record.pausedByGame) {
            record.heldByPauseAll = true;
            PauseSlot(slot);
        } else if (!pause && record.heldByPauseAll) {
            record.heldByPauseAll = false;
            ResumeSlot(slot);
        }
    }
}

bool MixerBackend::IsChannelSilenced(ChannelId channel)
{
    const int slot = LiveSlot(channel);
    return slot >= 0 && SlotPaused(slot);
}

int MixerBackend::GetChannelMixVolume(ChannelId channel)
{
    const int slot = LiveSlot(channel);
    return slot >= 0 ? GetSlotVolume(slot) : -1;
}
