; Never ends: stopped by the run limit.
        org     100h
        jmp     $
