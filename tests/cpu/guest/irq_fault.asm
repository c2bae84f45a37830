; Called at 1000:0100 with interrupts on: the mouse timer's handler is
; broken (an invalid opcode) and never ends its interrupt.
        cpu     386
        org     100h
        jmp     near main
        dw      broken                  ; 0103h: for vector 15h
main:   mov     dx, 7FDFh
        mov     al, 08h
        out     dx, al
        in      al, 0Ah
        and     al, 0DFh
        out     0Ah, al
        sti
        hlt
        iret
broken: db      0Fh, 0FFh
