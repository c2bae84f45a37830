; Routines the processor benchmarks call at 2000:0100; the table below
; gives their offsets.
        cpu     386
        org     100h
        dw      mouse                   ; 0100h: a mouse interrupt handler
        dw      busy                    ; 0102h: 1,000,000 turns of a loop
        dw      calls                   ; 0104h: 1000 INT 60h
        dw      sleeper                 ; 0106h: HLT through 120 interrupts

; Reads the four count nibbles as a driver does and ends the interrupt.
mouse:  push    ax
        push    dx
        mov     dx, 7FDDh
        mov     al, 70h
        out     dx, al
        mov     dx, 7FD9h
        in      al, dx
        mov     dx, 7FDDh
        mov     al, 50h
        out     dx, al
        mov     dx, 7FD9h
        in      al, dx
        mov     dx, 7FDDh
        mov     al, 30h
        out     dx, al
        mov     dx, 7FD9h
        in      al, dx
        mov     dx, 7FDDh
        mov     al, 10h
        out     dx, al
        mov     dx, 7FD9h
        in      al, dx
        mov     dx, 7FDDh
        mov     al, 80h
        out     dx, al
        mov     al, 20h
        out     08h, al
        out     00h, al
        pop     dx
        pop     ax
        iret

busy:   sti
        mov     ecx, 1000000
.l:     dec     ecx
        jnz     .l
        iret

calls:  mov     cx, 1000
.l:     int     60h
        loop    .l
        iret

sleeper:
        sti
        mov     cx, 120
.l:     hlt
        loop    .l
        iret
