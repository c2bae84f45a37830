; Called at 1000:0100 from host code.  With TF set each instruction is
; followed by INT 1, whose handler (for vector 01h) notes the IP it returns
; to in the list from [2] on and counts in [0].  No trap comes between a
; MOV SS and the next instruction; INT 60h clears TF on its way into its
; handler (for vector 60h), which runs unstepped and counts in [60h], and
; is not followed by a trap; the POPF that clears TF still is.  The table at
; 0107h lists the IPs the traps must give, its length first.
        cpu     386
        org     100h
        jmp     near main
        dw      step                    ; 0103h: for vector 01h
        dw      soft                    ; 0105h: for vector 60h
        dw      4, t1, t2, t4, t5       ; 0107h
main:   xor     ax, ax
        mov     [0], ax
        mov     [60h], ax
        pushf
        pop     ax
        push    ax                      ; the flags without TF, for the last POPF
        or      ah, 01h
        push    ax
        mov     ax, ss
        popf                            ; TF on: no trap after this one
        nop
t1:     mov     ss, ax
        nop
t2:     int     60h
        nop
t4:     popf                            ; TF off, and its own trap
t5:     nop
        iret

soft:   inc     word [cs:60h]
        nop
        iret

step:   push    bx
        push    bp
        mov     bp, sp
        mov     bx, [cs:0]
        add     bx, bx
        push    word [bp + 4]           ; the IP the trap returns to
        pop     word [cs:bx + 2]
        inc     word [cs:0]
        pop     bp
        pop     bx
        iret
