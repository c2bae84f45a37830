; Stays resident with an INT 60h handler that returns with the interrupt
; flag clear and the carry set in the frame it gives back, as a careless
; chained handler might.
        cpu     386
        org     100h
        jmp     install

int60:  push    bp
        mov     bp, sp
        and     word [bp + 6], 0FDFFh
        or      word [bp + 6], 0001h
        pop     bp
        iret

resident_end:

install:
        mov     ax, 2560h
        mov     dx, int60
        int     21h
        mov     dx, resident_end
        int     27h
