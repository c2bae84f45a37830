; An MZ .EXE whose stack shares the segment of its load module, above it
; (SS = the module's start, SP = 400h): a call that calls itself runs the
; stack down into the module, which stops the program as a runaway stack.
; That happens with a command tail; without one it ends with exit code 7.
        cpu     386
        bits    16
section header start=0 vstart=0
        db      'MZ'
        dw      file_size % 512                 ; bytes in the last page
        dw      (file_size + 511) / 512         ; pages
        dw      0                               ; relocations
        dw      header_size / 16                ; header paragraphs
        dw      40h                             ; paragraphs needed beyond the image
        dw      0FFFFh                          ; paragraphs wanted
        dw      0                               ; SS
        dw      400h                            ; SP
        dw      0                               ; checksum
        dw      start                           ; IP
        dw      0                               ; CS
        dw      1Ch                             ; relocation table
        dw      0                               ; overlay
        align   32, db 0
header_size equ 32

section code follows=header vstart=0
start:  cmp     byte [80h], 0                   ; DS: the PSP, with the command tail
        jne     runaway
        mov     ax, 4C07h
        int     21h
runaway:
        call    runaway
code_end:
file_size equ header_size + (code_end - start)
