; Calls INT 60h with AX=1000h BX=0234h and prints AX in hexadecimal.
        cpu     386
        org     100h
        mov     ax, 1000h
        mov     bx, 0234h
        int     60h
        mov     bx, ax
        mov     cx, 4
digit:  rol     bx, 4
        mov     dl, bl
        and     dl, 0Fh
        add     dl, '0'
        cmp     dl, '9'
        jbe     .show
        add     dl, 'A' - '9' - 1
.show:  mov     ah, 02h
        int     21h
        loop    digit
        mov     ax, 4C00h
        int     21h
