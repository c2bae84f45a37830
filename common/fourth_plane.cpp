#include "common/fourth_plane.h"

#include "platform/api.h"

namespace {

constexpr uint16_t kFourthPlaneSegment = 0xE000;
constexpr uint16_t kPlaneBytes = 0x8000;
constexpr FarPtr kProbeByte = {kPlaneBytes - 1, kFourthPlaneSegment};  // beyond the 409 lines shown

}  // namespace

// A missing window reads FFh whatever was written: the byte's complement
// written there does not come back.
bool FourthPlaneMapped() {
    const uint8_t held = sys::peek8(kProbeByte);
    sys::poke8(kProbeByte, uint8_t(~held));
    const bool mapped = sys::peek8(kProbeByte) != held;
    sys::poke8(kProbeByte, held);
    return mapped;
}

void ClearFourthPlane() { sys::fillFar(MakeFar(kFourthPlaneSegment, 0), 0, kPlaneBytes); }
