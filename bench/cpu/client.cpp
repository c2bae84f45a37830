// A g++ -m16 program as the processor benchmark runs it: the kind of work a
// DOS utility does (buffers filled and summed, a table sorted, numbers
// formatted) with a DOS call and a port read each round, as a .COM file.
#include <stdint.h>

asm(".section .text.entry,\"ax\"\n"
    ".globl entry\n"
    "entry:\n"
    "    calll run\n"
    "    movw $0x4c00, %ax\n"
    "    int $0x21\n"
    ".text\n");

extern "C" void* memset(void* d, int v, unsigned n) {
    uint8_t* p = static_cast<uint8_t*>(d);
    while (n--) *p++ = uint8_t(v);
    return d;
}

extern "C" void* memcpy(void* d, const void* s, unsigned n) {
    uint8_t* p = static_cast<uint8_t*>(d);
    const uint8_t* q = static_cast<const uint8_t*>(s);
    while (n--) *p++ = *q++;
    return d;
}

namespace {

uint8_t buffer[4096];
uint16_t table[64];
char text[16];
volatile uint32_t sink;

uint16_t DosVersion() {
    uint16_t ax = 0x3000;
    asm volatile("int $0x21" : "+a"(ax) : : "bx", "cx", "memory");
    return ax;
}

uint8_t Port(uint16_t port) {
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

uint32_t Checksum(const uint8_t* p, unsigned n) {
    uint32_t sum = 0xFFFFFFFF;
    for (unsigned i = 0; i < n; ++i) {
        sum ^= p[i];
        for (int k = 0; k < 2; ++k) sum = (sum >> 1) ^ (0xEDB88320u & (0u - (sum & 1)));
    }
    return ~sum;
}

void Sort(uint16_t* t, unsigned n) {
    for (unsigned i = 1; i < n; ++i) {
        uint16_t v = t[i];
        unsigned j = i;
        for (; j > 0 && t[j - 1] > v; --j) t[j] = t[j - 1];
        t[j] = v;
    }
}

unsigned Format(uint32_t v, char* out) {
    char digits[12];
    unsigned n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (unsigned i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = 0;
    return n;
}

}  // namespace

extern "C" void run() {
    uint32_t seed = 12345;
    for (int round = 0; round < 40; ++round) {
        for (unsigned i = 0; i < sizeof buffer; ++i) buffer[i] = uint8_t(i * 7 + round);
        uint32_t sum = Checksum(buffer, sizeof buffer);
        for (unsigned i = 0; i < 64; ++i) {
            seed = seed * 1103515245u + 12345u;
            table[i] = uint16_t(seed >> 16);
        }
        Sort(table, 64);
        sum += Format(sum, text) + DosVersion() + Port(0x41);
        sink = sum + table[0];
    }
}
