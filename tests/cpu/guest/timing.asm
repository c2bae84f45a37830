; Time per instruction: 1000 turns of LOOP, then a REP STOSB of 1000 bytes.
        cpu     386
        org     100h
        jmp     near main
        dw      fill                    ; 0103h: the second entry
main:   mov     cx, 1000
.l:     loop    .l
        iret
fill:   mov     cx, 1000
        mov     di, 2000h
        rep stosb
        iret
