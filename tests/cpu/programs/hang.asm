; Stays resident with a handler that never returns, by command tail letter:
; K  the keyboard interrupt (09h) spins with interrupts off (jmp $);
; S  the mouse interrupt (15h) turns interrupts on and spins;
; C  the keyboard interrupt chains to the vector it finds, which is itself.
        cpu     386
        org     100h
        mov     al, [82h]
        mov     dx, spin
        cmp     al, 'K'
        je      keyboard
        mov     dx, stiSpin
        cmp     al, 'S'
        je      mouse
        mov     dx, chain
keyboard:
        mov     ax, 2509h
        int     21h
        jmp     short stay
mouse:  mov     ax, 2515h
        int     21h
        mov     dx, 7FDFh               ; the mouse timer on, its line open
        mov     al, 08h
        out     dx, al
        in      al, 0Ah
        and     al, 0DFh
        out     0Ah, al
stay:   mov     dx, end
        int     27h
spin:   jmp     $
stiSpin:
        sti
        jmp     $
chain:  push    0
        pop     ds
        jmp     far [ds:09h * 4]
end:
