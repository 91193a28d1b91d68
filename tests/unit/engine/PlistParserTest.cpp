/*
 * Feeds property list text to the parser and compares the Value tree it returns, from whole sprite
 * atlases and particle lists down to single elements and malformed documents. Most bodies go
 * through one helper that adds the XML header and the plist root, and the tests then walk the
 * nested maps and vectors. Geometry and embedded pictures come out of the parser as plain strings,
 * so separate functions turn them into rectangles or image bytes, and those are checked here as
 * well. The last test reads real asset files and runs only when the environment names their
 * directory.
 */
#include "engine/platform/PlistParser.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/DataCodec.h"
#include "engine/platform/Image.h"
#include "engine/platform/PlistGeometry.h"

namespace fs = std::filesystem;
using engine::PlistParser;
using engine::Value;

namespace {

// The body goes in unescaped, so a caller must write its own entities. It may hold no value or
// several, which is how the tests build a bad root.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A sprite frame atlas in format 2, the shape of "highscore.plist".
const char* kAtlasBody = R"(<dict>
    <key>frames</key>
    <dict>
        <key>highscore_01.png</key>
        <dict>
            <key>frame</key><string>{{2,2},{200,120}}</string>
            <key>offset</key><string>{0,-1}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{3,4},{200,120}}</string>
            <key>sourceSize</key><string>{206,126}</string>
        </dict>
        <key>highscore_02.png</key>
        <dict>
            <key>frame</key><string>{{204,2},{120,200}}</string>
            <key>offset</key><string>{1.5,0}</string>
            <key>rotated</key><true/>
            <key>sourceColorRect</key><string>{{0,0},{200,120}}</string>
            <key>sourceSize</key><string>{200,120}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>realTextureFileName</key><string>highscore.png</string>
        <key>size</key><string>{512,256}</string>
        <key>textureFileName</key><string>highscore.png</string>
    </dict>
</dict>)";

TEST(PlistParserTest, ReadsASpriteFrameAtlas) {
    const Value root = PlistParser::parseText(plist(kAtlasBody));
    ASSERT_EQ(root.getType(), Value::Type::MAP);
    const auto& frames = root.asValueMap().at("frames").asValueMap();
    ASSERT_EQ(frames.size(), 2u);
    const auto& first = frames.at("highscore_01.png").asValueMap();
    EXPECT_EQ(first.at("rotated"), Value(false));
    // The tree holds "{{2,2},{200,120}}" as text and the geometry function makes the numbers. A
    // failed parse gives an empty result, which compares unequal, so it shows up as a failed
    // check.
    EXPECT_EQ(engine::parsePlistRect(first.at("frame").asString()), engine::Rect(2, 2, 200, 120));
    EXPECT_EQ(engine::parsePlistPoint(first.at("offset").asString()), engine::Vec2(0, -1));
    EXPECT_EQ(engine::parsePlistSize(first.at("sourceSize").asString()), engine::Size(206, 126));
    const auto& second = frames.at("highscore_02.png").asValueMap();
    EXPECT_EQ(second.at("rotated"), Value(true));
    EXPECT_EQ(engine::parsePlistPoint(second.at("offset").asString()), engine::Vec2(1.5f, 0));

    const auto& metadata = root.asValueMap().at("metadata").asValueMap();
    EXPECT_EQ(metadata.at("format"), Value(2));
    EXPECT_EQ(metadata.at("textureFileName").asString(), "highscore.png");
}

