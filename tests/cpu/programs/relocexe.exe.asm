; An MZ .EXE with one relocation: the segment of its data, loaded into DS,
; must come out right for its message to print; SS:SP and CS:IP come from
; the header.  Ends with exit code 42.
        cpu     386
        bits    16
section header start=0 vstart=0
        db      'MZ'
        dw      file_size % 512                 ; bytes in the last page
        dw      (file_size + 511) / 512         ; pages
        dw      1                               ; relocations
        dw      header_size / 16                ; header paragraphs
        dw      10h                             ; paragraphs needed beyond the image
        dw      0FFFFh                          ; paragraphs wanted
        dw      (stack_area - start) / 16       ; SS
        dw      100h                            ; SP
        dw      0                               ; checksum
        dw      start                           ; IP
        dw      0                               ; CS
        dw      fixups                          ; relocation table
        dw      0                               ; overlay
fixups: dw      start + 1, 0                    ; the immediate of the first MOV
        align   32, db 0
header_end:
header_size equ 32

section code follows=header vstart=0
start:  mov     ax, (data - start) / 16
        mov     ds, ax
        mov     ah, 09h
        mov     dx, message - data
        int     21h
        mov     ax, ss                          ; SS was relocated too: SS - DS
        mov     bx, ds
        sub     ax, bx
        cmp     ax, (stack_area - data) / 16
        jne     wrong
        cmp     sp, 100h
        jne     wrong
        mov     ax, 4C2Ah
        int     21h
wrong:  mov     ax, 4C01h
        int     21h
        align   16, db 0
data:
message db      'an EXE file, relocated', 0Dh, 0Ah, '$'
        align   16, db 0
stack_area:
        times   100h db 0
code_end:
file_size equ header_size + (code_end - start)
