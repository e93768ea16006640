/*
 * Checks the block allocator, the row tables and a text buffer that grows on access. One call
 * creates, resizes or frees depending on the pointer and size it gets, so the block and table
 * tests carry one pointer through that life and finish with a size or row count of 0, which
 * returns null. The two death tests make an impossible request in a child process and compare its
 * exit code and message.
 */
#include "console/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace zarnia;

TEST(Allocate, NullAndZero) {
    EXPECT_EQ(allocate(0, nullptr), nullptr);
    EXPECT_EQ(blockSize(nullptr), 0u);
    void* block = allocate(40, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blockSize(block), 40u);
    EXPECT_EQ(allocate(40, block), block);  // the same size changes nothing
    EXPECT_EQ(allocate(0, block), nullptr);
}

TEST(Allocate, NewBlocksAreZeroAndHeaderReservedWordsAreZero) {
    auto* block = allocate<unsigned char>(100, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0) << i;
    std::uint32_t header[4];
    // The header is the 16 bytes just before the block. Its fourth 32-bit word holds the size,
    // here 100.
    std::memcpy(header, block - 16, 16);
    EXPECT_EQ(header[0] | header[1] | header[2], 0u);
    EXPECT_EQ(header[3], 100u);
    allocate(0, block);
}

TEST(Allocate, GrowKeepsContentsAndZeroesTheRestShrinkKeepsThePrefix) {
    auto* block = allocate<unsigned char>(8, nullptr);
    std::memset(block, 0xAB, 8);
    block = allocate(24, block);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0xAB);
    for (int i = 8; i < 24; ++i) EXPECT_EQ(block[i], 0) << i;
    // Bytes 8 to 23 must be non-zero before the shrink to 8; otherwise the later growth to 16
    // would read zeros there even if nothing had cleared them.
    std::memset(block, 0xCD, 24);
    block = allocate(8, block);
    EXPECT_EQ(blockSize(block), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0xCD);
    // Growing again zeroes what the shrink cut off.
    block = allocate(16, block);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(block[i], 0) << i;
    allocate(0, block);
}

TEST(AllocateRows, CreateShrinkAndFree) {
    auto** table = allocateRows<unsigned char>(3, 48, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(blockSize(table), 3u);  // the row count, not the byte count
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(blockSize(table[r]), 48u);
        for (int i = 0; i < 48; ++i) ASSERT_EQ(table[r][i], 0);
    }
    table[0][0] = 9;
    unsigned char* row0 = table[0];
    // Row size 0 with a smaller row count drops rows 1 and 2 and leaves row 0 with its address and
    // contents.
    table = allocateRows<unsigned char>(1, 0, table);
    EXPECT_EQ(blockSize(table), 1u);
    EXPECT_EQ(table[0], row0);
    EXPECT_EQ(table[0][0], 9);
    EXPECT_EQ(allocateRows<unsigned char>(0, 0, table), nullptr);
    EXPECT_EQ(allocateRows<unsigned char>(0, 10, nullptr), nullptr);
}

TEST(AllocateRows, ResizingKeepsRowsAndTheirContents) {
    // Eight rows: the table's row count equals the byte count of one row address.
    auto** table = allocateRows<double>(8, 2 * sizeof(double), nullptr);
    for (int r = 0; r < 8; ++r) table[r][1] = r + 0.5;
    table = allocateRows<double>(8, 2 * sizeof(double), table);
    // Both dimensions grow at once: rows 0 to 7 go from two doubles to four, so element 3 lies in
    // the added, zeroed part, and rows 8 to 11 are new.
    table = allocateRows<double>(12, 4 * sizeof(double), table);
    EXPECT_EQ(blockSize(table), 12u);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(table[r][1], r + 0.5) << r;
        EXPECT_EQ(table[r][3], 0.0);
    }
    for (int r = 8; r < 12; ++r) EXPECT_EQ(blockSize(table[r]), 4 * sizeof(double));
    EXPECT_EQ(allocateRows<double>(0, 0, table), nullptr);
}

TEST(TextBuffer, GrowsByTheRule) {
    TextBuffer buffer;
    EXPECT_EQ(buffer.capacity(), 1792u);
    EXPECT_EQ(buffer.area(), 2048u);
    for (std::size_t i = 0; i < buffer.area(); ++i) ASSERT_EQ(buffer.data()[i], 0);
    std::strcpy(buffer.data(), "kept");
    char* before = buffer.data();
    // Index 1791 is the last inside the capacity and moves nothing; 1792 is the first that grows
    // it. The area is 256 bytes larger than the capacity before and after.
    EXPECT_EQ(buffer.at(1791), before + 1791);
    EXPECT_EQ(buffer.capacity(), 1792u);
    *buffer.at(1792) = 'x';
    EXPECT_EQ(buffer.capacity(), 3584u);
    EXPECT_EQ(buffer.area(), 3840u);
    EXPECT_STREQ(buffer.data(), "kept");
    EXPECT_EQ(buffer.data()[1792], 'x');
}

// Out of memory: the message goes to the standard output, which the child sends to stderr.
TEST(NoMemoryDeathTest, AllocateEndsWithCodeSeven) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            allocate(std::size_t{1} << 33, nullptr);  // beyond what a block header can hold
        },
        testing::ExitedWithCode(7), "\a No memory 8589934592");
}

TEST(NoMemoryDeathTest, EveryOtherAllocationEndsTheSameWay) {
#ifdef ZARNIA_SANITIZE
    // The address sanitizer's operator new reports an impossible request itself.
    GTEST_SKIP() << "operator new belongs to the sanitizer in this build";
#endif
    // A quarter of SIZE_MAX is still below the vector's own limit, so reserve reaches operator new
    // instead of throwing a length error.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::vector<char> huge;
            huge.reserve(SIZE_MAX / 4);
        },
        testing::ExitedWithCode(7), "\a No memory");
}
