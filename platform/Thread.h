#pragma once

namespace plat {

enum class ThreadPriority { Normal, AboveNormal, Highest };

// Best effort: raising a thread's priority needs privileges a game does not have, so a refusal
// is silently accepted.
void SetThreadPriority(ThreadPriority priority);

// Frees what the media library keeps per thread (its last error, set by a failed load, among
// them). A thread of ours that called into it calls this before it ends, or the memory stays.
void ReleaseThreadLocals();

} // namespace plat
