echo %1 at %0, five files deep
