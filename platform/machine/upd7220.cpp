/*
 * Decodes command bytes into a remembered command and parameter index, from which writeParam picks
 * where each following byte goes, so a command has to come before its parameters.
 */
#include "platform/machine/upd7220.h"

namespace pc98 {

bool Upd7220::writeCommand(uint8_t v) {
    s_.command = v;
    s_.paramIndex = 0;
    s_.commandKnown = true;
    switch (v) {
        case kBlank:
        case kDisplayOn:
        case kSync:
        case kSyncDisplayOn:
            // Bit 0 takes effect here, before any SYNC parameter arrives.
            s_.displayOn = (v & 1) != 0;
            return true;
        case kZoom:
        case kPitch:
        case kCsrForm:
        case kCsrWrite:
            return true;
        default:
            // The low four bits are the start address: 7Eh followed by three parameters fills
            // bytes 14, 15 and 0.
            if ((v & 0xF0) == kParamRam) {
                s_.paramIndex = uint8_t(v & 0x0F);
                return true;
            }
            s_.commandKnown = false;
            return false;
    }
}

bool Upd7220::writeParam(uint8_t v) {
    if (!s_.commandKnown) return false;
    switch (s_.command) {
        case kSync:
        case kSyncDisplayOn:
            // The index stops at 8, so later bytes are accepted but change nothing until a command
            // resets it.
            if (s_.paramIndex < 8) s_.sync[s_.paramIndex++] = v;
            return true;
        case kZoom:
            s_.zoom = v;
            return true;
        case kPitch:
            s_.pitch = v;
            return true;
        case kCsrForm:
            if (s_.paramIndex < 3) s_.csrForm[s_.paramIndex++] = v;
            return true;
        case kCsrWrite:
            if (s_.paramIndex < 3) s_.csrWrite[s_.paramIndex++] = v;
            return true;
        case kBlank:
        case kDisplayOn:
            return false;  // these take no parameters
        default:  // parameter RAM, wrapping within its 16 bytes
            s_.paramRam[s_.paramIndex & 0x0F] = v;
            s_.paramIndex = uint8_t((s_.paramIndex + 1) & 0x0F);
            return true;
    }
}

}  // namespace pc98
