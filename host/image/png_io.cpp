/*
 * Turns pictures in memory into PNG files and back through libpng's simplified interface. Both
 * writers lay their colours out as bytes, open a replacing file, hand it to libpng and end in one
 * shared step that commits it or reports why not. The reader judges the size from the header
 * before it makes room for pixels. Reasons for failure go to the caller's string, which may be
 * null.
 */
#include "host/image/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/output/replacing_file.h"

namespace host {
namespace {

// The picture goes to a file that takes the old one's place only when whole.
bool Finish(png_image& img, bool ok, ReplacingFile& f, const std::string& path, std::string* error) {
    // The message is an array inside the record, so it can still be read after the free.
    png_image_free(&img);
    if (!ok) {
        if (error) *error = path + ": " + (img.message[0] ? img.message : "cannot write");
        return false;
    }
    // Reached only with a whole picture; a failed write returns above without a commit.
    if (f.commit()) return true;
    if (error) *error = f.error();
    return false;
}

// A libpng image record for writing a picture of the given size and format.
png_image WriteRecord(int width, int height, png_uint_32 format) {
    png_image img;
    // libpng wants the record zeroed, its opaque pointer above all, before it is used.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = format;
    return img;
}

bool Opened(const ReplacingFile& f, std::string* error) {
    if (!f.file() && error) *error = f.error();
    return f.file() != nullptr;
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, bool withAlpha, std::string* error) {
    std::vector<uint8_t> bytes;
    bytes.reserve(image.pixels.size() * 4);
    for (const Rgba& p : image.pixels) {
        bytes.insert(bytes.end(), {p.r, p.g, p.b});
        if (withAlpha) bytes.push_back(p.a);
    }
    ReplacingFile f(path);
    if (!Opened(f, error)) return false;
    png_image img = WriteRecord(image.width, image.height, withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB);
    // A row stride of 0 tells libpng the rows are packed: 640 RGB pixels make 1920 bytes.
    bool ok = png_image_write_to_stdio(&img, f.file(), 0, bytes.data(), 0, nullptr) != 0;
    return Finish(img, ok, f, path, error);
}

bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string* error) {
    if (image.palette.empty() || image.palette.size() > 256) {
        if (error) *error = path + ": a palette needs 1 to 256 colours";
        return false;
    }
    std::vector<uint8_t> colormap;
    for (const Rgba& p : image.palette) colormap.insert(colormap.end(), {p.r, p.g, p.b, p.a});
    ReplacingFile f(path);
    if (!Opened(f, error)) return false;
    png_image img = WriteRecord(image.width, image.height, PNG_FORMAT_RGBA_COLORMAP);
    img.colormap_entries = png_uint_32(image.palette.size());
    // libpng reads width times height indices, so the caller's index must hold that many.
    bool ok = png_image_write_to_stdio(&img, f.file(), 0, image.index.data(), 0,
                                       colormap.data()) != 0;
    return Finish(img, ok, f, path, error);
}

bool ReadPng(const std::string& path, Image& image, std::string* error, const PngSizeCheck& sizeOk) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        if (error) *error = path + ": " + (img.message[0] ? img.message : "cannot read");
        png_image_free(&img);
        return false;
    }
    const int width = int(img.width), height = int(img.height);  // at most 2^31-1 each, as PNG allows
    std::string why;
    if (sizeOk && !sizeOk(width, height, &why)) {
        // A non-empty reason is what refuses the picture below, so a refusal without one gets this
        // text.
        if (why.empty()) why = "a picture of the wrong size";
    } else if (uint64_t(img.width) * img.height > kMaxPngPixels) {
        // The product is taken in 64 bits; 8192x8192 is exactly the limit and still passes.
        why = std::to_string(img.width) + "x" + std::to_string(img.height) + " pixels is more than " +
              std::to_string(kMaxPngPixels) + " pixels, the most this reads";
    }
    if (!why.empty()) {
        if (error) *error = path + ": " + why;
        png_image_free(&img);
        return false;
    }
    // Set once the header is read: libpng converts the pixels to this format, and PNG_IMAGE_SIZE
    // below counts with it.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, bytes.data(), 0, nullptr)) {
        if (error) *error = path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    // The caller's picture is replaced only now, so a failed read leaves it as it was.
    image = Image(int(img.width), int(img.height));
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    png_image_free(&img);
    return true;
}

}  // namespace host
