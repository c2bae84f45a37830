; Accesses past a segment's limit, one per command tail letter; each faults
; and must change nothing.  A: a dword at DS:20000h (67h) with DS = 3000h;
; B: a dword at DS:FFFEh; C: a dword at DS:FFFFFFFEh with DS = 0, whose
; offset wraps round to the vector table; D: REP STOSB (67h) from ES:FFF0h
; with ECX = 100h, which fills up to the limit and stops there; E: REP
; STOSD (67h) from ES:FFFFFFF0h with ES = 0; F: a PUSH with SP = 1 and G:
; a byte at SS:[EBP] with EBP = 20000h, both stack faults; H: a word at
; DS:FFFFFFFFh with DS = 0010h, whose offset wraps round to 0000:00FFh;
; I: REP STOSB (67h) from ES:FFF0h with ECX = FFFFFFFFh, which stops at
; the limit at once (not after 4 billion repetitions).
        cpu     386
        org     100h
        mov     al, [82h]
        mov     dx, 3000h
        mov     ds, dx
        mov     es, dx
        cmp     al, 'A'
        je      dword20000
        cmp     al, 'B'
        je      dwordFFFE
        cmp     al, 'C'
        je      wrapRound
        cmp     al, 'D'
        je      stosb
        cmp     al, 'E'
        je      stosd
        cmp     al, 'F'
        je      push1
        cmp     al, 'G'
        je      ebp20000
        cmp     al, 'H'
        je      wrapBased
        cmp     al, 'I'
        je      stosbAll
        mov     ax, 4C00h
        int     21h
dword20000:
        mov     ebx, 20000h
        mov     dword [ebx], 12345678h
dwordFFFE:
        mov     dword [0FFFEh], 11223344h
wrapRound:
        xor     dx, dx
        mov     ds, dx
        mov     ebx, 0FFFFFFFEh
        mov     dword [ebx], 0AABBCCDDh
stosb:  mov     edi, 0FFF0h
        mov     ecx, 100h
        mov     al, 0EEh
        cld
        a32 rep stosb
stosd:  xor     dx, dx
        mov     es, dx
        mov     edi, 0FFFFFFF0h
        mov     ecx, 40h
        xor     eax, eax
        cld
        a32 rep stosd
push1:  mov     sp, 1
        push    ax
ebp20000:
        mov     ebp, 20000h
        mov     al, [ebp]
wrapBased:
        mov     dx, 0010h
        mov     ds, dx
        mov     ebx, 0FFFFFFFFh
        mov     word [ebx], 1234h
stosbAll:
        mov     edi, 0FFF0h
        mov     ecx, 0FFFFFFFFh
        mov     al, 0DDh
        cld
        a32 rep stosb
