// Tuning: process-wide settings a program sets once, first thing in main.
#pragma once

namespace platform {

// Lets the C heap keep and reuse large blocks instead of taking fresh pages
// from the system for each: the store's arrays and the output buffer grow by
// replacing blocks of tens of megabytes, and every page of a fresh block
// costs a page fault. Call before the first large allocation. Does nothing
// where the C library offers no such setting (Windows).
void TuneProcessStart();

}  // namespace platform
