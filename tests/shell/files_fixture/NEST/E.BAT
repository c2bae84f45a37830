echo %1 from %0
