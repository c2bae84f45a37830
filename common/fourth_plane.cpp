#include "common/fourth_plane.h"

#include "common/graphic_planes.h"
#include "platform/api.h"

namespace {

constexpr uint16_t kFourthPlaneSegment = kPlaneSegment[3];
constexpr uint16_t kPlaneBytes = 0x8000;
constexpr FarPtr kProbeByte = {kPlaneBytes - 1, kFourthPlaneSegment};  // beyond the 409 lines shown

}  // namespace

// A missing window reads FFh whatever was written: any other byte read
// answers at once, and only an FFh is tried with its complement.
bool FourthPlaneMapped() {
    const uint8_t held = sys::peek8(kProbeByte);
    if (held != 0xFF) return true;
    sys::poke8(kProbeByte, 0x00);
    const bool mapped = sys::peek8(kProbeByte) == 0x00;
    sys::poke8(kProbeByte, 0xFF);
    return mapped;
}

void ClearFourthPlane() { sys::fillFar(MakeFar(kFourthPlaneSegment, 0), 0, kPlaneBytes); }
