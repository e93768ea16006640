// Length-prefixed heap blocks, tables of rows and a growing text buffer.
//
// Every variable-size array of the program is such a block: a 16-byte header (three reserved
// words, then the data size as a 32-bit unsigned) sits directly ahead of the data the caller holds.
// A null address is an empty block. Allocation never fails towards the caller: when the heap
// cannot serve a request the program prints "\n\a No memory N" and exits with code 7.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarnia {

// Exit code of the program when memory is exhausted.
constexpr int NoMemoryExitCode = 7;

// Prints "\n\a No memory <bytes>" to the standard output and ends the program with code 7.
[[noreturn]] void noMemory(std::size_t bytes);

// Makes every other allocation (operator new) end the same way when the heap is exhausted:
// "\n\a No memory" and exit code 7. Called first thing in main.
void installNoMemoryHandler();

// Allocates (block null), resizes (contents kept up to the smaller size, new bytes zero) or
// frees (size 0, returns null) a block. The same size returns the block unchanged.
void* allocate(std::size_t size, void* block);

// Stored size of a block in bytes (for a row table: its row count); 0 for null.
std::uint32_t blockSize(const void* block);

// Creates, resizes or frees a table of rows, each row a block of rowBytes bytes.
// rowBytes 0 leaves the remaining rows as they are.
void** allocateRows(std::size_t rows, std::size_t rowBytes, void** table);

// Typed forms of the two functions above.
template <class T>
T* allocate(std::size_t size, T* block) {
    return static_cast<T*>(allocate(size, static_cast<void*>(block)));
}
template <class T>
T** allocateRows(std::size_t rows, std::size_t rowBytes, T** table) {
    return reinterpret_cast<T**>(allocateRows(rows, rowBytes, reinterpret_cast<void**>(table)));
}

// A growing character buffer: 1792 characters of capacity in an area 256 bytes longer.
class TextBuffer {
public:
    TextBuffer();
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Address of character index, growing the buffer when index reaches the capacity.
    char* at(std::size_t index);
    char* data() { return text_; }
    std::size_t capacity() const { return capacity_; }
    // Size of the whole area (capacity + 256).
    std::size_t area() const { return capacity_ + Slack; }

    static constexpr std::size_t InitialCapacity = 1792;
    static constexpr std::size_t Slack = 256;

private:
    char* text_;
    std::size_t capacity_;
};

}  // namespace zarnia
