; Called at 1000:0100 from host code with interrupts on; DS = CS.  A long
; loop loads SS by MOV and by POP while the mouse timer ticks; its handler
; (for vector 15h) counts the ticks in [0] and in [2] those that came in
; between an instruction that loads SS and the next one, which must be none.
        cpu     386
        org     100h
        jmp     near main
        dw      tick                    ; 0103h: for vector 15h
main:   xor     ax, ax
        mov     [0], ax
        mov     [2], ax
        mov     dx, 7FDFh               ; the mouse timer on
        mov     al, 08h
        out     dx, al
        in      al, 0Ah                 ; its line open at the slave
        and     al, 0DFh
        out     0Ah, al
        mov     ax, ss
        mov     dx, 4
        sti
outer:  xor     cx, cx
inner:  mov     ss, ax
after_mov:
        nop
        push    ss
        pop     ss
after_pop:
        nop
        loop    inner
        dec     dx
        jnz     outer
        cli
        in      al, 0Ah
        or      al, 20h
        out     0Ah, al
        iret

tick:   push    ax
        push    bp
        mov     bp, sp
        mov     ax, [bp + 4]            ; the IP it interrupted
        cmp     ax, after_mov
        je      .held
        cmp     ax, after_pop
        jne     .count
.held:  inc     word [cs:2]
.count: inc     word [cs:0]
        mov     al, 20h
        out     08h, al
        out     00h, al
        pop     bp
        pop     ax
        iret
