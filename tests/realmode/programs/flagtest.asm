; Calls INT 60h with interrupts on, the carry clear and every register
; (32-bit halves, FS and GS too) set to a known value, then prints the
; interrupt and carry flags it got back, or which register changed.
        cpu     386
        org     100h

        mov     ax, 1357h
        mov     fs, ax
        mov     ax, 2468h
        mov     gs, ax
        mov     eax, 11112222h
        mov     ebx, 33334444h
        mov     ecx, 55556666h
        mov     edx, 77778888h
        mov     esi, 9999AAAAh
        mov     edi, 0BBBBCCCCh
        mov     ebp, 0DDDDEEEEh
        sti
        clc
        int     60h
        pushf
        mov     byte [which], 'a'
        cmp     eax, 11112222h
        jne     changed
        mov     byte [which], 'b'
        cmp     ebx, 33334444h
        jne     changed
        mov     byte [which], 'c'
        cmp     ecx, 55556666h
        jne     changed
        mov     byte [which], 'd'
        cmp     edx, 77778888h
        jne     changed
        mov     byte [which], 'S'
        cmp     esi, 9999AAAAh
        jne     changed
        mov     byte [which], 'D'
        cmp     edi, 0BBBBCCCCh
        jne     changed
        mov     byte [which], 'B'
        cmp     ebp, 0DDDDEEEEh
        jne     changed
        mov     byte [which], 'f'
        mov     ax, fs
        cmp     ax, 1357h
        jne     changed
        mov     byte [which], 'g'
        mov     ax, gs
        cmp     ax, 2468h
        jne     changed
        pop     ax
        mov     dl, '0'
        test    ax, 0200h
        jz      .if_done
        mov     dl, '1'
.if_done:
        mov     [flag_if], dl
        mov     dl, '0'
        test    ax, 0001h
        jz      .cf_done
        mov     dl, '1'
.cf_done:
        mov     [flag_cf], dl
        mov     dx, flags
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h

changed:
        mov     dx, register
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

flags:  db      "IF="
flag_if: db     "? CF="
flag_cf: db     "?", 13, 10, "$"
register: db    "register "
which:  db      "? changed", 13, 10, "$"
