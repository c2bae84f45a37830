; Two ways to leave broken code behind, by command tail letter:
; R  stays resident with a mouse interrupt handler that is an invalid opcode;
; F  takes over INT 60h, then meets an invalid opcode itself (DOS puts the
;    vector back when it frees the program).
        cpu     386
        org     100h
        mov     al, [82h]
        cmp     al, 'F'
        je      hook
        mov     ax, 2515h
        mov     dx, broken
        int     21h
        mov     dx, 7FDFh               ; the mouse timer on, its line open
        mov     al, 08h
        out     dx, al
        in      al, 0Ah
        and     al, 0DFh
        out     0Ah, al
        mov     dx, end
        int     27h
hook:   mov     ax, 2560h
        mov     dx, broken
        int     21h
broken: db      0Fh, 0FFh
end:
