// The program's first bytes, the handler entry and the register-frame call,
// in assembly: they run where the compiler's assumptions (DS = ES = SS = CS,
// upper half of ESP zero, DF clear) do not hold yet or no longer hold.
#include "platform/realmode/realmode.h"
#include "realmode_constants.h"

// nz_entry builds a Regs frame by pushes, so its fields must lie in this
// order, a word each (their offsets, REGS_*, come from the build).
static_assert(offsetof(Regs, bx) == offsetof(Regs, ax) + 2 && offsetof(Regs, cx) == offsetof(Regs, bx) + 2 &&
              offsetof(Regs, dx) == offsetof(Regs, cx) + 2 && offsetof(Regs, si) == offsetof(Regs, dx) + 2 &&
              offsetof(Regs, di) == offsetof(Regs, si) + 2 && offsetof(Regs, bp) == offsetof(Regs, di) + 2 &&
              offsetof(Regs, ds) == offsetof(Regs, bp) + 2 && offsetof(Regs, es) == offsetof(Regs, ds) + 2 &&
              offsetof(Regs, flags) == offsetof(Regs, es) + 2 && sizeof(Regs) == offsetof(Regs, flags) + 2);

// Assembler symbols: the frame's offsets, the status-flag mask and the
// handler entry's descriptor (REGS_*, STATUS_FLAGS, DESCRIPTOR_*, made by
// the build from Regs and realmode::HandlerEntry), and the stacks that
// nz_entry lays out.
asm(NZ_ASM_CONSTANTS R"(
    .set ENTRY_EBX, 0
    .set ENTRY_EDX, 4
    .set ENTRY_ECX, 8
    .set ENTRY_EAX, 12
    .set ENTRY_DESCRIPTOR, 16
    .set ENTRY_IRET_FLAGS, 22
    .set FRAME_HANDLER, REGS_SIZE
    .set FRAME_FS, REGS_SIZE + 2
    .set FRAME_STACK, REGS_SIZE + 4
    .set CONTROL_FLAGS, ~STATUS_FLAGS & 0xFFFF
)");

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
// descriptor (realmode::HandlerEntry).  nz_entry saves EAX, ECX, EDX and EBX whole on the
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
// Interrupted stack from its SP up (ENTRY_*): ebx, edx, ecx, eax, the
// descriptor's address (the call's return address), then IRET's ip, cs and
// flags.  Handler's stack (FRAME_*): the Regs frame, then the handler, fs,
// and the interrupted SP and SS.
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
    movw %ss:ENTRY_DESCRIPTOR(%bx), %bx
    movw %cs, %ax
    cmpw %ax, %dx
    jne 3f
    cmpw $0, %cs:DESCRIPTOR_BOTTOM(%bx)
    je 2f
    cmpw %cs:DESCRIPTOR_BOTTOM(%bx), %cx
    jb 3f
    cmpw %cs:DESCRIPTOR_TOP(%bx), %cx
    jbe 2f
3:  movw %ax, %ss
    movzwl %cs:DESCRIPTOR_TOP(%bx), %esp
1:  pushw %dx
    pushw %cx
    pushw %fs
    pushw %cs:DESCRIPTOR_HANDLER(%bx)
    movw %dx, %fs
    movw %cx, %bx
    pushw %fs:ENTRY_IRET_FLAGS(%bx)
    pushw %es
    pushw %ds
    pushw %bp
    pushw %di
    pushw %si
    pushw %fs:ENTRY_EDX(%bx)
    pushw %fs:ENTRY_ECX(%bx)
    pushw %fs:ENTRY_EBX(%bx)
    pushw %fs:ENTRY_EAX(%bx)
    movw %ax, %ds
    movw %ax, %es
    cld
    movzwl %sp, %eax
    movzwl FRAME_HANDLER(%esp), %ecx
    calll *%ecx
    movw %sp, %bp
    cli
    lssw FRAME_STACK(%bp), %sp
    movw %ds:REGS_FLAGS(%bp), %ax
    andw $STATUS_FLAGS, %ax
    andw $CONTROL_FLAGS, ENTRY_IRET_FLAGS(%esp)
    orw %ax, ENTRY_IRET_FLAGS(%esp)
    popl %ebx
    popl %edx
    popl %ecx
    popl %eax
    movw %ds:REGS_AX(%bp), %ax
    movw %ds:REGS_BX(%bp), %bx
    movw %ds:REGS_CX(%bp), %cx
    movw %ds:REGS_DX(%bp), %dx
    movw %ds:REGS_SI(%bp), %si
    movw %ds:REGS_DI(%bp), %di
    movw %ds:REGS_ES(%bp), %es
    movw %ds:FRAME_FS(%bp), %fs
    ldsw %ds:REGS_BP(%bp), %bp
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
    andw $CONTROL_FLAGS, %ax
    movw REGS_FLAGS(%bx), %cx
    andw $STATUS_FLAGS, %cx
    orw %cx, %ax
    pushw %ax
    pushw REGS_DS(%bx)
    movw REGS_AX(%bx), %ax
    movw REGS_CX(%bx), %cx
    movw REGS_DX(%bx), %dx
    movw REGS_SI(%bx), %si
    movw REGS_DI(%bx), %di
    movw REGS_BP(%bx), %bp
    movw REGS_ES(%bx), %es
    movw REGS_BX(%bx), %bx
    popw %ds
    popfw
    .endm
    .macro NZ_STORE_REGS
    movzwl %sp, %esp
    pushfw
    pushw %bx
    movw 8(%esp), %bx
    movw %ax, %ss:REGS_AX(%bx)
    popw %ax
    movw %ax, %ss:REGS_BX(%bx)
    popw %ax
    movw %ax, %ss:REGS_FLAGS(%bx)
    movw %cx, %ss:REGS_CX(%bx)
    movw %dx, %ss:REGS_DX(%bx)
    movw %si, %ss:REGS_SI(%bx)
    movw %di, %ss:REGS_DI(%bx)
    movw %bp, %ss:REGS_BP(%bx)
    movw %ds, %ss:REGS_DS(%bx)
    movw %es, %ss:REGS_ES(%bx)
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
