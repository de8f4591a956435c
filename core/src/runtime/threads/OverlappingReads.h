#pragma once
// A reader whose reads may overlap another thread's writes by design: what it reads from memory
// being rewritten is thrown away and read again, because the writer marks its change only after
// writing. While an OverlappingReads lives, the thread's reads are not recorded by the race
// detector of a thread-sanitized build, so that the overlap is never reported (a suppression by
// function name cannot hold: the detector names the reader only while it can still restore the
// reader's stack, which a busy thread's history soon overwrites). Writes stay checked. In every
// other build it does nothing. Keep its scope to the overlapping reads alone.

class OverlappingReads {
public:
    OverlappingReads() noexcept;
    ~OverlappingReads();
    OverlappingReads(const OverlappingReads&) = delete;
    OverlappingReads& operator=(const OverlappingReads&) = delete;
};
