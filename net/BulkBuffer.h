#pragma once
// Room for large response texts. The first write to each page of fresh memory
// costs a page fault, and on a virtual machine that fault can cost far more
// than the copy itself: a 64 MiB body spread over 4 KiB pages then takes
// several times as long to store as to receive. A large buffer is therefore
// backed by huge pages where the system offers them.

#include "platform/core/AnsiStrings.h"

#include <cstddef>

// Buffers from this size on are advised to use huge pages.
constexpr std::size_t kBulkBufferSize = std::size_t{4} << 20;

// Text.reserve(Capacity). A large buffer gets room of whole huge pages (where
// the allocator allows) and the advice to use them before anything is written
// to it. Contents and size stay as they are.
void ReserveBulk(AnsiString& Text, std::size_t Capacity);
