; Called at 1000:0100 with interrupts on.  The mouse timer's handler opens
; interrupts and waits; the keyboard's (a higher line) comes inside it and
; notes the scan code in [10] and in [12] whether the mouse handler was
; running ([8] set).
        cpu     386
        org     100h
        jmp     near main
        dw      mouse                   ; 0103h: for vector 15h
        dw      key                     ; 0105h: for vector 09h
main:   mov     byte [8], 0
        mov     dx, 7FDFh
        mov     al, 08h
        out     dx, al
        in      al, 0Ah
        and     al, 0DFh
        out     0Ah, al
        sti
        hlt                             ; the mouse tick
        cli
        in      al, 0Ah
        or      al, 20h
        out     0Ah, al
        iret

mouse:  push    ax
        mov     byte [cs:8], 1
        sti
        hlt                             ; the key, inside this handler
        cli
        mov     byte [cs:8], 0
        mov     al, 20h
        out     08h, al
        out     00h, al
        pop     ax
        iret

key:    push    ax
        in      al, 41h
        mov     [cs:10], al
        mov     al, [cs:8]
        mov     [cs:12], al
        mov     al, 20h
        out     00h, al
        pop     ax
        iret
