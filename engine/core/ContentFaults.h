#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What is wrong with the content, said where a player or a packager sees it: on standard error
// always, and in the developer log when it is on. The developer log alone reaches nobody who
// installs the game.

// "warning: <text>" on standard error.
void WarnContent(const char* format, ...) __attribute__((format(printf, 1, 2)));

// For a file the game can run without (a comic strip, a sound, a song): said once a run per file.
void WarnOptionalFile(const std::string& file, const std::string& why);
// True the first time a run (since ResetContentFaults) asks about this key: for what many ask for
// and one warning names.
bool FirstMention(const std::string& key);

// Why a data file could not be used, for those warnings: "missing", "not a regular file", or,
// when it can be opened (from an archive too), "not <what>".
std::string WhyUnusable(const std::string& file, const char* what);

// A file the game cannot run without: said at once, and kept for the message the main thread
// shows before it ends the run.
void RefuseContent(const std::string& file, const std::string& why);
// Each refusal as "file: why", in the order they came.
std::vector<std::string> ContentRefusals();

// A value the rules cannot use, named with its file, element and attribute.
void WarnContentValue(pugi::xml_node node, const char* attribute, std::string_view value, const std::string& why);
// How many content warnings this run has given (the data check refuses a pack that gives any).
size_t ContentWarningCount();

// Forgets the refusals and warnings (tests, and tools that check several packs).
void ResetContentFaults();

// The file a document was read from, as the loader names it; empty for one read from memory.
void NoteXmlSource(const pugi::xml_document& document, const std::string& file);
std::string XmlSourceOf(pugi::xml_node node);
