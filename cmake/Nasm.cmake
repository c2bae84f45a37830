# Real-mode code of our own, assembled by nasm into a flat binary (a .COM
# file or a routine loaded by a test).  nz_nasm(OUT SRC) adds the command that
# makes OUT from SRC; the caller lists OUT in a target.  NASM is empty when
# nasm is not installed, and callers then leave their real-code parts out.
find_program(NASM nasm)

function(nz_nasm out src)
  get_filename_component(dir ${out} DIRECTORY)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     COMMAND ${NASM} -f bin -o ${out} ${src}
                     DEPENDS ${src} COMMENT "nasm ${name}")
endfunction()
