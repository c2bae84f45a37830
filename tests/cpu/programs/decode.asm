; Instructions the processor decodes as a 386 does, by command tail letter;
; each prints '+' where it went right.  A: 66h 66h MOV EAX, imm32 (a
; repeated prefix still selects 32 bits); B: BOUND within its bounds, then
; outside them under an INT 5 handler of its own that steps over it ('5');
; C: BOUND outside with no handler of its own; D: LOCK ADD to memory, then
; LOCK NOP (invalid opcode); E: 12 ES prefixes before MOV EAX, imm32, 18
; bytes in all (refused); F: SALC after STC and after CLC.
        cpu     386
        org     100h
        mov     al, [82h]
        cmp     al, 'A'
        je      twice66
        cmp     al, 'B'
        je      bounds
        cmp     al, 'C'
        je      outside
        cmp     al, 'D'
        je      locked
        cmp     al, 'E'
        je      tooLong
        cmp     al, 'F'
        je      salc
        jmp     short done
twice66:
        xor     eax, eax
        db      66h, 66h, 0B8h
        dd      12345678h
        cmp     eax, 12345678h
        jmp     short verdict
bounds: mov     ax, 2505h
        mov     dx, stepOver
        int     21h
        mov     bx, 5
        bound   bx, [limits]
        mov     dl, '+'
        call    say
        mov     bx, 11
        bound   bx, [limits]            ; 4 bytes, stepped over by the handler
        cmp     byte [stepped], 1
        jmp     short verdict
outside:
        mov     bx, -1
        bound   bx, [limits]
        jmp     short done
locked: mov     word [counter], 1
        lock add [counter], ax
        mov     dl, '+'
        call    say
        [warning push]
        [warning -prefix-lock]         ; the fault of an unlockable LOCK is what is tested
        lock nop
        [warning pop]
        jmp     short done
tooLong:
        times   12 db 26h
        db      66h, 0B8h
        dd      0
        jmp     short done
salc:   stc
        db      0D6h
        cmp     al, 0FFh
        jne     verdict
        clc
        db      0D6h
        cmp     al, 0
verdict:
        mov     dl, '+'
        je      .ok
        mov     dl, '-'
.ok:    call    say
done:   mov     ax, 4C00h
        int     21h
say:    mov     ah, 02h
        int     21h
        ret
; INT 5 returns to the BOUND itself: step over its 4 bytes.
stepOver:
        push    bp
        mov     bp, sp
        add     word [bp+2], 4
        mov     byte [cs:stepped], 1
        push    dx
        mov     dl, '5'
        mov     ah, 02h
        int     21h
        pop     dx
        pop     bp
        iret
limits: dw      0, 10
counter: dw     0
stepped: db     0
