; Time per instruction: 1000 turns of LOOP; a REP STOSB of 1000 bytes; a
; REPNE SCASB (67h, ECX = FFFFFFFFh) that finds its byte at the fourth.
        cpu     386
        org     100h
        jmp     near main
        dw      fill                    ; 0103h: the second entry
        dw      scan                    ; 0105h: the third
main:   mov     cx, 1000
.l:     loop    .l
        iret
fill:   mov     cx, 1000
        mov     di, 2000h
        rep stosb
        iret
scan:   mov     ecx, 0FFFFFFFFh
        mov     edi, text
        mov     al, 'x'
        a32 repne scasb
        iret
text:   db      'abcx'
