#include "console/memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zarnia {

namespace {

// Header ahead of every block's data: three reserved words and the size.
struct BlockHeader {
    std::uint32_t reserved[3];
    std::uint32_t size;
};
static_assert(sizeof(BlockHeader) == 16);

BlockHeader* headerOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                          sizeof(BlockHeader));
}

}  // namespace

void noMemory(std::size_t bytes) {
    // Written without the heap: the heap is what failed.
    std::fflush(stdout);
    char text[64];
    int n = std::snprintf(text, sizeof text, "\n\a No memory %zu", bytes);
    if (n > 0) {
        ssize_t written = ::write(STDOUT_FILENO, text, static_cast<std::size_t>(n));
        (void)written;
    }
    std::_Exit(NoMemoryExitCode);
}

void* allocate(std::size_t size, void* block) {
    if (size == 0) {
        if (block) std::free(headerOf(block));
        return nullptr;
    }
    // The header stores the size in 32 bits: a larger block cannot be described.
    if (size > UINT32_MAX) noMemory(size);
    std::uint32_t oldSize = 0;
    void* area;
    if (block) {
        oldSize = headerOf(block)->size;
        if (oldSize == size) return block;
        area = std::realloc(headerOf(block), sizeof(BlockHeader) + size);
    } else {
        area = std::malloc(sizeof(BlockHeader) + size);
    }
    if (!area) noMemory(size);
    auto* header = static_cast<BlockHeader*>(area);
    header->reserved[0] = header->reserved[1] = header->reserved[2] = 0;
    header->size = static_cast<std::uint32_t>(size);
    char* data = static_cast<char*>(area) + sizeof(BlockHeader);
    if (size > oldSize) std::memset(data + oldSize, 0, size - oldSize);
    return data;
}

std::uint32_t blockSize(const void* block) { return block ? headerOf(block)->size : 0; }

void** allocateRows(std::size_t rows, std::size_t rowBytes, void** table) {
    if (rows == 0 && !table) return nullptr;
    if (table) {
        // Free the surplus rows, last first.
        for (std::size_t i = blockSize(table); i > rows; --i) table[i - 1] = allocate(0, table[i - 1]);
        if (rows == 0) return static_cast<void**>(allocate(0, table));
    }
    // The table's header counts rows, but allocate works in bytes: give it the byte size
    // for the resizing, then store the row count again.
    if (table) headerOf(table)->size = static_cast<std::uint32_t>(blockSize(table) * sizeof(void*));
    table = static_cast<void**>(allocate(rows * sizeof(void*), table));
    headerOf(table)->size = static_cast<std::uint32_t>(rows);
    if (rowBytes > 0)
        for (std::size_t i = 0; i < rows; ++i) table[i] = allocate(rowBytes, table[i]);
    return table;
}

TextBuffer::TextBuffer()
    : text_(static_cast<char*>(std::calloc(InitialCapacity + Slack, 1))),
      capacity_(InitialCapacity) {
    if (!text_) noMemory(InitialCapacity + Slack);
}

TextBuffer::~TextBuffer() { std::free(text_); }

char* TextBuffer::at(std::size_t index) {
    if (index >= capacity_) {
        std::size_t capacity = (index / Slack + 7) * Slack;
        char* grown = static_cast<char*>(std::realloc(text_, capacity + Slack));
        if (!grown) noMemory(capacity + Slack);
        text_ = grown;
        capacity_ = capacity;
    }
    return text_ + index;
}

namespace {

// Called by operator new when the heap cannot serve a request. The size asked for is not known
// here, so the message carries none.
[[noreturn]] void newFailed() {
    std::fflush(stdout);
    static const char text[] = "\n\a No memory";
    ssize_t written = ::write(STDOUT_FILENO, text, sizeof text - 1);
    (void)written;
    std::_Exit(NoMemoryExitCode);
}

}  // namespace

void installNoMemoryHandler() { std::set_new_handler(newFailed); }

}  // namespace zarnia
