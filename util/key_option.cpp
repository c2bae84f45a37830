// Option K: the seven keys of keyboard control and the shift mask.
#include "util/nzmut.h"

namespace {

// The key codes come first and the shift mask last, at index kKeyCodeCount.
constexpr int kCodes = kKeyCodeCount + 1;

// The listing: label before each value and text after it.
struct ListLine {
    const char* label;
    // Starts with the "h" of a hexadecimal number; the listing skips that byte after "--".
    const char* after;
};
constexpr ListLine kListing[kCodes] = {
    {"移動\nup    :", "h\n"},     {"down  :", "h\n"},
    {"left  :", "h\n"},          {"right :", "h\nボタン\n"},
    {"left  :", "h\n"},          {"right :", "h\n"},
    {"mid   :", "h\nシフト制御\n"}, {"shift :", "h\n\n"},
};

int Refuse(const char* message) {
    rt::printf("ERROR\n");
    rt::printf("%s", message);
    return 1;
}

}  // namespace

int OptionK(const char* arg) {
    unsigned v[kCodes] = {};
    // Scanning stops at the first mismatch: "3a,3d,x" gives 2. An empty list gives a negative
    // count, which is turned into 0 below.
    int read = rt::sscanf(LowerCopy(arg + 2), "%2x,%2x,%2x,%2x,%2x,%2x,%2x,%2x", &v[0], &v[1], &v[2], &v[3], &v[4],
                          &v[5], &v[6], &v[7]);
    if (read < 0) read = 0;
    for (int i = 0; i < kCodes; ++i) {
        v[i] &= 0xFF;
        // A position not given shows as "--".
        if (i < read)
            rt::printf("%s%x%s", kListing[i].label, v[i], kListing[i].after);
        else
            rt::printf("%s--%s", kListing[i].label, kListing[i].after + 1);
    }
    rt::printf("default :3a,3d,3b,3c,29,2a,2b,09\n");

    // Tested after the listing, so the user sees which positions were understood.
    if (read != kCodes) {
        rt::printf("ERROR\n");
        rt::printf("コードは８つ指定してください。現在（%u）\n", unsigned(read));
        return 1;
    }
    // The mask must lie in 01h to 1Fh, so at least one of its low five bits is set and none above.
    if (v[kKeyCodeCount] < 0x01 || v[kKeyCodeCount] > 0x1F) return Refuse("シフトデータは0以外にしてください。\n");
    for (int i = 0; i < kKeyCodeCount; ++i)
        if (!IsValidKeyCode(v[i])) return Refuse("KEYコードデータの範囲が違います.\n");

    // Nothing is written until all the values have passed, so a refused option leaves the driver's
    // keys as they were.
    for (int i = 0; i < kKeyCodeCount; ++i) WorkSet8(WORK_FIELD(keyCodes) + size_t(i), uint8_t(v[i]));
    WorkSet8(WORK_FIELD(shiftMask), uint8_t(v[kKeyCodeCount]));
    return 0;
}
