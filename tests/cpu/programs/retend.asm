; Ends with RET to the INT 20h at PSP:0000, after printing its command tail.
        cpu     386
        org     100h
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
        jcxz    done
next:   lodsb
        mov     dl, al
        mov     ah, 02h
        int     21h
        loop    next
done:   mov     ah, 02h
        mov     dl, '.'
        int     21h
        ret
