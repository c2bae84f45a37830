; Called at 1000:0100 from host code with interrupts on; DS = CS.  The
; mouse timer's handler counts into [0] and keeps the IP it interrupted in
; [6].  Three ticks wake three HLTs; a CLI window spanning two ticks takes
; none ([2] = 3); after STI the one request held comes one instruction
; late: [4] = 4 and [6] = `after`.
        cpu     386
        org     100h
        jmp     near main
        dw      tick                    ; 0103h: for vector 15h
        dw      after                   ; 0105h: where the STI's interrupt lands
main:   xor     ax, ax
        mov     [0], ax
        mov     dx, 7FDFh               ; the mouse timer on
        mov     al, 08h
        out     dx, al
        in      al, 0Ah                 ; its line open at the slave
        and     al, 0DFh
        out     0Ah, al
        sti
        hlt
        hlt
        hlt
        cli
        xor     cx, cx
.busy:  loop    .busy                   ; 65536 instructions, 16 ms at 16 MHz
        mov     ax, [0]
        mov     [2], ax
        sti
        nop
after:  mov     ax, [0]
        mov     [4], ax
        cli
        in      al, 0Ah
        or      al, 20h
        out     0Ah, al
        iret

tick:   push    ax
        push    bp
        mov     bp, sp
        mov     ax, [bp + 4]
        mov     [cs:6], ax
        inc     word [cs:0]
        mov     al, 20h
        out     08h, al
        out     00h, al
        pop     bp
        pop     ax
        iret
