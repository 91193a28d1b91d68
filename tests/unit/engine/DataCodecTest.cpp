/*
 * Checks Base64 coding, the inflating of gzip and zlib streams, and the embedded-data decoder that
 * joins the two. The compressed inputs are made with zlib itself, so the inflater is measured
 * against an independent writer. Decoders report failure by returning false, and several tests
 * also require the output to be empty then.
 */
#include "engine/platform/DataCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using Bytes = std::vector<unsigned char>;

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Compresses with zlib itself: windowBits 15 + 16 writes gzip, 15 zlib.
Bytes compress(const Bytes& input, bool gzip) {
    // The zeroed fields make zlib use its own allocator.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest size the result can have, so a single deflate call with
    // Z_FINISH can complete the stream.
    Bytes out(deflateBound(&stream, uLong(input.size())) + 32);
    // zlib's input pointer is not const by default, though deflate only reads from it.
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer to the bytes really written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes sampleData() {
    Bytes data;
    // The pattern repeats every 251 bytes, so it packs very small. It starts with 0 and 7, which
    // is no gzip or zlib header, and so also serves as uncompressed input.
    for (int i = 0; i < 100000; ++i) data.push_back(static_cast<unsigned char>((i * 7) % 251));
    return data;
}

TEST(DataCodecTest, Base64DecodesTheStandardVectorsAndSkipsWhitespace) {
    // Four characters carry three bytes. A last group of two characters gives one byte and of
    // three gives two, which is why the length is still clear when the padding is left out.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"Zg==", "f"},         {"Zm8=", "fo"},          {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
        {"Zm9vYg", "foob"},                        // padding left out
        {"Zm9v\nYmFy\r\n", "foobar"},              // line breaks of a plist <data> block
        {"  Zm 9v\tYm Fy  ", "foobar"},
        {"Zg==\n  ", "f"},                         // whitespace after the padding
    };
    for (const auto& [text, expected] : cases) {
        Bytes out;
        EXPECT_TRUE(engine::base64Decode(text, out)) << text;
        EXPECT_EQ(out, bytesOf(expected)) << text;
    }
}

TEST(DataCodecTest, Base64RefusesGarbage) {
    // Among these are characters outside the standard alphabet, the URL variant's "-_", a lone
    // last character that holds only 6 bits, too much padding, and data after the padding.
    for (const char* text : {"Zm9v!", "Zm9v-_", "Z", "Zm9vY", "Zg=a", "Zg===", "Z===", "=Zg", "Zm9v\x80",
                             "Zg==Zg=="}) {
        // Starts filled, so that the check for empty proves the decoder cleared it.
        Bytes out = {9};
        EXPECT_FALSE(engine::base64Decode(text, out)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

TEST(DataCodecTest, Base64RoundTripsEveryByteValue) {
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<unsigned char>(i));
    // Covers empty input and every remainder of a division by three; 256 bytes take in each byte
    // value and become 86 groups, or 344 characters.
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(256)}) {
        const std::string text = engine::base64Encode(all.data(), length);
        EXPECT_EQ(text.size() % 4, 0u);
        Bytes back;
        ASSERT_TRUE(engine::base64Decode(text, back));
        EXPECT_EQ(back, Bytes(all.begin(), all.begin() + long(length)));
    }
}

TEST(DataCodecTest, InflatesGzipAndZlibStreams) {
    const Bytes data = sampleData();
    for (bool gzip : {true, false}) {
        SCOPED_TRACE(gzip ? "gzip" : "zlib");
        const Bytes packed = compress(data, gzip);
        EXPECT_TRUE(engine::isGzipOrZlib(packed.data(), packed.size()));
        Bytes out;
        ASSERT_TRUE(engine::inflateGzipOrZlib(packed.data(), packed.size(), out));
        EXPECT_EQ(out, data);
    }
    // Two gzip members one after the other make one stream (as `cat a.gz b.gz`).
    Bytes twice = compress(bytesOf("first "), true);
    const Bytes second = compress(bytesOf("second"), true);
    twice.insert(twice.end(), second.begin(), second.end());
    Bytes out;
    ASSERT_TRUE(engine::inflateGzipOrZlib(twice.data(), twice.size(), out));
    EXPECT_EQ(out, bytesOf("first second"));
}

TEST(DataCodecTest, InflateFailsOnBadStreamsAndOverTheCap) {
    const Bytes data = sampleData();
    const Bytes gzip = compress(data, true);
    Bytes out;

    EXPECT_FALSE(engine::inflateGzipOrZlib(data.data(), data.size(), out)) << "not compressed at all";
    EXPECT_FALSE(engine::inflateGzipOrZlib(nullptr, 0, out));
    // The cuts leave only the magic bytes, only the 10-byte header, half the stream, and all but
    // the last trailer byte. Even with all the data present, an incomplete trailer is an error.
    for (size_t cut : {size_t(2), size_t(10), gzip.size() / 2, gzip.size() - 1}) {
        EXPECT_FALSE(engine::inflateGzipOrZlib(gzip.data(), cut, out)) << "cut at " << cut;
        EXPECT_TRUE(out.empty());
    }
    Bytes badChecksum = gzip;
    // The trailer is 4 bytes of CRC followed by 4 of length, so the sixth byte from the end lies
    // in the CRC.
    badChecksum[badChecksum.size() - 6] ^= 0xFF;  // CRC-32 in the gzip trailer
    EXPECT_FALSE(engine::inflateGzipOrZlib(badChecksum.data(), badChecksum.size(), out));
    Bytes trailing = gzip;
    // Bytes after the end are accepted only if they form another gzip member.
    trailing.push_back('x');
    EXPECT_FALSE(engine::inflateGzipOrZlib(trailing.data(), trailing.size(), out));

    // A small bomb: 100 000 bytes from a few hundred, against a 99 999-byte cap.
    EXPECT_FALSE(engine::inflateGzipOrZlib(gzip.data(), gzip.size(), out, data.size() - 1));
    // The cap is inclusive: exactly 100 000 bytes still pass.
    EXPECT_TRUE(engine::inflateGzipOrZlib(gzip.data(), gzip.size(), out, data.size()));
}

TEST(DataCodecTest, EmbeddedDataIsDecodedAndInflatedWhenCompressed) {
    // The first byte, 0x89, fits neither a gzip nor a zlib header, so the uncompressed payload is
    // not mistaken for a stream.
    const Bytes payload = bytesOf("\x89PNG fake picture bytes");
    const Bytes gzip = compress(payload, true);
    Bytes out;
    ASSERT_TRUE(engine::decodeEmbeddedData(engine::base64Encode(gzip.data(), gzip.size()), out));
    EXPECT_EQ(out, payload);
    // Plain bytes pass through as decoded.
    ASSERT_TRUE(engine::decodeEmbeddedData(engine::base64Encode(payload.data(), payload.size()), out));
    EXPECT_EQ(out, payload);
    EXPECT_FALSE(engine::decodeEmbeddedData("not base64!", out));
    // A stream that looks compressed but is cut short fails rather than passing through.
    const std::string cut = engine::base64Encode(gzip.data(), gzip.size() - 4);
    // The missing 4 bytes are the length field of the gzip trailer; the header still marks the
    // data as compressed.
    EXPECT_FALSE(engine::decodeEmbeddedData(cut, out));
}

}  // namespace
