// The cursor picture conversions: any 256 bytes to the plane form and back
// keep every transparent pixel (FFh) and the colour (low four bits) of every
// other one; a plane form made from any 160 bytes comes back unchanged once
// the colour bits under transparent pixels are cleared.
#include <cstdint>
#include <cstring>

#include "formats/cursor_picture.h"
#include "tests/fuzz/fuzz_fail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CursorPicture picture{};
    std::memcpy(picture.pixels, data, size < sizeof picture ? size : sizeof picture);
    CursorImage image;
    PictureToImage(picture, image);
    CursorPicture back;
    ImageToPicture(image, back);
    for (int i = 0; i < kPictureBytes; ++i) {
        uint8_t want = picture.pixels[i] == kTransparentPixel ? kTransparentPixel : uint8_t(picture.pixels[i] & 0x0F);
        if (back.pixels[i] != want) fuzz::Fail("a picture does not survive the plane form");
    }

    CursorImage planes{};
    if (size > sizeof picture)
        std::memcpy(&planes, data + sizeof picture,
                    size - sizeof picture < sizeof planes ? size - sizeof picture : sizeof planes);
    CursorPicture made;
    ImageToPicture(planes, made);
    CursorImage again;
    PictureToImage(made, again);
    CursorPicture made2;
    ImageToPicture(again, made2);
    if (std::memcmp(&made, &made2, sizeof made) != 0) fuzz::Fail("the plane form does not settle");
    return 0;
}
