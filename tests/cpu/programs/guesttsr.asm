; Stays resident with three handlers of real code: INT 60h adds BX to AX,
; INT 61h answers the count of keyboard interrupts in AX, and INT 09h counts
; them and chains to the BIOS handler it found (pushf / call far).
        cpu     386
        org     100h
        jmp     install

old09   dd      0
count   dw      0

int60:  add     ax, bx
        iret

int61:  mov     ax, [cs:count]
        iret

int09:  inc     word [cs:count]
        pushf
        call    far [cs:old09]
        iret

resident_end:

install:
        mov     ax, 3509h
        int     21h
        mov     [old09], bx
        mov     [old09 + 2], es
        mov     ax, 2509h
        mov     dx, int09
        int     21h
        mov     ax, 2560h
        mov     dx, int60
        int     21h
        mov     ax, 2561h
        mov     dx, int61
        int     21h
        mov     dx, resident_end
        int     27h
