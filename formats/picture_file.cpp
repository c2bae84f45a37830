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
    rt::File* f = rt::fopen(path, "wb");
    if (f == nullptr) {
        rt::printf("ERROR!<cur file handle>\n");
        return 1;
    }
    size_t put = rt::fwrite(picture.pixels, 1, kPictureBytes, f);
    // A write that only fails when the buffer goes out counts as well.
    bool closed = rt::fclose(f) == 0;
    if (put != size_t(kPictureBytes) || !closed) {
        rt::printf("ERROR!<cur file write>\n");
        return 1;
    }
    return 0;
}
