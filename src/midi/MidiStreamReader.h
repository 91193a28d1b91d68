#pragma once
// Bounded, buffered reading of an open file of known size: every byte handed
// out is one the file holds, positions past the end read as the end, and a
// length taken from the file can be checked against what remains before
// anything is allocated for it. The stream stays owned by the caller.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace midi {

class StreamReader {
public:
    // `size`: the file's length in bytes.
    StreamReader(FILE* fp, std::int64_t size) : fp_(fp), size_(size) {}
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // The next byte (0-255), or -1 at the end of the file.
    int byte() {
        if (index_ < length_ || refill()) return buffer_[index_++];
        return -1;
    }

    // Steps back over the byte just read by byte().
    void unread() {
        if (index_ > 0) {
            --index_;
        } else {
            seek(position() - 1);
        }
    }

    // Offset of the next byte from the start of the file.
    std::int64_t position() const { return start_ + static_cast<std::int64_t>(index_); }

    // Bytes between the position and the end of the file (0 past the end).
    std::int64_t remaining() const { return position() < size_ ? size_ - position() : 0; }

    // Any offset from 0 up; one past the end reads as the end.
    void seek(std::int64_t offset) {
        if (offset < 0) offset = 0;
        if (offset >= start_ && offset <= start_ + static_cast<std::int64_t>(length_)) {
            index_ = static_cast<size_t>(offset - start_);
        } else {
            start_ = offset;
            length_ = 0;
            index_ = 0;
        }
    }

    // Copies the next n bytes; false (position unspecified) when the file
    // holds fewer.
    bool read(unsigned char* out, size_t n) {
        if (static_cast<std::uint64_t>(remaining()) < n) return false;
        while (n > 0) {
            if (index_ == length_ && !refill()) return false;
            size_t take = length_ - index_;
            if (take > n) take = n;
            std::memcpy(out, buffer_ + index_, take);
            index_ += take;
            out += take;
            n -= take;
        }
        return true;
    }

    // Moves over the next n bytes; false when the file holds fewer.
    bool skip(std::uint64_t n) {
        if (static_cast<std::uint64_t>(remaining()) < n) return false;
        seek(position() + static_cast<std::int64_t>(n));
        return true;
    }

    // A variable-length quantity: 7 bits per byte, most significant first,
    // until a byte with bit 7 clear; any number of bytes (the value keeps the
    // low 32 bits). False when the file ends first.
    bool variableLength(std::uint32_t& value) {
        std::uint32_t v = 0;
        for (;;) {
            const int b = byte();
            if (b < 0) return false;
            v = (v << 7) | static_cast<std::uint32_t>(b & 0x7F);
            if ((b & 0x80) == 0) break;
        }
        value = v;
        return true;
    }

    // Big-endian unsigned numbers; false when the file ends first.
    bool u16(std::uint32_t& value) {
        unsigned char b[2];
        if (!read(b, 2)) return false;
        value = (static_cast<std::uint32_t>(b[0]) << 8) | b[1];
        return true;
    }
    bool u32(std::uint32_t& value) {
        unsigned char b[4];
        if (!read(b, 4)) return false;
        value = (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
                (static_cast<std::uint32_t>(b[2]) << 8) | b[3];
        return true;
    }

private:
    // Loads the buffer from the current position; false at the end of the file.
    bool refill() {
        const std::int64_t next = position();
        start_ = next;
        index_ = 0;
        length_ = 0;
        if (next >= size_) return false;
        if (next != streamPosition_) {
            if (fseeko(fp_, static_cast<off_t>(next), SEEK_SET) != 0) return false;
            streamPosition_ = next;
        }
        size_t want = sizeof buffer_;
        if (static_cast<std::int64_t>(want) > size_ - next) want = static_cast<size_t>(size_ - next);
        length_ = std::fread(buffer_, 1, want, fp_);
        streamPosition_ += static_cast<std::int64_t>(length_);
        return length_ > 0;
    }

    FILE* fp_;
    std::int64_t size_;
    std::int64_t start_ = 0;           // file offset of buffer_[0]
    std::int64_t streamPosition_ = 0;  // where fp_ stands
    size_t length_ = 0;                // valid bytes in buffer_
    size_t index_ = 0;                 // next byte in buffer_
    unsigned char buffer_[64 * 1024];
};

}  // namespace midi
