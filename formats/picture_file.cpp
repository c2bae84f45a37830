#include "formats/cursor_picture.h"
#include "rt/rt.h"

int LoadCursorPicture(const char* path, CursorImage& image) {
    rt::File* f = rt::fopen(path, "rb");
    if (f == nullptr) {
        rt::printf("ERROR!<no cur file>\n");
        return 1;
    }
    CursorPicture picture;
    size_t got = rt::fread(picture.pixels, 1, kPictureBytes, f);
    rt::fclose(f);
    if (got != size_t(kPictureBytes)) {
        rt::printf("ERROR!<cur file read>\n");
        return 1;
    }
    PictureToImage(picture, image);
    return 0;
}

int SaveCursorPicture(const CursorImage& image, const char* path) {
    CursorPicture picture;
    ImageToPicture(image, picture);
    // A new file that takes the old one's place only when whole.
    rt::File* f = rt::freplacing(path, "wb");
    if (f == nullptr) {
        rt::printf("ERROR!<cur file handle>\n");
        return 1;
    }
    bool whole = rt::fwrite(picture.pixels, 1, kPictureBytes, f) == size_t(kPictureBytes);
    if (!whole) rt::fclose(f);
    // A write that only fails when the buffer goes out counts as well.
    else if (rt::freplace(f) != 0) whole = false;
    if (!whole) {
        rt::printf("ERROR!<cur file write>\n");
        return 1;
    }
    return 0;
}
