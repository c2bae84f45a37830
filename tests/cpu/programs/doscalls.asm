; DOS from real code: console output, a file written and read back, a
; memory block taken and given back, and an exit code.
        cpu     386
        org     100h
        mov     ah, 09h
        mov     dx, hello
        int     21h
        mov     ah, 02h
        mov     dl, '!'
        int     21h
        mov     dl, 0Dh
        int     21h
        mov     dl, 0Ah
        int     21h

        mov     ah, 3Ch                 ; create
        xor     cx, cx
        mov     dx, name
        int     21h
        jc      failed
        mov     bx, ax
        mov     ah, 40h                 ; write
        mov     cx, text.end - text
        mov     dx, text
        int     21h
        jc      failed
        mov     ah, 3Eh
        int     21h
        mov     ax, 3D00h               ; open for reading
        mov     dx, name
        int     21h
        jc      failed
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 64
        mov     dx, buffer
        int     21h
        jc      failed
        mov     si, ax
        mov     ah, 3Eh
        int     21h
        mov     ah, 40h                 ; what came back, to standard output
        mov     bx, 1
        mov     cx, si
        mov     dx, buffer
        int     21h

        mov     ah, 4Ah                 ; shrink the block to 4 KiB
        mov     bx, 100h
        int     21h
        jc      failed
        mov     ah, 48h                 ; take 1 KiB and give it back
        mov     bx, 40h
        int     21h
        jc      failed
        mov     es, ax
        mov     byte [es:0], 55h
        mov     ah, 49h
        int     21h
        jc      failed
        mov     ax, 4C07h
        int     21h

failed: mov     ah, 09h
        mov     dx, oops
        int     21h
        mov     ax, 4C01h
        int     21h

hello   db      'real code says hello$'
oops    db      'a DOS call failed', 0Dh, 0Ah, '$'
name    db      'OUT.TXT', 0
text    db      'written by real code', 0Dh, 0Ah
.end:
buffer  times 64 db 0
