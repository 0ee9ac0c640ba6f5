/*
 * Reads the music streams of the configuration, each a named group of tracks played in one of
 * three orders, and switches which one sounds. LoadMusic builds a TCTracks for each stream node
 * and fills it with TCMusicChannel songs. Change, Pause and Resume then act on the stream whose id
 * current_ holds, looked up through Find each time.
 */
#include "engine/core/TCMusic.h"

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "framework/data/PakFile.h"

namespace {

std::unique_ptr<TCTracks> MakeTracks(const std::string& type)
{
    // Maps the type attribute to a player. Any other string yields null, which LoadMusic reports.
    if (type == "stepbystep")
        return std::make_unique<TCTracksStepByStep>();
    if (type == "random")
        return std::make_unique<TCTracksRandom>();
    if (type == "sync")
        return std::make_unique<TCTracksSync>();
    return nullptr;
}

} // namespace

void TCMusic::LoadMusic(pugi::xml_node cfgRoot)
{
    ForEachNode(cfgRoot, "music/stream", [this](pugi::xml_node stream) {
        std::string name;
        // A stream needs a name not yet taken. The first stream of a name stays, and a later one
        // with that name is refused.
        if (!XmlGetString(stream, "name", name)) {
            WriteLog("TCMusic::LoadMusic failed. Stream node has no name");
            return false;
        }
        if (streams_.count(name)) {
            WriteLog("TCMusic::LoadMusic failed. Stream node with name '%s' already exists", name.c_str());
            return false;
        }
        // A stream with no type attribute plays its tracks step by step.
        std::string type = "stepbystep";
        XmlGetString(stream, "type", type);
        std::unique_ptr<TCTracks> tracks = MakeTracks(type);
        // A stream of unknown type is logged and not stored, so Find will not know its name.
        if (!tracks) {
            WriteLog("TCMusic::LoadMusic failed. Stream node with name '%s' has wrong type '%s'", name.c_str(),
                     type.c_str());
            return true;
        }
        for (pugi::xml_node track : stream.children("track")) {
            std::string path;
            if (!XmlGetString(track, "path", path)) {
                WriteLog("TCMusic::LoadMusic failed. Stream node '%s' has a track without path", name.c_str());
                return false;
            }
            // Read at start-up, as sounds are, so that a song the game cannot play is named even
            // in a run that ends before it would be heard.
            auto song = std::make_unique<TCMusicChannel>(path);
            // The probe only tests that the song opens in the pak. A song that does not open is
            // still added to the stream, after a warning.
            if (Nubra::PFILE* probe = Nubra::PakFileOpen(path.c_str(), "rb")) {
                Nubra::PakFileClose(probe);
                song->Load();
            } else {
                WarnOptionalFile(path, WhyUnusable(path, "a song"));
            }
            tracks->Add(std::move(song));
        }
        streams_[name] = std::move(tracks);
        return true;
    });
}

TCTracks* TCMusic::Find(const std::string& id) const
{
    const auto found = streams_.find(id);
    return found != streams_.end() ? found->second.get() : nullptr;
}

bool TCMusic::Change(const std::string& id)
{
    TCTracks* next = Find(id);
    // An unknown non-empty id changes nothing. An empty id stops the playing stream, starts none
    // and leaves current_ as it was. Asking for the current id stops that stream and plays it
    // again.
    if (!next && !id.empty())
        return true;
    if (TCTracks* playing = Find(current_)) {
        WriteLog("TCMusic::Change: Stopping music with ID '%s'", current_.c_str());
        playing->Stop();
    }
    if (next) {
        WriteLog("TCMusic::Change: Start playing music with ID '%s'", id.c_str());
        next->Play();
        current_ = id;
    }
    return true;
}

void TCMusic::Pause()
{
    if (TCTracks* playing = Find(current_))
        playing->Pause();
}

void TCMusic::Resume()
{
    if (TCTracks* playing = Find(current_))
        playing->Resume();
}

TCMusicChannel* TCMusic::GetSingleTrack(const std::string& id) const
{
    TCTracks* tracks = Find(id);
    // Only a stream of exactly one track gives its track. An unknown id or a stream of two or more
    // tracks gives null.
    return tracks && tracks->Count() == 1 ? tracks->Track(0) : nullptr;
}
