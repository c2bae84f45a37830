// The program's first bytes, the handler entry and the register-frame call,
// in assembly: they run where the compiler's assumptions (DS = ES = SS = CS,
// upper half of ESP zero, DF clear) do not hold yet or no longer hold.
#include "platform/realmode/realmode.h"

// Offsets in a Regs frame: ax bx cx dx si di bp ds es flags.
static_assert(offsetof(Regs, ax) == 0 && offsetof(Regs, si) == 8 && offsetof(Regs, ds) == 14 &&
              offsetof(Regs, flags) == 18 && sizeof(Regs) == 20);

// The code window: DOS starts the program at 0100h, where a jump leads to
// the start-up; handler entries are written over these bytes later.
asm(R"(
    .pushsection .nz.window, "ax", @progbits
    .code16
    .globl nz_com_entry
nz_com_entry:
    jmp nz_start
    .code16gcc
    .popsection
)");

// Start-up: first a check for a 386 in 8086 code, which ends the program with
// a message on anything older: an 8086 keeps FLAGS bits 12-15 set; a 286 in
// real mode keeps bits 12-14 clear and, as SGDT stores it, the top byte of
// the table's base FFh (a 386 lets the flag bits be set or stores the real
// byte; emulated 386s differ in the first, hence both).  Then nz_layout (on
// the stack DOS gave) checks the block and returns the top of the stack the
// start-up runs on, and nz_run continues there.
asm(R"(
    .pushsection .startup.text, "ax", @progbits
    .code16
nz_start:
    pushfw
    popw %cx
    movw %cx, %ax
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $0x7000, %ax
    jnz 2f
    subw $6, %sp
    movw %sp, %bx
    sgdt %ss:(%bx)
    addw $6, %sp
    cmpb $0xFF, %ss:5(%bx)
    jne 2f
1:  movw $nz_no386, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21
nz_no386:
    .ascii "This program needs a 386 or later.\r\n$"
2:  cld
    movzwl %sp, %esp
    calll nz_layout
    movzwl %ax, %esp
    calll nz_run
    .code16gcc
    .popsection
)");

// A handler entry written by bindHandler is "call nz_entry" followed by its
// descriptor (handler, stack bottom, stack size).  nz_entry builds the Regs
// frame on the interrupted stack, saves every register of the interrupted
// code below it (32-bit halves, FS and GS too), loads DS/ES, calls the
// handler and returns with IRET.  Interrupting code of another segment, it
// switches to the chosen stack first (copying the frame there and back;
// SS:SP change in one LSS each way); the program's own code keeps its stack.
// On return, POPAL gives back the upper halves, the frame's 16-bit
// pops the values the handler left.  The IRET frame keeps the interrupted
// code's IF, TF and DF: only the status flags come from the frame, whatever a
// chained handler left in it.  GS (untouched by compiled code) keeps the
// interrupted SS, EBX the SP.
//
// Interrupted stack from its SP up: gs +0, fs +2, pushal +4..+36, Regs
// +36..+56, bp +56, descriptor +58, ip +60, cs +62, flags +64.
asm(R"(
    .pushsection .text.nz_entry, "ax", @progbits
    .code16
    .globl nz_entry
nz_entry:
    pushw %bp
    movw %sp, %bp
    pushw 8(%bp)
    pushw %es
    pushw %ds
    pushw 0(%bp)
    pushw %di
    pushw %si
    pushw %dx
    pushw %cx
    pushw %bx
    pushw %ax
    pushal
    pushw %fs
    pushw %gs
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw 2(%bp), %si
    movzwl (%si), %ebp
    movw %ss, %dx
    movw %dx, %gs
    movzwl %sp, %ebx
    cmpw %ax, %dx
    je 4f
    movw 2(%si), %dx
    addw 4(%si), %dx
    cmpw $0, 4(%si)
    jne 3f
    movw nz_stack_top, %dx
3:  pushw %ax
    pushw %dx
    lssw (%esp), %sp
    movzwl %sp, %esp
    subw $20, %sp
    movw %sp, %di
    movw %gs, %ax
    movw %ax, %ds
    leaw 36(%bx), %si
    movw $10, %cx
    rep movsw
    movw %es, %ax
    movw %ax, %ds
    movzwl %sp, %eax
    jmp 5f
4:  leal 36(%ebx), %eax
    movzwl %sp, %esp
5:  pushl %eax
    calll *%ebp
    addw $4, %sp
    movw %ss, %ax
    movw %gs, %dx
    cmpw %ax, %dx
    jne 6f
    cmpw %sp, %bx
    je 7f
6:  movw %sp, %si
    movw %dx, %es
    leaw 36(%bx), %di
    movw $10, %cx
    cld
    rep movsw
    pushw %dx
    pushw %bx
    lssw (%esp), %sp
7:  movw %sp, %bp
    movw 54(%bp), %ax
    andw $0x08D5, %ax
    andw $0xF72A, 64(%bp)
    orw %ax, 64(%bp)
    popw %gs
    popw %fs
    popal
    popw %ax
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    popw %ds
    popw %es
    addw $6, %sp
    iret
    .code16gcc
    .popsection
)");

// nz_regs_call(r, how, viaInt): loads the frame's registers and, with the
// status flags of the frame and the caller's IF, either executes "int how"
// (through a three-byte "int n; retf" built on the stack, so that nested calls
// never share a patched instruction) or pushes the flags and calls the far
// address `how` (segment:offset).  Then stores registers and flags back.
// The frame pointer stays 4 bytes above the call target on the stack.
asm(R"(
    .pushsection .text.nz_regs_call, "ax", @progbits
    .code16
    .macro NZ_LOAD_REGS
    pushfw
    popw %ax
    andw $0xF72A, %ax
    movw 18(%bx), %cx
    andw $0x08D5, %cx
    orw %cx, %ax
    pushw %ax
    pushw 14(%bx)
    movw 0(%bx), %ax
    movw 4(%bx), %cx
    movw 6(%bx), %dx
    movw 8(%bx), %si
    movw 10(%bx), %di
    movw 12(%bx), %bp
    movw 16(%bx), %es
    movw 2(%bx), %bx
    popw %ds
    popfw
    .endm
    .macro NZ_STORE_REGS
    movzwl %sp, %esp
    pushfw
    pushw %bx
    movw 8(%esp), %bx
    movw %ax, %ss:0(%bx)
    popw %ax
    movw %ax, %ss:2(%bx)
    popw %ax
    movw %ax, %ss:18(%bx)
    movw %cx, %ss:4(%bx)
    movw %dx, %ss:6(%bx)
    movw %si, %ss:8(%bx)
    movw %di, %ss:10(%bx)
    movw %bp, %ss:12(%bx)
    movw %ds, %ss:14(%bx)
    movw %es, %ss:16(%bx)
    .endm
    .globl nz_regs_call
nz_regs_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movw 8(%ebp), %bx
    movl 12(%ebp), %eax
    cmpl $0, 16(%ebp)
    je 1f
    pushw $0x90CB
    movb %al, %ah
    movb $0xCD, %al
    pushw %ax
    movw %sp, %ax
    pushw %bx
    pushw %ss
    pushw %ax
    NZ_LOAD_REGS
    lcallw *(%esp)
    NZ_STORE_REGS
    addw $10, %sp
    jmp 2f
1:  pushw %bx
    pushl %eax
    NZ_LOAD_REGS
    pushfw
    lcallw *2(%esp)
    NZ_STORE_REGS
    addw $6, %sp
2:  cld
    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
    .code16gcc
    .popsection
)");