// Packs the input in one deflate call. Adding 16 to the window bits of 15 asks zlib for a gzip
// header and trailer instead of its own wrapper. deflateBound needs the initialised stream, and
// its upper bound lets Z_FINISH complete without a loop; total_out then cuts the buffer to the
// bytes really written.
std::vector<unsigned char> gzipOf(const std::vector<unsigned char>& input) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&stream, uLong(input.size())) + 32);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A particle list whose texture is a gzip'd PNG in base64, wrapped at 40
// columns the way editors write it.
TEST(PlistParserTest, ReadsAParticleListWithAnEmbeddedTexture) {
    // Four RGBA pixels: clear white, opaque white, half-clear white and opaque black. The clear
    // white one matters, because its colour would be lost if any step multiplied colour by alpha.
    const std::vector<unsigned char> rgba = {255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 128, 0, 0, 0, 255};
    std::vector<unsigned char> png;
    ASSERT_TRUE(engine::Image::encodePNG(rgba.data(), rgba.size(), 2, 2, png));
    const auto packed = gzipOf(png);
    std::string base64 = engine::base64Encode(packed.data(), packed.size());
    // The step is 41 because the inserted newline takes a place itself: breaks go in at 40, 81,
    // 122 and so on, leaving 40 characters of base64 between them. The size is read again on each
    // pass since the string grows.
    for (size_t at = 40; at < base64.size(); at += 41) base64.insert(at, "\n");

    const std::string body = R"(<dict>
        <key>duration</key><real>-1</real>
        <key>maxParticles</key><integer>30</integer>
        <key>particleLifespan</key><real>0.6</real>
        <key>speed</key><real>1.5e2</real>
        <key>angle</key><real>90</real>
        <key>gravityy</key><real>-120.25</real>
        <key>startColorRed</key><real>1</real>
        <key>startParticleSize</key><integer>40</integer>
        <key>emitterType</key><real>0</real>
        <key>textureFileName</key><string>rat_star.png</string>
        <key>textureImageData</key><string>)" + base64 + R"(</string>
    </dict>)";
    // Kept as a map of its own, not a reference, because the parsed Value is a temporary that ends
    // with this statement.
    const engine::ValueMap root = PlistParser::parseText(plist(body)).asValueMap();
    EXPECT_DOUBLE_EQ(root.at("duration").asDouble(), -1.0);
    EXPECT_EQ(root.at("maxParticles").asInt(), 30);
    EXPECT_FLOAT_EQ(root.at("particleLifespan").asFloat(), 0.6f);
    EXPECT_DOUBLE_EQ(root.at("speed").asDouble(), 150.0);
    EXPECT_DOUBLE_EQ(root.at("gravityy").asDouble(), -120.25);
    EXPECT_EQ(root.at("textureFileName").asString(), "rat_star.png");

    std::vector<unsigned char> decoded;
    // Takes the text with its line breaks and undoes both layers, base64 and then gzip, so what is
    // left is the PNG file itself.
    ASSERT_TRUE(engine::decodeEmbeddedData(root.at("textureImageData").asString(), decoded));
    engine::Image image;
    ASSERT_TRUE(image.initWithImageData(decoded.data(), decoded.size()));
    EXPECT_EQ(image.getPixels(), rgba);
}

