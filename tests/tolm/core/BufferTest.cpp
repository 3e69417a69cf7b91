/*
 * Checks Buffer as a bit stream: writes pack values low bit first at a running write position, and
 * reads take them back from a separate read position that starts at the front. Most tests chain
 * writes of bits, bytes, bools, 32-bit longs, length-prefixed strings and raw blocks, then read
 * them back in the same order. A change to any size or packing rule therefore shows up as a
 * misread of everything after it. Other cases pin what reads do past the written data, how SetData
 * and Clear treat the two positions, and the string length limit.
 */
#include "core/Buffer.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Tolm;

namespace {

// Copies the buffer's bytes for comparison; a null data pointer, as in an empty or cleared buffer,
// gives an empty vector.
std::vector<uint8_t> Bytes(const Buffer& buffer)
{
    const uint8_t* data = buffer.GetDataPtr();
    return data ? std::vector<uint8_t>(data, data + buffer.GetDataLen()) : std::vector<uint8_t>();
}

} // namespace

TEST(BufferTest, NewBufferIsEmptyAndAtEnd)
{
    Buffer buffer;
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_EQ(buffer.GetDataPtr(), nullptr);
    EXPECT_EQ(buffer.GetDataLen(), 0);
    // Reading an empty buffer yields 0 rather than failing, with or without sign extension.
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_EQ(buffer.ReadBits(5, true), 0);
}

