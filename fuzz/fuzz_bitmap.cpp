// The bitmap reader and the screen-image preparation on arbitrary file content:
// no crash, no read or write outside a buffer, no allocation beyond the limit,
// and the file reader agreeing with the in-memory one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/screen/mdlBitmap.h"

using namespace velmora;

namespace {

// A smaller limit than the program's keeps each run fast; the checks are the same.
constexpr std::int64_t FuzzImageLimit = std::int64_t(4) << 20;

struct Folder {
    std::string source, target, scene;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-bmp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        source = pattern + "/Source.bmp";
        target = pattern + "/Result.bmp";
        scene = pattern + "/Scene0.bmp";
        ScreenImage headers;
        headers.fileHeader = {0x4D42, 3072054, 0, 0, 54};
        headers.infoHeader = {40, 1280, 800, 1, 24, 0, 3072000, 2835, 2835, 0, 0};
        std::ofstream(scene, std::ios::binary) << bitmapBytes(headers, PixelBytes(std::size_t(ScreenImageSize), 128));
    }
};

const Folder& folder() {
    static const Folder instance;
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folder& f = folder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ScreenImage parsed;
    try {
        parsed = parseBitmap(bytes, FuzzImageLimit);
    } catch (const BitmapError&) {
        return 0;  // refused headers
    }
    if (parsed.pixels.size() != std::size_t(parsed.infoHeader.imageSize) + 1) std::abort();
    if (bitmapBytes(parsed, {}).size() != 54) std::abort();

    std::ofstream(f.source, std::ios::binary | std::ios::trunc) << bytes;
    ScreenImage loaded;
    LoadBitmapFile(loaded, f.source);
    if (loaded.pixels != parsed.pixels || !(loaded.infoHeader == parsed.infoHeader) ||
        !(loaded.fileHeader == parsed.fileHeader) || loaded.palette != parsed.palette) {
        std::abort();
    }
    try {
        ScreenImage image;
        PrepareScreenImage(image, f.source, f.target, f.scene);
        if (std::filesystem::file_size(f.target) != 54 + std::size_t(ScreenImageSize) + 1) std::abort();
    } catch (const BitmapError&) {
        // rows that do not fit the pixel bytes
    }
    return 0;
}
