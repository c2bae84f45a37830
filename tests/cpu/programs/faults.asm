; One fault per command tail letter: I an invalid opcode, R a jump into
; ROM, S a stack that runs away, E a jump into empty memory, D a division
; by zero, P an instruction of 16 prefixes, A an AAM 0, W and L an IDIV
; of the most negative word and double word dividend (the library would
; compute these on the host, which traps); H the last three again under
; a divide-error handler of the program's own, which steps over them and
; counts.  J, K and M divide with the instruction's last byte past CS:FFFFh,
; where the processor fetches it from CS:0000: T and U set PE in CR0
; (MOV CR0, LMSW), which leaves real mode; IDIV CX of the most negative
; dividend (J; K with an ES prefix before it) and AAM 0 (M).  O and Q are no fault: a stack of the program's own inside its
; image, its top at the image's end (O) or below it (Q), used deep.
; Prints its letter first, so a script shows how far it came.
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
        cmp     al, 'A'
        je      aam0
        cmp     al, 'W'
        je      idivw
        cmp     al, 'L'
        je      idivl
        cmp     al, 'H'
        je      handled
        cmp     al, 'J'
        je      wrapIdiv
        cmp     al, 'K'
        je      wrapPrefixed
        cmp     al, 'M'
        je      wrapAam
        cmp     al, 'T'
        je      movCr0
        cmp     al, 'U'
        je      lmsw
        cmp     al, 'O'
        je      own
        cmp     al, 'Q'
        je      ownInside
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
aam0:   db      0D4h, 0
idivw:  mov     dx, 8000h
        xor     ax, ax
        mov     cx, 7
        idiv    cx
idivl:  mov     edx, 80000000h
        xor     eax, eax
        mov     ecx, -1
        idiv    ecx

; BL: the byte at 5000:FFFF, DI: the word at 5000:0000; then the jump
; to 5000:FFFF with DX:AX = 8000:0000 and CX = -1.
wrapIdiv:
        mov     bl, 0F7h
        mov     di, 00F9h
        jmp     short wrapRun
wrapPrefixed:
        mov     bl, 26h
        mov     di, 0F9F7h
        jmp     short wrapRun
wrapAam:
        mov     bl, 0D4h
        xor     di, di
wrapRun:
        push    5000h
        pop     es
        mov     [es:0FFFFh], bl
        mov     [es:0000h], di
        mov     byte [es:0002h], 0F4h
        mov     dx, 8000h
        xor     ax, ax
        mov     cx, -1
        jmp     5000h:0FFFFh

movCr0: mov     eax, cr0
        or      al, 1
        mov     cr0, eax
        nop
lmsw:   smsw    ax
        or      al, 1
        lmsw    ax
        nop

handled:
        mov     ax, 2500h
        mov     dx, stepper
        int     21h
        mov     byte [step], 2
        db      0D4h, 0
        mov     dx, 8000h
        xor     ax, ax
        idiv    cx
        mov     byte [step], 3
        mov     edx, 80000000h
        xor     eax, eax
        idiv    ecx
        mov     dl, '0'
        add     dl, [count]
        mov     ah, 02h
        int     21h
        mov     ax, 4C00h
        int     21h
; The fault's frame returns to the instruction itself: step over it.
stepper:
        push    bp
        mov     bp, sp
        push    ax
        mov     al, [cs:step]
        cbw
        add     [bp+2], ax
        inc     byte [cs:count]
        pop     ax
        pop     bp
        iret
own:    mov     sp, ownTop
        jmp     short useOwn
ownInside:
        mov     sp, ownTop - 64
useOwn: mov     cx, 100
.push:  push    cx
        loop    .push
        add     sp, 200
        mov     dl, '+'
        mov     ah, 02h
        int     21h
        mov     ax, 4C00h
        int     21h

step:   db      0
count:  db      0
        times   512 db 0
ownTop:
