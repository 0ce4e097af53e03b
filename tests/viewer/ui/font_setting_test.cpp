/*
 * Checks ReadFontSetting, which reads a face name and then up to eleven comma-separated integers
 * into a FontDescription. A field it cannot read becomes 0, and the face name is cut to 31
 * characters. The reader sets quality to 0 and leaves pitchAndFamily alone. The rows cover a full
 * setting, a face alone, empty text, fields that are not numbers, and an overlong face.
 */
#include "viewer/view_globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `numbers` lists the expected integers in the order of the comment above it, eleven per row.
struct FontRow {
  const char* name;
  std::string text;
  std::string face;
  // height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
  // outPrecision, clipPrecision
  std::vector<int> numbers;
};

class FontSettingTest : public testing::TestWithParam<FontRow> {};

TEST_P(FontSettingTest, ReadsTheFaceAndElevenNumbersBetweenCommas) {
  const FontRow& row = GetParam();
  lorvane::FontDescription d;
  // Both fields are preset to non-zero values, so the checks below show that quality is
  // overwritten with 0 while pitchAndFamily is kept.
  d.quality = 9;
  d.pitchAndFamily = 49;
  lorvane::ReadFontSetting(row.text, d);
  EXPECT_EQ(d.faceName, row.face);
  EXPECT_EQ((std::vector<int>{d.height, d.width, d.escapement, d.orientation, d.weight, d.italic, d.underline,
                              d.strikeOut, d.charSet, d.outPrecision, d.clipPrecision}),
            row.numbers);
  EXPECT_EQ(d.quality, 0);
  EXPECT_EQ(d.pitchAndFamily, 49) << "pitch and family are not read";
}

// In "Mono, 12,x,\t5,,7,8 ,+1,-0,11,12,13", " 12" gives 12, while "x", "\t5", "", "8 ", "+1" and
// "-0" give 0. In EveryField, the two numbers after the eleventh field ("1,49") are ignored.
INSTANTIATE_TEST_SUITE_P(
    Rows, FontSettingTest,
    testing::Values(
        FontRow{"EveryField", "Courier New,-13,0,0,0,700,1,0,1,0,3,2,1,49", "Courier New",
                {-13, 0, 0, 0, 700, 1, 0, 1, 0, 3, 2}},
        FontRow{"FaceAlone", "Mono", "Mono", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        FontRow{"EmptyText", "", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Spaces before a number are allowed; a tab, a space after it, a letter or nothing
        // make the field 0.
        FontRow{"FieldsThatAreNoNumberReadAsZero", "Mono, 12,x,\t5,,7,8 ,+1,-0,11,12,13", "Mono",
                {12, 0, 0, 0, 7, 0, 0, 0, 11, 12, 13}},
        FontRow{"FaceKeepsItsBlanksAndIsCutTo31Characters", " A face name that goes on far too long ,5",
                " A face name that goes on far t", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<FontRow>& p) { return p.param.name; });

}  // namespace
