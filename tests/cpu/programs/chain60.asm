; Takes over INT 60h from whoever has it: adds one to BX, then chains to
; the previous handler with pushf / call far; stays resident with 31h.
        cpu     386
        org     100h
        jmp     install

old60   dd      0

int60:  inc     bx
        pushf
        call    far [cs:old60]
        iret

resident_end:

install:
        mov     ax, 3560h
        int     21h
        mov     [old60], bx
        mov     [old60 + 2], es
        mov     ax, 2560h
        mov     dx, int60
        int     21h
        mov     ax, 3100h
        mov     dx, (resident_end - $$ + 100h + 15) / 16
        int     21h
