; Starts itself again from inside itself until DOS has no memory left for
; the next copy.  Each copy shrinks its block to its image and a small
; stack first, counts itself in the word at 0000:03C0h (an unused vector)
; and, when its start fails, prints the error number and the depth.
        cpu     386
        org     100h
        mov     sp, stackTop
        mov     ah, 4Ah
        mov     bx, paragraphs
        int     21h
        push    0
        pop     es
        inc     word [es:03C0h]
        push    cs
        pop     es
        mov     [block + 4], cs         ; command tail: our own, empty
        mov     [block + 8], cs
        mov     [block + 12], cs
        mov     ax, 4B00h
        mov     dx, name
        mov     bx, block
        int     21h
        jnc     done
        add     al, '0'
        mov     dl, al
        mov     ah, 02h
        int     21h
done:   mov     ax, 4C00h
        int     21h
name:   db      'SELFEXEC.COM', 0
tail:   db      0, 13
block:  dw      0                       ; the parent's environment
        dw      tail, 0
        dw      fcb, 0
        dw      fcb, 0
fcb:    times   1 db 0
        times   64 db 0
stackTop:
paragraphs equ ($ - $$ + 100h + 15) / 16
