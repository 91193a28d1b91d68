// The position value objects: values after _new, text forms, parsing.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "midi/MidiFile.h"

// Measures and beats start at 1, while ticks, hours, minutes, seconds and frames start at 0.
// Minutes and whole seconds are padded to two digits, hours and frames are not, and the last field
// has three decimals.
TEST(MidiValueObject, NewObjectsFormatTheirStartValues) {
    MidiFileMeasureBeat* mb = MidiFileMeasureBeat_new();
    MidiFileMeasureBeatTick* mbt = MidiFileMeasureBeatTick_new();
    MidiFileHourMinuteSecond* hms = MidiFileHourMinuteSecond_new();
    MidiFileHourMinuteSecondFrame* hmsf = MidiFileHourMinuteSecondFrame_new();
    EXPECT_STREQ(MidiFileMeasureBeat_toString(mb), "1:1.000");
    EXPECT_STREQ(MidiFileMeasureBeatTick_toString(mbt), "1:1:0.000");
    EXPECT_STREQ(MidiFileHourMinuteSecond_toString(hms), "0:00:00.000");
    EXPECT_STREQ(MidiFileHourMinuteSecondFrame_toString(hmsf), "0:00:00:0.000");
    EXPECT_EQ(MidiFileMeasureBeat_free(mb), 0);
    EXPECT_EQ(MidiFileMeasureBeatTick_free(mbt), 0);
    EXPECT_EQ(MidiFileHourMinuteSecond_free(hms), 0);
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_free(hmsf), 0);
}

TEST(MidiValueObject, FieldsRoundTripThroughTextAndParseResetsWhatTheTextLeavesOut) {
    MidiFileHourMinuteSecondFrame* v = MidiFileHourMinuteSecondFrame_new();
    MidiFileHourMinuteSecondFrame_setHour(v, 1);
    MidiFileHourMinuteSecondFrame_setMinute(v, 2);
    MidiFileHourMinuteSecondFrame_setSecond(v, 5);
    MidiFileHourMinuteSecondFrame_setFrame(v, 15.25f);
    EXPECT_STREQ(MidiFileHourMinuteSecondFrame_toString(v), "1:02:05:15.250");
    // Text fills the fields from the left, so "3:4" is hour 3 and minute 4, not minutes and
    // seconds. The object still holds second 5 and frame 15.25 from above, which shows that the
    // missing fields are reset.
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_parse(v, "3:4"), 0);
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_getHour(v), 3);
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_getMinute(v), 4);
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_getSecond(v), 0) << "reset, not kept";
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_getFrame(v), 0.0f);
    MidiFileHourMinuteSecondFrame_free(v);

    MidiFileMeasureBeatTick* mbt = MidiFileMeasureBeatTick_new();
    EXPECT_EQ(MidiFileMeasureBeatTick_parse(mbt, "7:3:120.5"), 0);
    EXPECT_STREQ(MidiFileMeasureBeatTick_toString(mbt), "7:3:120.500");
    // Text without a number is not an error: the call returns 0 and every field goes back to its
    // start value. Only a null text or object returns -1, so a caller can't detect bad text from
    // the result.
    EXPECT_EQ(MidiFileMeasureBeatTick_parse(mbt, "nonsense"), 0);
    EXPECT_STREQ(MidiFileMeasureBeatTick_toString(mbt), "1:1:0.000");
    EXPECT_EQ(MidiFileMeasureBeatTick_parse(mbt, nullptr), -1);
    MidiFileMeasureBeatTick_free(mbt);

    MidiFileHourMinuteSecond* hms = MidiFileHourMinuteSecond_new();
    // Without a frame field the seconds carry the fraction themselves.
    EXPECT_EQ(MidiFileHourMinuteSecond_parse(hms, "1:2:5.5"), 0);
    EXPECT_STREQ(MidiFileHourMinuteSecond_toString(hms), "1:02:05.500");
    MidiFileHourMinuteSecond_free(hms);
}

TEST(MidiValueObject, TextThatWouldOverflowTheBufferIsCut) {
    MidiFileHourMinuteSecondFrame* v = MidiFileHourMinuteSecondFrame_new();
    // The lowest int takes 11 characters, the longest an int can print, so the fields together far
    // exceed the text's limit.
    MidiFileHourMinuteSecondFrame_setHour(v, INT_MIN);
    MidiFileHourMinuteSecondFrame_setMinute(v, INT_MIN);
    MidiFileHourMinuteSecondFrame_setSecond(v, INT_MIN);
    MidiFileHourMinuteSecondFrame_setFrame(v, -3.0e38f);
    const char* text = MidiFileHourMinuteSecondFrame_toString(v);
    // Two numbers with their colons take 24 characters, which leaves 7 of the third number:
    // "-214748". The 31 characters and the final 0 byte make 32.
    EXPECT_EQ(std::strlen(text), 31u);
    EXPECT_EQ(std::strncmp(text, "-2147483648:-2147483648:-214748", 31), 0);
    MidiFileHourMinuteSecondFrame_free(v);

    MidiFileMeasureBeat* mb = MidiFileMeasureBeat_new();
    MidiFileMeasureBeat_parse(mb, "99999999999999999999:2");
    EXPECT_EQ(MidiFileMeasureBeat_getMeasure(mb), INT_MAX) << "clamped to the int range";
    MidiFileMeasureBeat_free(mb);
}

// Null gives -1 from getters, setters, parse and free, and a null pointer from the text functions.
// A getter's -1 alone doesn't prove failure, since a field can be set to negative values.
TEST(MidiValueObject, NullObjects) {
    EXPECT_EQ(MidiFileMeasureBeat_free(nullptr), -1);
    EXPECT_EQ(MidiFileMeasureBeat_getMeasure(nullptr), -1);
    EXPECT_EQ(MidiFileMeasureBeat_getBeat(nullptr), -1.0f);
    EXPECT_EQ(MidiFileMeasureBeat_setBeat(nullptr, 2.0f), -1);
    EXPECT_EQ(MidiFileMeasureBeat_toString(nullptr), nullptr);
    EXPECT_EQ(MidiFileMeasureBeat_parse(nullptr, "1:1"), -1);
    EXPECT_EQ(MidiFileMeasureBeatTick_getTick(nullptr), -1.0f);
    EXPECT_EQ(MidiFileHourMinuteSecond_getSecond(nullptr), -1.0f);
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_getSecond(nullptr), -1);
    EXPECT_EQ(MidiFileHourMinuteSecondFrame_toString(nullptr), nullptr);
}
