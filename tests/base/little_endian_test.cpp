/*
 * Tests the little-endian field readers. The bounds-checked Le16At, Le32At and Le64At must return
 * a value only when every byte of the field lies inside the buffer, and nullopt otherwise. That
 * includes offsets so large that the offset plus the field width would wrap. The unchecked readers
 * must take the low byte first, and the signed one must keep its sign.
 */
#include "base/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using lorvane::Le16At;
using lorvane::Le32At;
using lorvane::Le64At;

constexpr std::array<std::uint8_t, 8> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};

// Expected results at one offset into kBytes, where nullopt means that field width does not fit
// there.
struct FieldRow {
  const char* name;
  std::size_t at;
  std::optional<std::uint16_t> le16;
  std::optional<std::uint32_t> le32;
  std::optional<std::uint64_t> le64;
};

class FieldAtTest : public testing::TestWithParam<FieldRow> {};

TEST_P(FieldAtTest, ChecksThatEveryByteOfTheFieldIsInsideTheBuffer) {
  const FieldRow& row = GetParam();
  EXPECT_EQ(Le16At(kBytes, row.at), row.le16);
  EXPECT_EQ(Le32At(kBytes, row.at), row.le32);
  EXPECT_EQ(Le64At(kBytes, row.at), row.le64);
}

// Adding any field width to this offset overflows size_t. The rows require nullopt here and one
// below, so the bounds check must not rely on offset plus width.
constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max();

// Each width fits exactly up to the buffer's end and no further: 32 bits at 4 ends on byte 8,
// while at 5 it would need a ninth byte.
INSTANTIATE_TEST_SUITE_P(
    Rows, FieldAtTest,
    testing::Values(FieldRow{"AtTheStart", 0, 0x0201, 0x04030201, 0x8807060504030201ull},
                    FieldRow{"EightBytesFitOnlyAtTheStart", 1, 0x0302, 0x05040302, std::nullopt},
                    FieldRow{"FourBytesEndExactlyAtTheEnd", 4, 0x0605, 0x88070605, std::nullopt},
                    FieldRow{"FourBytesWouldRunOnePastTheEnd", 5, 0x0706, std::nullopt, std::nullopt},
                    FieldRow{"TwoBytesEndExactlyAtTheEnd", 6, 0x8807, std::nullopt, std::nullopt},
                    FieldRow{"OneByteLeft", 7, std::nullopt, std::nullopt, std::nullopt},
                    FieldRow{"AtTheEnd", 8, std::nullopt, std::nullopt, std::nullopt},
                    FieldRow{"PastTheEnd", 9, std::nullopt, std::nullopt, std::nullopt},
                    FieldRow{"FarPastTheEndWithoutWrapping", kFar, std::nullopt, std::nullopt, std::nullopt},
                    FieldRow{"JustBelowWrapping", kFar - 1, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& r) { return std::string(r.param.name); });

// An empty span holds no byte, so every width fails even at offset 0.
TEST(LittleEndianTest, AnEmptyBufferHoldsNoField) {
  const std::span<const std::uint8_t> none;
  EXPECT_EQ(Le16At(none, 0), std::nullopt);
  EXPECT_EQ(Le32At(none, 0), std::nullopt);
  EXPECT_EQ(Le64At(none, 0), std::nullopt);
}

TEST(LittleEndianTest, FieldsAreReadLowByteFirstAndSignedFieldsKeepTheirSign) {
  constexpr std::array<std::uint8_t, 8> ones = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(lorvane::Le16(ones.data()), 0xFFFFu);
  EXPECT_EQ(lorvane::Le32(ones.data()), 0xFFFFFFFFu);
  EXPECT_EQ(lorvane::Le64(ones.data()), 0xFFFFFFFFFFFFFFFFull);
  // All-ones reads as -1 when signed. The bytes 0x00 0x80 read as -32768, the lowest 16-bit value,
  // because the second byte is the high one.
  EXPECT_EQ(lorvane::LeS16(ones.data()), -1);
  constexpr std::array<std::uint8_t, 2> lowest = {0x00, 0x80};
  EXPECT_EQ(lorvane::LeS16(lowest.data()), -32768);
  EXPECT_EQ(lorvane::Le16(lowest.data()), 0x8000u);
  // The static assert proves Le32 can be evaluated at compile time.
  static_assert(lorvane::Le32(kBytes.data() + 4) == 0x88070605u, "the readers work at compile time");
}

}  // namespace
