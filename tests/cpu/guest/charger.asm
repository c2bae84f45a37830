; The graphic charger and planes from real code, for comparing bus counts
; with the same accesses made from host code.
        cpu     386
        org     100h
        mov     al, 80h                 ; charger on, tile mode
        out     7Ch, al
        mov     al, 0FFh
        out     7Eh, al
        mov     al, 00h
        out     7Eh, al
        mov     al, 0FFh
        out     7Eh, al
        mov     al, 55h
        out     7Eh, al
        mov     ax, 0A800h
        mov     es, ax
        mov     byte [es:10h], 0
        mov     word [es:20h], 0FFFFh
        mov     al, 0C0h                ; read-modify-write
        out     7Ch, al
        mov     byte [es:30h], 0F0h
        mov     al, [es:30h]
        mov     al, 00h                 ; off
        out     7Ch, al
        mov     ax, 0E000h
        mov     es, ax
        mov     dword [es:40h], 12345678h
        iret
