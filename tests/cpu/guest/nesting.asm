; Guest and host code calling each other: INT 62h lands here, calls the
; host's INT 63h, which calls INT 64h back into guest code.
        cpu     386
        org     100h
        jmp     near main
        dw      sub                     ; 0103h: for vector 64h
main:   add     ax, 1
        int     63h
        add     ax, 100h
        iret
sub:    shl     ax, 1
        iret
