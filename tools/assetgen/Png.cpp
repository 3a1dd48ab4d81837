// PNG encoding through stb_image_write, and file writing.
#include "tools/assetgen/Png.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace assetgen {
namespace {

// Encodes an image as PNG bytes in memory and writes byte or text buffers to disk. EncodePng hands
// the pixels to the stb writer, which returns its output through AppendBytes, with the growing
// vector passed along as the untyped context pointer. Text goes through the same write path as
// bytes.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    const std::vector<std::uint8_t> rgba = image.ToRgba8();
    std::vector<std::uint8_t> out;
    // Four channels per pixel; ToRgba8 packs its rows without padding, so the stride is exactly
    // width * 4 bytes.
    const int ok = stbi_write_png_to_func(AppendBytes, &out, image.Width(), image.Height(), 4,
                                          rgba.data(), image.Width() * 4);
    if (!ok) throw std::runtime_error("PNG encoding failed");
    return out;
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps newline bytes unchanged on platforms that would translate them.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(path + ": cannot write the file");
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path + ": write failed");
}

void WriteFileText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace assetgen
