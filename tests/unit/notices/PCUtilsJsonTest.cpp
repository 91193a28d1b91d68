// Reading reply members as engine values: every JSON type, every kind of
// document, and no getter of the wrong type (this test is built with
// RapidJSON's assertions on, so such a read would abort it).

#include "home/PCUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace {

using engine::Value;

// A helper that returns a value cannot use ASSERT, so a parse error is recorded with the text as
// its message and the document is returned all the same.
rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

TEST(PCUtilsJson, EachMemberTypeGivesItsValue) {
    const rapidjson::Document document = parsed(R"({
        "yes": true, "no": false, "seven": 7, "negative": -5,
        "twoToThe32Plus1": 4294967297, "minusTwoToThe32Plus1": -4294967297,
        "threeBillion": 3000000000, "maxUnsigned64": 18446744073709551615,
        "half": 1.5, "big": 1e300, "zeroText": "0", "text": "通知", "nul": "a\u0000b",
        "null": null, "array": [1], "object": {"a": 1}
    })");
    struct Case {
        const char* key;
        Value expected;
    };
    // Whole numbers keep their low 32 bits, read as signed: 3000000000 - 4294967296 = -1294967296.
    // Null, arrays, objects and a missing key share the one result -1, which a member -1 would
    // also give.
    const std::vector<Case> cases = {
        {"yes", Value(true)},
        {"no", Value(false)},
        {"seven", Value(7)},
        {"negative", Value(-5)},
        {"twoToThe32Plus1", Value(1)},        // the low 32 bits
        {"minusTwoToThe32Plus1", Value(-1)},  // 0xFFFFFFFE'FFFFFFFF
        {"threeBillion", Value(-1294967296)},
        {"maxUnsigned64", Value(-1)},
        {"half", Value(1.5)},
        {"big", Value(1e300)},
        {"zeroText", Value("0")},
        {"text", Value("通知")},
        {"nul", Value(std::string("a\0b", 3))},
        {"null", Value(-1)},
        {"array", Value(-1)},
        {"object", Value(-1)},
        {"missing", Value(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Value value = PCUtils::jsonToValue(document, c.key);
        // The type is compared on its own as well, so a 1 returned for true fails here whatever
        // Value's equality makes of it.
        EXPECT_EQ(value.getType(), c.expected.getType());
        EXPECT_EQ(value, c.expected);
    }
}

TEST(PCUtilsJson, ADocumentThatIsNoObjectHasNoMembers) {
    // The string equals the key that is looked up, and the last array holds that key one level
    // down: neither may count as a member of the document.
    for (const char* text : {"[1, 2]", R"("errorCode")", "0", "null", "true", "[]", R"([{"errorCode": 0}])"}) {
        SCOPED_TRACE(text);
        const rapidjson::Document document = parsed(text);
        EXPECT_EQ(PCUtils::jsonToValue(document, "errorCode"), Value(-1));
    }
    rapidjson::Document unparsed;  // what a failed parse leaves: null
    unparsed.Parse("{oops");
    EXPECT_EQ(PCUtils::jsonToValue(unparsed, "errorCode"), Value(-1));
}

// The text "0" stays a string in the Value, and asInt() turns it into the number 0. A reply
// without the member reads as -1, which keeps it apart from a reply whose code is 0.
TEST(PCUtilsJson, AnErrorCodeGivenAsTextReadsAsTheSameNumber) {
    EXPECT_EQ(PCUtils::jsonToValue(parsed(R"({"errorCode": "0"})"), "errorCode").asInt(), 0);
    EXPECT_EQ(PCUtils::jsonToValue(parsed(R"({"errorCode": 0})"), "errorCode").asInt(), 0);
    EXPECT_EQ(PCUtils::jsonToValue(parsed(R"({"errorCode": 3})"), "errorCode").asInt(), 3);
    EXPECT_EQ(PCUtils::jsonToValue(parsed(R"({})"), "errorCode").asInt(), -1);
}

}  // namespace