// The index into the vector follows the order of the elements below, so a new element belongs at
// the end or the later indices shift.
TEST(PlistParserTest, ReadsEveryValueKind) {
    const Value root = PlistParser::parseText(plist(R"(<array>
        <string>a &amp; b &lt;c&gt; &#x7ECF;</string>
        <string><![CDATA[<raw> & text]]></string>
        <string/>
        <string>  spaced  </string>
        <integer>-42</integer>
        <integer> 7 </integer>
        <integer>4294967296</integer>
        <integer>2.5</integer>
        <real>-0.125</real>
        <real>1e-3</real>
        <true/>
        <false/>
        <date>2014-05-01T12:00:00Z</date>
        <data>
            aGVs
            bG8=
        </data>
        <array/>
        <dict/>
    </array>)"));
    ASSERT_EQ(root.getType(), Value::Type::VECTOR);
    const auto& v = root.asValueVector();
    ASSERT_EQ(v.size(), 16u);
    // Named entities and the numeric one are both resolved; &#x7ECF; arrives as the UTF-8 bytes of
    // that character.
    EXPECT_EQ(v[0].asString(), "a & b <c> 经");
    EXPECT_EQ(v[1].asString(), "<raw> & text");
    // A self-closed string is an empty string, not a null value.
    EXPECT_EQ(v[2], Value(""));
    EXPECT_EQ(v[3].asString(), "  spaced  ");
    EXPECT_EQ(v[4], Value(-42));
    // Blanks around a number are ignored, while the string just above keeps its own.
    EXPECT_EQ(v[5], Value(7));
    EXPECT_EQ(v[6].getType(), Value::Type::DOUBLE);  // does not fit an int
    EXPECT_DOUBLE_EQ(v[6].asDouble(), 4294967296.0);
    // A fraction inside an integer element is kept as 2.5, neither cut to 2 nor refused.
    EXPECT_DOUBLE_EQ(v[7].asDouble(), 2.5);
    EXPECT_EQ(v[8], Value(-0.125));
    EXPECT_EQ(v[9], Value(1e-3));
    EXPECT_EQ(v[10], Value(true));
    EXPECT_EQ(v[11], Value(false));
    // Dates stay as their text.
    EXPECT_EQ(v[12], Value("2014-05-01T12:00:00Z"));
    // The data is split over two indented lines: aGVs gives "hel" and bG8= gives "lo". The decoded
    // bytes are held as a string value.
    EXPECT_EQ(v[13], Value("hello"));
    EXPECT_EQ(v[14].getType(), Value::Type::VECTOR);
    EXPECT_EQ(v[15].getType(), Value::Type::MAP);

    // A repeated key keeps its last value; a bare root without <plist> is read too.
    const Value bare = PlistParser::parseText("<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>");
    EXPECT_EQ(bare.asValueMap().at("k"), Value(2));
}

// Builds depth arrays, one inside the other, with the innermost empty: nested(2) is
// <array><array></array></array>.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s;
}

TEST(PlistParserTest, MalformedDocumentsGiveNullAndOneLogLine) {
    // Each pair is a label for the failure message and a document. kMaxDepth + 1 is the first
    // depth refused, which with the check after the loop pins the limit from both sides. The
    // 100000 levels show that the limit also holds where a descent to the bottom could exhaust the
    // stack.
    const std::pair<const char*, std::string> cases[] = {
        {"not XML", "this is not xml"},
        {"empty", ""},
        {"unclosed element", plist("<dict><key>a</key><string>x</dict>")},
        {"key without a value", plist("<dict><key>a</key></dict>")},
        {"key followed by a key", plist("<dict><key>a</key><key>b</key><string>x</string></dict>")},
        {"value without a key", plist("<dict><string>x</string></dict>")},
        {"unknown element", plist("<dict><key>a</key><colour>red</colour></dict>")},
        {"bad integer", plist("<integer>12abc</integer>")},
        {"empty integer", plist("<integer/>")},
        {"bad real", plist("<real>fast</real>")},
        {"bad base64", plist("<data>!!!</data>")},
        {"element inside a string", plist("<string>a<b/>c</string>")},
        {"plist with two values", plist("<true/><false/>")},
        {"empty plist", plist("")},
        {"nesting past the limit", plist(nested(PlistParser::kMaxDepth + 1))},
        {"nesting bomb", plist(nested(100000))},
    };
    for (const auto& [name, text] : cases) {
        // A fresh capture for each case, so that the count of one line can't include a message
        // from the case before.
        engine::LogCapture capture;
        EXPECT_TRUE(PlistParser::parseText(text).isNull()) << name;
        EXPECT_EQ(capture.lines().size(), 1u) << name;
        EXPECT_TRUE(capture.containsPart("PlistParser: ")) << name;
    }
    // The deepest nesting allowed still reads.
    EXPECT_EQ(PlistParser::parseText(plist(nested(PlistParser::kMaxDepth))).getType(), Value::Type::VECTOR);
}

TEST(PlistParserTest, ReadsFilesThroughFileUtils) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("viduv-plist-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the parser opens it.
    std::ofstream(dir / "atlas.plist") << plist(kAtlasBody);
    std::ofstream(dir / "list.plist") << plist("<array><integer>1</integer></array>");

    EXPECT_EQ(PlistParser::dictionaryFromFile((dir / "atlas.plist").string()).count("frames"), 1u);
    EXPECT_TRUE(PlistParser::dictionaryFromFile((dir / "list.plist").string()).empty());  // root is not a dict
    EXPECT_EQ(PlistParser::parseFile((dir / "list.plist").string()).asValueVector().size(), 1u);
    {
        engine::LogCapture capture;
        // A file that can't be read gives null like a malformed one, and the log names the path.
        EXPECT_TRUE(PlistParser::parseFile((dir / "missing.plist").string()).isNull());
        EXPECT_TRUE(capture.containsPart("missing.plist"));
    }
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this clean-up.
    fs::remove_all(dir);
}

