; One fault per command tail letter: I an invalid opcode, R a jump into
; ROM, S a stack that runs away, E a jump into empty memory, D a division
; by zero, P an instruction of 16 prefixes.  Prints its letter first, so a script shows how far it came.
        cpu     386
        org     100h
        mov     dl, [82h]
        mov     ah, 02h
        int     21h
        mov     al, [82h]
        cmp     al, 'I'
        je      invalid
        cmp     al, 'R'
        je      rom
        cmp     al, 'S'
        je      runaway
        cmp     al, 'E'
        je      empty
        cmp     al, 'D'
        je      divide
        cmp     al, 'P'
        je      prefixes
        mov     ax, 4C00h
        int     21h
invalid:
        db      0Fh, 0FFh
rom:    jmp     0F000h:1234h
runaway:
        call    runaway
empty:  jmp     9000h:0000h
divide: xor     cx, cx
        div     cx
prefixes:
        times   16 db 26h
        nop
