#pragma once
// Byte codecs for data embedded in outside files: base64 (RFC 4648 alphabet)
// and inflate of gzip or zlib streams. Every function bounds its output and
// fails cleanly (false, output empty) on malformed input.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Largest inflated output accepted unless the caller gives another cap.
inline constexpr size_t kDefaultInflateLimit = 64u * 1024u * 1024u;

// Decodes base64 text. Whitespace (spaces, tabs, CR, LF) anywhere is skipped.
// Padding may be left out; when present it must complete the last group of
// four and only whitespace may follow it. Any other character, or a length
// that cannot be base64 (one stray symbol at the end), fails.
bool base64Decode(std::string_view text, std::vector<unsigned char>& out);

// Standard base64 with padding, no line breaks.
std::string base64Encode(const unsigned char* data, size_t size);

// True when the bytes start like a gzip member (1F 8B 08) or a zlib stream
// (deflate method, valid header check).
bool isGzipOrZlib(const unsigned char* data, size_t size);

// Inflates a gzip stream (one or more members) or a zlib stream, told apart by
// their headers. Fails on any other data, on a corrupt or truncated stream, on
// a checksum mismatch, and when the output would exceed `maxOutput` bytes.
bool inflateGzipOrZlib(const unsigned char* data, size_t size, std::vector<unsigned char>& out,
                       size_t maxOutput = kDefaultInflateLimit);

// The bytes of a base64 field that may hold compressed data (e.g. a picture
// embedded in a property list): base64-decoded, then inflated when the result
// starts like gzip or zlib, else kept as decoded.
bool decodeEmbeddedData(std::string_view base64Text, std::vector<unsigned char>& out,
                        size_t maxOutput = kDefaultInflateLimit);

}  // namespace engine
