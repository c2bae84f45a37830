// A small resident program that hooks one interrupt vector and passes every
// call on to the handler that was there before, as any other resident
// program of its time would.  "HOOKVEC [vector]" installs it (vector in hex,
// 09 when none is given); "HOOKVEC /R [vector]" takes it out again, which
// works only while the vector still leads to it.
#include "common/dos_calls.h"
#include "platform/api.h"
#include "platform/dos_abi/le.h"
#include "platform/dos_abi/psp.h"
#include "platform/program_image.h"
#include "rt/rt.h"

namespace {

constexpr char kSignature[8] = {'H', 'O', 'O', 'K', 'V', 'E', 'C', 0};
constexpr uint16_t kHookOffset = 0x100;
constexpr uint8_t kDefaultVector = 0x09;

struct HookData {
    char signature[8];
    uint8_t vector;
    FarField previous;
};

HookData& Data() { return sys::ProgramData<HookData>(); }
// Where the data lies in the block: the same in a resident copy of this program.
uint16_t DataOffset() { return sys::nearOffset(&Data()); }

void Hook(Regs& r) {
    FarPtr previous = Data().previous;
    if (!previous.isNull()) sys::callFar(previous, r);
}


bool IsResidentCopy(uint16_t segment) {
    for (uint16_t i = 0; i < sizeof kSignature; ++i)
        if (sys::peek8(MakeFar(segment, uint16_t(DataOffset() + i))) != uint8_t(kSignature[i]))
            return false;
    return true;
}

int Install(uint8_t vector) {
    HookData& d = Data();
    for (unsigned i = 0; i < sizeof kSignature; ++i) d.signature[i] = kSignature[i];
    d.vector = vector;
    sys::cli();
    d.previous = DosGetVector(vector);
    DosSetVector(vector, sys::bindHandler(kHookOffset, Hook));
    sys::sti();
    rt::printf("HOOKVEC: vector %02X hooked\r\n", vector);

    uint16_t psp = sys::ownSegment();
    uint16_t environment = sys::peek16(MakeFar(psp, dos::kPspEnvironment));
    if (environment != 0) DosFreeBlock(environment);
    sys::poke16(MakeFar(psp, dos::kPspEnvironment), 0);
    rt::KeepResident(0, sys::residentParagraphs());
    return 0;
}

int Remove(uint8_t vector) {
    FarPtr current = DosGetVector(vector);
    if (!IsResidentCopy(current.seg)) {
        rt::printf("HOOKVEC: vector %02X is not hooked by HOOKVEC\r\n", vector);
        return 1;
    }
    FarPtr previous = sys::peekFar(MakeFar(current.seg, uint16_t(DataOffset() + offsetof(HookData, previous))));
    sys::cli();
    DosSetVector(vector, previous);
    sys::sti();
    DosFreeBlock(current.seg);
    rt::printf("HOOKVEC: vector %02X released\r\n", vector);
    return 0;
}

uint8_t VectorArgument(const char* text) {
    if (!text) return kDefaultVector;
    return uint8_t(rt::strtol(text, nullptr, 16));
}

int HookvecMain(int argc, char** argv) {
    if (argc >= 2 && (argv[1][0] == '/' || argv[1][0] == '-') && (argv[1][1] == 'R' || argv[1][1] == 'r'))
        return Remove(VectorArgument(argc >= 3 ? argv[2] : nullptr));
    return Install(VectorArgument(argc >= 2 ? argv[1] : nullptr));
}

void StartHookvec() { rt::Start(HookvecMain); }

}  // namespace

extern const pc98::ProgramImage kHookvecProgram = {"HOOKVEC", StartHookvec, sizeof(HookData)};