TEST(BufferTest, ByteAfterThreeBitsStraddlesTwoBytes)
{
    Buffer buffer;
    buffer.WriteBits(5, 3);
    buffer.WriteByte(0xFF);
    // The three bits 101 sit at the low end of byte 0, so the byte after them starts at bit 3: its
    // low five bits fill byte 0 to 11111101 (0xFD) and its top three spill into byte 1 as 0x07.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0xFD, 0x07}));

    EXPECT_EQ(buffer.ReadBits(3, false), 5);
    buffer.ReadBits(7, false);
    // Ten of the eleven bits read.
    EXPECT_FALSE(buffer.AtEnd());
    // Only the read position goes back to bit 0; the data is untouched, so the same values read
    // again.
    buffer.SeekFront();
    EXPECT_EQ(buffer.ReadBits(3, false), 5);
    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(BufferTest, ReadBitsSignExtendsOnALastBitOfOne)
{
    // With signExtend the top bit of the field is the sign, so 6 in three bits (110) gives -2 and
    // 32 in six bits (100000) gives -32, while 31 (011111) stays positive.
    struct Case
    {
        int pattern;
        int bits;
        bool signExtend;
        int value;
    } cases[] = {
        {6, 3, true, -2},           {6, 3, false, 6},           {2, 3, true, 2},    {1, 1, true, -1},
        {31, 6, true, 31},          {32, 6, true, -32},         {-1, 32, true, -1}, {-1, 32, false, -1},
        {0x7FFF, 16, true, 0x7FFF}, {0x8000, 16, true, -32768},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        buffer.WriteBits(c.pattern, c.bits);
        EXPECT_EQ(buffer.ReadBits(c.bits, c.signExtend), c.value) << c.pattern << " in " << c.bits;
    }
}

TEST(BufferTest, EveryValueReadsBackFromEveryBitOffset)
{
    // Offset 0 writes no leading bits, and each later offset shifts every following value off the
    // byte grid by that many bits.
    for (int offset = 0; offset < 8; ++offset) {
        Buffer buffer;
        buffer.WriteBits(0x55, offset);
        buffer.WriteByte(0xA7);
        buffer.WriteBool(true);
        buffer.WriteBool(false);
        buffer.WriteLong(-123456789);
        buffer.WriteString("chain");
        const uint8_t block[] = {0x00, 0xFF, 0x81};
        buffer.WriteBytes(block, 3);
        buffer.WriteBits(0x2A, 6);

        // Only the low offset bits of 0x55 were written; for offset 0 the mask is 0 and a read of
        // zero bits gives 0.
        EXPECT_EQ(buffer.ReadBits(offset, false), 0x55 & ((1 << offset) - 1)) << offset;
        EXPECT_EQ(buffer.ReadByte(), 0xA7) << offset;
        EXPECT_TRUE(buffer.ReadBool()) << offset;
        EXPECT_FALSE(buffer.ReadBool()) << offset;
        EXPECT_EQ(buffer.ReadLong(), -123456789) << offset;
        EXPECT_EQ(buffer.ReadString(), "chain") << offset;
        uint8_t read[3] = {};
        buffer.ReadBytes(read, 3);
        EXPECT_EQ(std::vector<uint8_t>(read, read + 3), std::vector<uint8_t>(block, block + 3)) << offset;
        EXPECT_EQ(buffer.ReadBits(6, false), 0x2A) << offset;
        // Reading the final 6 bits brings the read position to the offset + 128 bits written,
        // which counts as the end even when the last byte has padding bits left.
        EXPECT_TRUE(buffer.AtEnd()) << offset;
    }
}

TEST(BufferTest, ValuesArePackedLowBitAndLowByteFirst)
{
    Buffer buffer;
    buffer.WriteBits(1, 1);
    buffer.WriteLong(0x12345678);
    // 0x12345678 shifted up by one with the 1 below it: 0x2468ACF1, and the top 0 bit in a fifth byte.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0xF1, 0xAC, 0x68, 0x24, 0x00}));

    Buffer text;
    text.WriteString("ab");
    // A string is a two-byte length, low byte first, followed by its characters with no
    // terminator.
    EXPECT_EQ(Bytes(text), (std::vector<uint8_t>{0x02, 0x00, 'a', 'b'}));
}

TEST(BufferTest, ReadByteAtTheEndGivesZeroWithoutMoving)
{
    Buffer buffer;
    buffer.WriteByte(0xAB);
    EXPECT_EQ(buffer.ReadBits(4, false), 0xB);
    // The eight bits from bit 4 would run past the last byte.
    EXPECT_EQ(buffer.ReadByte(), 0);
    // The failed byte read left the position at bit 4, so the high nibble 0xA comes next.
    EXPECT_EQ(buffer.ReadBits(4, false), 0xA);
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(BufferTest, BitsPastTheEndReadAsZero)
{
    Buffer buffer;
    buffer.WriteByte(0xFF);
    // Asking for 12 bits of an 8-bit buffer returns the 8 real bits, with the missing high bits as
    // 0.
    EXPECT_EQ(buffer.ReadBits(12, false), 0xFF);
    EXPECT_TRUE(buffer.AtEnd());
    // Bits wholly past the end are 0, so there is no sign bit to extend.
    EXPECT_EQ(buffer.ReadBits(3, true), 0);
}

TEST(BufferTest, PaddingBitsOfTheLastWrittenByteStillRead)
{
    Buffer buffer;
    buffer.WriteBits(1, 1);
    // One written bit already occupies a whole byte of data.
    EXPECT_EQ(buffer.GetDataLen(), 1);
    EXPECT_FALSE(buffer.AtEnd());
    // ReadByte is limited by the bytes held, not the bits written, so the seven padding bits come
    // back as part of the value 1.
    EXPECT_EQ(buffer.ReadByte(), 1);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(BufferTest, StringOf32768BytesOrMoreReadsBackEmptyAfterItsLength)
{
    Buffer buffer;
    buffer.WriteString(std::string(40000, 'a'));
    // A length of 40000 does not read back as a usable length, so ReadString returns an empty
    // string.
    EXPECT_EQ(buffer.ReadString(), "");
    // Only the two length bytes were consumed.
    EXPECT_EQ(buffer.ReadByte(), 'a');

    Buffer longest;
    // 32767 characters is the longest string that reads back whole.
    longest.WriteString(std::string(32767, 'b'));
    EXPECT_EQ(longest.ReadString(), std::string(32767, 'b'));
}

TEST(BufferTest, SetDataKeepsTheReadPositionUntilSeekFront)
{
    Buffer buffer;
    buffer.WriteByte(1);
    buffer.WriteByte(2);
    EXPECT_EQ(buffer.ReadByte(), 1);

    const uint8_t replacement[] = {10, 20, 30};
    // The bytes are replaced but the read position stays at byte 1, so the next read takes the
    // second replacement byte.
    buffer.SetData(replacement, 3);
    EXPECT_EQ(buffer.GetDataLen(), 3);
    EXPECT_EQ(buffer.ReadByte(), 20);
    buffer.SeekFront();
    EXPECT_EQ(buffer.ReadByte(), 10);
    EXPECT_EQ(buffer.ReadByte(), 20);
    EXPECT_EQ(buffer.ReadByte(), 30);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(BufferTest, WriteAfterSetDataGrowsTheBytesToTheWritePosition)
{
    Buffer buffer;
    buffer.WriteLong(0);
    const uint8_t shorter[] = {0x01, 0x02};
    buffer.SetData(shorter, 2);
    // The write position is still at byte 4, past the two bytes now held.
    buffer.WriteByte(0x7F);
    // Bytes 2 and 3, between the held data and the write position, are filled with zeros.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x01, 0x02, 0x00, 0x00, 0x7F}));
}

TEST(BufferTest, ClearEmptiesEverything)
{
    Buffer buffer;
    buffer.WriteLong(7);
    buffer.ReadByte();
    // Both positions are reset as well as the data, so the next write starts at byte 0 and the
    // next read finds it.
    buffer.Clear();
    EXPECT_EQ(buffer.GetDataPtr(), nullptr);
    EXPECT_EQ(buffer.GetDataLen(), 0);
    EXPECT_TRUE(buffer.AtEnd());
    buffer.WriteByte(9);
    EXPECT_EQ(Bytes(buffer), std::vector<uint8_t>{9});
    EXPECT_EQ(buffer.ReadByte(), 9);
}
