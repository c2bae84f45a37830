; Keeps DOS walking a long chain: forges 30,000 empty control blocks in a
; block of its own, frees the block (DOS merges them all back into one),
; takes it again and starts over, until it is stopped.
        cpu     386
        org     100h
count   equ     30000
        mov     sp, stackTop
        mov     ah, 4Ah
        mov     bx, paragraphs
        int     21h
again:  mov     ah, 48h
        mov     bx, count
        int     21h
        jc      failed
        mov     bp, ax                  ; the block's data segment
        dec     ax
        mov     es, ax                  ; its control block: now of size 0
        mov     word [es:3], 0
        mov     cx, count
.forge: mov     ax, es
        inc     ax
        mov     es, ax
        mov     byte [es:0], 'M'
        mov     word [es:1], 0          ; free
        mov     word [es:3], 0
        loop    .forge
        mov     es, bp
        mov     ah, 49h
        int     21h
        jnc     again
failed: mov     dl, '!'
        mov     ah, 02h
        int     21h
        mov     ax, 4C01h
        int     21h
        times   64 db 0
stackTop:
paragraphs equ ($ - $$ + 100h + 15) / 16
