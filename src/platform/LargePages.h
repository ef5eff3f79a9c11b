// Large pages: how large blocks of memory are backed by the system.
#pragma once

#include <cstddef>

namespace platform {

// Asks for large pages behind a block that is about to be filled: one fault
// then maps 2 MiB instead of 4 KiB. For blocks of several MiB that are
// reserved but not yet written; smaller ones and systems without such pages
// are left as they are. Changes no contents.
void AdviseLargePages(void* block, size_t bytes) noexcept;

}  // namespace platform
