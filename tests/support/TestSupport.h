// Support for the tests: the files of Files.h, the pixels of a BMP file read
// back by its own header, a bitmap of distinct bytes, and a stream in memory.
#pragma once

#include "tests/support/Files.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

namespace testing_files {

// The pixels of a 24-bit bottom-up BMP file, read by its own header: rows
// top first, each width * 3 bytes.
struct TBmpPixels {
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint8_t>> rows;
};

inline std::uint32_t LittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at,
                                  int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

inline TBmpPixels ReadBmpPixels(const std::vector<std::uint8_t>& file) {
    TBmpPixels image;
    image.width = static_cast<int>(LittleEndian(file, 18, 4));
    image.height = static_cast<int>(LittleEndian(file, 22, 4));
    const std::size_t offset = LittleEndian(file, 10, 4);
    const std::size_t stride = (static_cast<std::size_t>(image.width) * 24 + 31) / 32 * 4;
    for (int row = image.height - 1; row >= 0; --row) {
        const auto start = file.begin() + static_cast<std::ptrdiff_t>(
                                              offset + stride * static_cast<std::size_t>(row));
        image.rows.emplace_back(start, start + image.width * 3);
    }
    return image;
}

// A 24-bit bitmap whose every pixel byte differs, so that a row or a byte out
// of place shows, with its padding filled with a value a writer must not pass
// on.
inline void FillDistinct(vcl::TBitmap& bitmap, int width, int height) {
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < bitmap.Stride(); ++i)
            row[i] = i < width * 3 ? static_cast<std::uint8_t>(y * 40 + i + 1) : 0xCD;
    }
}

// The pixel bytes of one row of a bitmap, without its padding.
inline std::vector<std::uint8_t> PixelRow(const vcl::TBitmap& bitmap, int y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    return {row, row + bitmap.Width() * 3};
}

// A stream in memory that takes at most `capacity` bytes in all, as a full
// disk would.
class TLimitedStream : public vcl::TStream {
public:
    explicit TLimitedStream(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}

    std::int32_t Read(void* buffer, std::int32_t count) override {
        const std::size_t taken = std::min<std::size_t>(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, taken);
        position_ += taken;
        return static_cast<std::int32_t>(taken);
    }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        const std::size_t taken = std::min<std::size_t>(count, capacity_ - bytes_.size());
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), bytes, bytes + taken);
        return static_cast<std::int32_t>(taken);
    }
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::size_t capacity_;
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

} // namespace testing_files