TEST(PlistGeometryTest, ParsesPointsSizesAndRectangles) {
    EXPECT_EQ(engine::parsePlistPoint("{3,-4}"), engine::Vec2(3, -4));
    // Blanks may stand around braces, comma and numbers, and a number may have a plus sign and an
    // exponent: +2e1 is 20.
    EXPECT_EQ(engine::parsePlistPoint(" { 0.5 , +2e1 } "), engine::Vec2(0.5f, 20));
    EXPECT_EQ(engine::parsePlistSize("{42,58}"), engine::Size(42, 58));
    EXPECT_EQ(engine::parsePlistRect("{{0,0},{519,636}}"), engine::Rect(0, 0, 519, 636));
    EXPECT_EQ(engine::parsePlistRect("{ {1.5, 2} , {3, 4} }"), engine::Rect(1.5f, 2, 3, 4));

    // None of these is a valid point or a valid rectangle, so both functions must refuse every
    // one. Trailing text, as in "{1,2}x", is refused and not ignored.
    for (const char* bad : {"", "{}", "{1}", "{1,}", "{1,2", "1,2", "{1,2}x", "{a,b}", "{1;2}", "{{1,2},{3,4}"}) {
        EXPECT_FALSE(engine::parsePlistPoint(bad).has_value()) << bad;
        EXPECT_FALSE(engine::parsePlistRect(bad).has_value()) << bad;
    }
    // Well formed but of the wrong shape: a pair is no rectangle, and a rectangle is no size.
    EXPECT_FALSE(engine::parsePlistRect("{1,2}").has_value());
    EXPECT_FALSE(engine::parsePlistSize("{{1,2},{3,4}}").has_value());
}

}  // namespace

namespace {

// The property lists the game ships: the record animation atlas and the star
// particles with their embedded texture.
TEST(PlistParserTest, TheShippedPropertyListsRead) {
    const char* assets = std::getenv("VIDUV_ASSETS");
    // The skip returns from the test here, before a path would be built from a null pointer.
    if (assets == nullptr) GTEST_SKIP() << "VIDUV_ASSETS is not set (run through ctest)";
    const fs::path root = assets;

    const engine::ValueMap atlas = PlistParser::dictionaryFromFile((root / "res/GameScene/result/highscore.plist").string());
    ASSERT_FALSE(atlas.empty());
    const auto& frames = atlas.at("frames").asValueMap();
    // With no frames the loop below would check nothing and pass.
    ASSERT_FALSE(frames.empty());
    for (const auto& [name, frame] : frames) {
        EXPECT_TRUE(engine::parsePlistRect(frame.asValueMap().at("frame").asString()).has_value()) << name;
        EXPECT_TRUE(engine::parsePlistSize(frame.asValueMap().at("sourceSize").asString()).has_value()) << name;
    }
    EXPECT_EQ(atlas.at("metadata").asValueMap().at("format").asInt(), 2);

    const engine::ValueMap particles = PlistParser::dictionaryFromFile((root / "res/GameScene/character/rat_star.plist").string());
    ASSERT_FALSE(particles.empty());
    EXPECT_GT(particles.at("maxParticles").asInt(), 0);
    std::vector<unsigned char> png;
    // The same path as the small texture above, now with a shipped picture: text to PNG bytes to
    // image.
    ASSERT_TRUE(engine::decodeEmbeddedData(particles.at("textureImageData").asString(), png));
    engine::Image texture;
    ASSERT_TRUE(texture.initWithImageData(png.data(), png.size()));
    EXPECT_TRUE(texture.hasAlpha());
}

}  // namespace
