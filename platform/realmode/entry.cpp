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
// descriptor (handler, top and bottom of the handler's stack, bottom 0 for
// the caller's stack).  nz_entry saves EAX, ECX, EDX and EBX whole on the
// interrupted stack and switches to the top of the handler's stack unless the
// interrupted code is the program's own and on that private stack already, or
// anywhere for the caller's stack (SS:SP change together: the load of SS
// holds interrupts off for the next instruction); there it builds the
// Regs frame from the registers and the saved values, loads DS/ES and calls
// the handler.  Compiled code keeps ESI, EDI and EBP whole and never touches
// GS; FS, which the far accessors load, is saved.  On return the 32-bit
// registers come back first and their 16-bit halves from the frame, as the
// handler left it.  The IRET frame keeps the interrupted code's IF, TF and DF:
// only the status flags come from the frame, whatever a chained handler left
// in it.  Interrupts stay off from the switch back to the IRET, so that an
// entry nested there cannot reuse the handler's stack under the frame.
//
// Interrupted stack from its SP up: ebx +0, edx +4, ecx +8, eax +12,
// descriptor +16, ip +18, cs +20, flags +22.  Handler's stack: Regs +0..+20,
// handler +20, fs +22, interrupted SP +24 and SS +26.
asm(R"(
    .pushsection .text.nz_entry, "ax", @progbits
    .code16
    .globl nz_entry
nz_entry:
    pushl %eax
    pushl %ecx
    pushl %edx
    pushl %ebx
    movw %ss, %dx
    movw %sp, %cx
    movw %cx, %bx
    movw %ss:16(%bx), %bx
    movw %cs, %ax
    cmpw %ax, %dx
    jne 3f
    cmpw $0, %cs:4(%bx)
    je 2f
    cmpw %cs:4(%bx), %cx
    jb 3f
    cmpw %cs:2(%bx), %cx
    jbe 2f
3:  movw %ax, %ss
    movzwl %cs:2(%bx), %esp
1:  pushw %dx
    pushw %cx
    pushw %fs
    pushw %cs:(%bx)
    movw %dx, %fs
    movw %cx, %bx
    pushw %fs:22(%bx)
    pushw %es
    pushw %ds
    pushw %bp
    pushw %di
    pushw %si
    pushw %fs:4(%bx)
    pushw %fs:8(%bx)
    pushw %fs:0(%bx)
    pushw %fs:12(%bx)
    movw %ax, %ds
    movw %ax, %es
    cld
    movzwl %sp, %eax
    movzwl 20(%esp), %ecx
    calll *%ecx
    movw %sp, %bp
    cli
    lssw 24(%bp), %sp
    movw %ds:18(%bp), %ax
    andw $0x08D5, %ax
    andw $0xF72A, 22(%esp)
    orw %ax, 22(%esp)
    popl %ebx
    popl %edx
    popl %ecx
    popl %eax
    movw %ds:0(%bp), %ax
    movw %ds:2(%bp), %bx
    movw %ds:4(%bp), %cx
    movw %ds:6(%bp), %dx
    movw %ds:8(%bp), %si
    movw %ds:10(%bp), %di
    movw %ds:16(%bp), %es
    movw %ds:22(%bp), %fs
    ldsw %ds:12(%bp), %bp
    addw $2, %sp
    iret
    /* On the handler's stack already: it stays; only ESP's upper half is
       made sure of. */
2:  movzwl %sp, %esp
    jmp 1b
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
